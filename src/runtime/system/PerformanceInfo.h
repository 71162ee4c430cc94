#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/ProcFiles.h"

enum PerformanceInfoSource : uint8_t {
    PerformanceInfoSource_None = 0,
    PerformanceInfoSource_ProcessorCounters = 1,
};

// One sample of the processor history; time 0 is empty.
struct PerformanceRecord {
    int32_t usage = 0;
    int32_t time = 0;
};

// The processor load over time and the memory state, for the diagnostic dump.
class PerformanceInfo {
public:
    // Processor counters on Linux (code 9), none elsewhere; the history begins afresh.
    static void SetSource(uint8_t osVersion);
    // On every tick of the race clock: reads the processor counters and records the load since the last tick.
    static void Sample();
    // Sample's second half, with the counters given.
    static void AddSample(const CpuTimes& sample);
    // "---- Memory Status ----" and "---- Performance History ----".
    static void Dump(FILE* file);
};
