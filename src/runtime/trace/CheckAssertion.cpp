#include "runtime/trace/CheckAssertion.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/FileSystem.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/MutexDatabase.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/system/Clock.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/StackTrace.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/threads/ThreadDatabase.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/trace/DebugTrace.h"
#include "runtime/trace/DumpSections.h"

namespace {
constexpr int cMaxDumpNumber = 4;

// Naming and counting under one lock, so that two threads never pick one name or pass the limit.
struct DumpState {
    std::mutex lock;
    int count = 0;
    // Dumps being written; a dump whose name one of them holds (all five of a second taken) is skipped.
    std::vector<std::string> open;
};

// Never destroyed: checks may fail while the program's globals are torn down.
DumpState& State()
{
    static auto* state = new DumpState;
    return *state;
}
// A check failing inside a dump's own sections writes no further dump.
thread_local bool writingDump = false;

const char* OrEmpty(const char* text) { return text ? text : ""; }

FILE* CreateNextDump(std::string& name)
{
    DumpState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.count >= cMaxDumpsPerRun)
        return nullptr;
    name = MakeDumpFileName();
    if (std::find(state.open.begin(), state.open.end(), name) != state.open.end())
        return nullptr;
    FILE* file = fopen(name.c_str(), "w");
    if (file) {
        state.count++;
        state.open.push_back(name);
    }
    return file;
}

void FinishDump(FILE* file, const std::string& name)
{
    fclose(file);
    DumpState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.open.erase(std::find(state.open.begin(), state.open.end(), name));
}

void WriteSections(FILE* file, bool withStackTrace)
{
    ApplicationInfo::Dump(file);
    SystemInfo::Dump(file);
    WriteDumpSection(DumpSection_Settings, file);
    if (withStackTrace)
        StackTrace::Dump(file);
    if (ThreadDatabase* threads = ExistingThreadDatabase())
        threads->Dump(file);
    if (MutexDatabase* mutexes = ExistingMutexDatabase())
        mutexes->Dump(file);
    PerformanceInfo::Dump(file);
    WriteDumpSection(DumpSection_RaceTimer, file);
    DumpExceptionLog(file);
    WriteDumpSection(DumpSection_Printer, file);
    WriteDumpSection(DumpSection_TimingHardware, file);
}
}

std::string MakeDumpFileName()
{
    LocalTime now = GetLocalTime();
    char date[32];
    char time[32];
    snprintf(date, sizeof date, "%04i%02i%02i", now.year, now.month, now.day);
    snprintf(time, sizeof time, "%02i%02i%02i", now.hour, now.minute, now.second);
    std::string directory = ApplicationInfo::GetApplicationDirectory();
    std::string name;
    for (int n = 0; n <= cMaxDumpNumber; n++) {
        name = directory + "dump." + date + "." + time + "." + std::to_string(n) + ".dmp";
        if (!FileExists(name.c_str()))
            break;
    }
    return name;
}

int DumpsWritten()
{
    DumpState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.count;
}

void SetDumpsWritten(int count)
{
    DumpState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.count = count;
}

void WriteDebugDump(const char* sourcePath, int line, const char* expressionText, const char* extraText,
                    bool withStackTrace)
{
    if (writingDump)
        return;
    writingDump = true;
    // What was traced up to the failure is in the trace file before the dump tells of it.
    FlushDebugTrace();
    std::string name;
    if (FILE* file = CreateNextDump(name)) {
        fprintf(file, "Assertion: %s.\n", OrEmpty(expressionText));
        fprintf(file, "File:      %s.\n", OrEmpty(sourcePath));
        fprintf(file, "Line:      %i.\n", line);
        fprintf(file, "String:    %s.\n\n", OrEmpty(extraText));
        fprintf(file, "Thread ID: 0x%08X.\n", CurrentThreadId());
        fprintf(file, "Time:      %i.\n", GetTimeMs());
        WriteSections(file, withStackTrace);
        FinishDump(file, name);
    }
    writingDump = false;
}

