#pragma once

#include <cstdint>

// Readers of the kernel's /proc files; the paths are parameters so that tests can give their own.

// The processor counters of /proc/stat's "cpu" line, in clock ticks; idle counts waiting for I/O too.
struct CpuTimes {
    uint64_t idle = 0;
    uint64_t total = 0;
};
bool ReadCpuTimes(CpuTimes& times, const char* path = "/proc/stat");

// The first processor's "cpu MHz" in /proc/cpuinfo, truncated; 0 when there is none.
uint32_t ReadCpuMhz(const char* path = "/proc/cpuinfo");

// Memory in bytes, as /proc/meminfo and the process's own limits give it.
struct MemoryStatus {
    int memoryLoad = 0;  // percent of physical memory in use
    uint64_t physicalTotal = 0;
    uint64_t physicalFree = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
    uint64_t addressTotal = 0;  // the process's address-space limit, else the user address space
    uint64_t addressFree = 0;   // that less the process's virtual size
};
MemoryStatus ReadMemoryStatus(const char* meminfoPath = "/proc/meminfo", const char* statusPath = "/proc/self/status");
