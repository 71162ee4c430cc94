/*
 * Feeds small texts in the layout of Linux's /proc files to the readers, through temporary files
 * passed by path, so the results do not depend on the machine.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "platform/ProcFiles.h"
#include "support/TempHome.h"

namespace {

// Mode "w" empties an existing file, so a name can be used again for the next case.
std::string WriteFile(const TempHome& home, const char* name, const char* text)
{
    std::string path = home.File(name);
    FILE* file = fopen(path.c_str(), "w");
    fputs(text, file);
    fclose(file);
    return path;
}

}  // namespace

TEST(ProcFiles, ReadsTheFirstProcessorSpeed)
{
    TempHome home;
    struct Case {
        const char* text;
        uint32_t mhz;
    };
    // The first processor counts and its fraction is dropped: 2893.202 gives 2893, and 1200 is
    // ignored. Without a speed line the answer is 0, as for a missing file.
    for (const Case& c : {Case{"processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2893.202\n"
                               "processor\t: 1\ncpu MHz\t\t: 1200.000\n",
                               2893},
                          Case{"processor\t: 0\nBogoMIPS\t: 48.00\n", 0}})
        EXPECT_EQ(ReadCpuMhz(WriteFile(home, "cpuinfo", c.text).c_str()), c.mhz) << c.text;
    EXPECT_EQ(ReadCpuMhz(home.File("missing").c_str()), 0u);
}

TEST(ProcFiles, ReadsIdleAndTotalProcessorTicks)
{
    TempHome home;
    CpuTimes times;
    std::string path = WriteFile(home, "stat", "cpu  10 20 30 400 5 6 7 8 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\n");
    ASSERT_TRUE(ReadCpuTimes(times, path.c_str()));
    // Idle is 400 plus the 5 ticks of waiting for I/O. The total is 10+20+30+400+5+6+7+8 = 486,
    // from the "cpu" line alone.
    EXPECT_EQ(times.idle, 405u);
    EXPECT_EQ(times.total, 486u);
    EXPECT_FALSE(ReadCpuTimes(times, WriteFile(home, "bad", "intr 1 2 3\n").c_str()));
}

TEST(ProcFiles, ReadsMemoryStatus)
{
    TempHome home;
    std::string meminfo = WriteFile(home, "meminfo",
                                    "MemTotal:        8000000 kB\nMemFree:          100000 kB\n"
                                    "MemAvailable:    2000000 kB\nSwapTotal:       1048576 kB\nSwapFree:         524288 kB\n");
    std::string status = WriteFile(home, "status", "Name:\ttest\nVmPeak:\t  999999 kB\nVmSize:\t   10240 kB\n");
    MemoryStatus memory = ReadMemoryStatus(meminfo.c_str(), status.c_str());
    // Load counts MemAvailable as free, not MemFree: (8000000 - 2000000) / 8000000 is 75 percent.
    EXPECT_EQ(memory.memoryLoad, 75);
    EXPECT_EQ(memory.physicalTotal, uint64_t{8000000} * 1024);
    EXPECT_EQ(memory.physicalFree, uint64_t{2000000} * 1024);
    EXPECT_EQ(memory.swapTotal, 1u << 30);
    EXPECT_EQ(memory.swapFree, 1u << 29);
    // The address space in use is VmSize, 10240 kB, not the peak above it.
    EXPECT_EQ(memory.addressTotal - memory.addressFree, 10240u * 1024);
}
