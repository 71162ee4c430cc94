/*
 * Writes trace lines to one file, opened once per process and shared by all threads under
 * traceMutex. A line is dropped when the lock cannot be had or the file is not open.
 */
#include "runtime/DebugTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "runtime/ApplicationInfo.h"
#include "runtime/Clock.h"
#include "runtime/Mutex.h"

namespace {
std::once_flag opened;
// Never deleted: any thread may still be tracing while the program ends.
std::atomic<Mutex*> traceMutex{nullptr};
// Guarded by traceMutex.
FILE* traceFile = nullptr;

void Open()
{
    Mutex* mutex = NewMutex("DebugFileMutex");
    traceFile = fopen(DebugTraceFileName().c_str(), "w");
    // Published last: CloseDebugTrace does not go through call_once, so a mutex it can see must
    // mean that traceFile is already set.
    traceMutex = mutex;
}
}

std::string DebugTraceFileName() { return ApplicationInfo::GetApplicationDirectory() + "Vantrel_debug.txt"; }

void OpenDebugTrace() { std::call_once(opened, Open); }

void DebugTrace(const char* format, ...)
{
    OpenDebugTrace();
    Mutex* mutex = traceMutex;
    if (!mutex || LockMutex(mutex) != 0)
        return;
    if (traceFile) {
        fprintf(traceFile, "%8i   ", GetTimeMs());
        va_list arguments;
        va_start(arguments, format);
        vfprintf(traceFile, format, arguments);
        va_end(arguments);
        fputc('\n', traceFile);
        fflush(traceFile);
    }
    UnlockMutex(mutex);
}

void CloseDebugTrace()
{
    Mutex* mutex = traceMutex;
    if (!mutex || LockMutex(mutex) != 0)
        return;
    if (traceFile)
        fclose(traceFile);
    // Null stops later writes to the closed file; as opened is already spent, no trace opens it
    // again.
    traceFile = nullptr;
    UnlockMutex(mutex);
}
