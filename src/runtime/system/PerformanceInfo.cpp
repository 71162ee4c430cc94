/*
 * Turns successive readings of the processor counters into load percentages, keeps them in a
 * history of 100 records and prints them after the memory state. SetSource decides whether the
 * counters can be used and starts the history again. Sample reads the counters and passes them to
 * AddSample, which compares them with the previous reading. The two sides meet in atomics and the
 * event log, while the previous reading stays with the sampling thread.
 */
#include "runtime/system/PerformanceInfo.h"

#include <algorithm>
#include <atomic>

#include "runtime/system/Clock.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/EventLog.h"

namespace {

constexpr int cHistorySize = 100;
constexpr uint64_t cMegabyte = uint64_t{1} << 20;

struct State {
    std::atomic<uint8_t> performanceInfoSource{PerformanceInfoSource_None};
    EventLog<PerformanceRecord, cHistorySize> history;
    // Touched only by the race clock's thread.
    CpuTimes previous;
    bool hasPrevious = false;
    // Set by a new source: the clock's next sample is a first one.
    std::atomic<bool> afresh{false};
};

State& GetState()
{
    static State state;
    return state;
}

int Megabytes(uint64_t bytes)
{
    // Rounds down: 1572864 bytes, one and a half megabytes, give 1.
    return static_cast<int>(bytes / cMegabyte);
}

void DumpMemoryStatus(FILE* file)
{
    MemoryStatus memory = ReadMemoryStatus();
    fprintf(file, "\n---- Memory Status ----\n\n");
    fprintf(file, "   Percentage Used          %i%%\n", memory.memoryLoad);
    fprintf(file, "   Physical memory (total)  %iMb\n", Megabytes(memory.physicalTotal));
    fprintf(file, "   Physical memory (free)   %iMb\n", Megabytes(memory.physicalFree));
    fprintf(file, "   Swap memory     (total)  %iMb\n", Megabytes(memory.swapTotal));
    fprintf(file, "   Swap memory     (free)   %iMb\n", Megabytes(memory.swapFree));
    fprintf(file, "   Address space   (total)  %iMb\n", Megabytes(memory.addressTotal));
    fprintf(file, "   Address space   (free)   %iMb\n", Megabytes(memory.addressFree));
    fprintf(file, "\n");
}

}  // namespace

void PerformanceInfo::SetSource(uint8_t osVersion)
{
    CpuTimes probe;
    // A trial read shows whether the counters are available; its values are dropped.
    bool counters = osVersion == OsVersion_Linux && ReadCpuTimes(probe);
    State& state = GetState();
    state.performanceInfoSource = counters ? PerformanceInfoSource_ProcessorCounters : PerformanceInfoSource_None;
    state.history.Clear();
    // The previous reading belongs to the sampling thread and is not reset here; the flag asks
    // AddSample to do it.
    state.afresh = true;
}

void PerformanceInfo::Sample()
{
    uint8_t performanceInfoSource = GetState().performanceInfoSource;
    if (performanceInfoSource != PerformanceInfoSource_ProcessorCounters) {
        char text[40];
        snprintf(text, sizeof text, "performanceInfoSource is %i", performanceInfoSource);
        CheckAssertion(false, "false", __FILE__, __LINE__, text);
        return;
    }
    CpuTimes sample;
    // After a failed read the previous sample stays, so the next good one covers the longer
    // interval.
    if (ReadCpuTimes(sample))
        AddSample(sample);
}

void PerformanceInfo::AddSample(const CpuTimes& sample)
{
    State& state = GetState();
    // The exchange reads and clears the flag in one step, so a request set by SetSource at the
    // same moment is not lost.
    if (state.afresh.exchange(false))
        state.hasPrevious = false;
    // The first sample only sets the base for the next. A total that has not grown records
    // nothing, which also keeps the divisor above 0.
    if (state.hasPrevious && sample.total > state.previous.total) {
        // The kernel's I/O-wait count may step back a little, so the idle share is kept within 0 to 1.
        double idle = static_cast<double>(static_cast<int64_t>(sample.idle - state.previous.idle));
        float idleShare = static_cast<float>(std::clamp(idle / static_cast<double>(sample.total - state.previous.total), 0.0, 1.0));
        // With 25 idle ticks of 100 the share is 0.25 and the usage 75. The cast cuts fractions: a
        // share of 0.125 gives 87, not 87.5.
        state.history.Add({static_cast<int32_t>((1.0f - idleShare) * 100.0f), GetTimeMs()});
    }
    // Stored even when nothing was recorded, so that counters that went back become the new base.
    state.previous = sample;
    state.hasPrevious = true;
}

void PerformanceInfo::Dump(FILE* file)
{
    if (!file)
        return;
    DumpMemoryStatus(file);
    State& state = GetState();
    fprintf(file, "\n---- Performance History ----\n\n");
    fprintf(file, "   Time        CPU_Usage\n");
    PerformanceRecord records[cHistorySize];
    // Without a source the history is not read at all, and the dump says so instead of showing an
    // empty table.
    if (state.performanceInfoSource == PerformanceInfoSource_None)
        fprintf(file, "No performance info available\n");
    else if (state.history.Snapshot(records, cHistorySize))
        for (const PerformanceRecord& record : records)
            if (record.time != 0)
                fprintf(file, "   %8i    %3i\n", record.time, record.usage);
    fprintf(file, "\n");
}
