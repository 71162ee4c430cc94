/*
 * Checks the sections that the diagnostics write: system information, memory and processor load,
 * and the stack trace. WrittenText captures what a Dump function writes, and the tests compare it
 * with patterns, since most of the figures differ between machines. The performance state is
 * static and outlasts a test, so each of its tests sets the source first or, in one case, after
 * feeding samples that must be forgotten.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>

#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/StackTrace.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/DumpAllowance.h"
#include "support/TempHome.h"
#include "support/TestClock.h"
#include "support/WrittenText.h"

namespace {

// The pattern has to cover the whole text, so an additional or missing line in a section also
// fails.
bool Matches(const std::string& text, const char* pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

// Calls itself until depth reaches 0 and writes the trace there, at the deepest point, while the
// calling levels are still on the stack.
__attribute__((noinline)) int TraceFromDepth(int depth, std::string& trace)
{
    if (depth == 0) {
        trace = WrittenText(StackTrace::Dump);
        return 0;
    }
    // A volatile read after the call keeps each level a real frame, even when optimised.
    volatile int level = depth;
    return TraceFromDepth(depth - 1, trace) + level;
}

}  // namespace

TEST(SystemInfo, DetectsLinuxAndDumpsItsSection)
{
    SystemInfo::Detect();
    EXPECT_EQ(SystemInfo::GetOsVersion(), OsVersion_Linux);
    std::string text = WrittenText(SystemInfo::Dump);
    EXPECT_TRUE(Matches(text, "\n---- System Info ----\n\n"
                              "   OS Version    Linux \\S+\n"
                              "   Service Pack  [^\n]*\n"
                              "   CPU Speed     [0-9]+Mhz\n\n"))
        << text;
}

TEST(SystemInfo, NamesEachOsVersionCode)
{
    EXPECT_STREQ(OsVersionText(OsVersion_Unknown), "Unknown");
    EXPECT_STREQ(OsVersionText(OsVersion_WindowsNt351), "Windows NT 3.51");
    EXPECT_STREQ(OsVersionText(OsVersion_Linux), "Linux");
    // A code without a name of its own must give "Unknown" too.
    EXPECT_STREQ(OsVersionText(200), "Unknown");
}

TEST(PerformanceInfo, WithoutSourceDumpsMemoryAndNoHistory)
{
    PerformanceInfo::SetSource(OsVersion_Unknown);
    std::string text = WrittenText(PerformanceInfo::Dump);
    EXPECT_TRUE(Matches(text, "\n---- Memory Status ----\n\n"
                              "   Percentage Used          [0-9]+%\n"
                              "   Physical memory \\(total\\)  [0-9]+Mb\n"
                              "   Physical memory \\(free\\)   [0-9]+Mb\n"
                              "   Swap memory     \\(total\\)  [0-9]+Mb\n"
                              "   Swap memory     \\(free\\)   [0-9]+Mb\n"
                              "   Address space   \\(total\\)  [0-9]+Mb\n"
                              "   Address space   \\(free\\)   [0-9]+Mb\n\n"
                              "\n---- Performance History ----\n\n"
                              "   Time        CPU_Usage\n"
                              "No performance info available\n\n"))
        << text;
}

TEST(PerformanceInfo, RecordsTheLoadBetweenSamplesOldestFirst)
{
    {
        TestClock clock;
        // What was sampled before the source was set is no part of its history.
        PerformanceInfo::AddSample(CpuTimes{0, 100});
        PerformanceInfo::AddSample(CpuTimes{0, 200});
        PerformanceInfo::SetSource(OsVersion_Linux);
        // Idle 0 of 100 ticks, then 25 of 100, then a stepped-back idle count, then no time at all.
        for (CpuTimes counters : {CpuTimes{1000, 5000}, CpuTimes{1000, 5100}, CpuTimes{1025, 5200},
                                  CpuTimes{1020, 5300}, CpuTimes{1020, 5300}}) {
            // A load needs two samples, so the first yields no line. Then 0 of 100 idle gives 100,
            // 25 of 100 gives 75, and the idle count falling from 1025 to 1020 gives 100 rather
            // than more. The last sample has no ticks to divide by and adds no line.
            PerformanceInfo::AddSample(counters);
            clock.now += 1000;
        }
    }
    // The test clock is out of scope by now, so the times expected here are the ones stored with
    // the samples.
    std::string text = WrittenText(PerformanceInfo::Dump);
    EXPECT_NE(text.find("\n---- Performance History ----\n\n"
                        "   Time        CPU_Usage\n"
                        "       2000    100\n"
                        "       3000     75\n"
                        "       4000    100\n\n"),
              std::string::npos)
        << text;
}

TEST(PerformanceInfo, SampleReadsTheProcessorCounters)
{
    PerformanceInfo::SetSource(OsVersion_Linux);
    PerformanceInfo::Sample();
    // Gives the processor counters time to move on; two samples with equal counters would leave no
    // line in the history.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PerformanceInfo::Sample();
    std::string text = WrittenText(PerformanceInfo::Dump);
    // Exactly one line may follow the column headings: two samples make one load, and setting the
    // source has dropped what earlier tests recorded.
    EXPECT_TRUE(std::regex_search(text, std::regex("CPU_Usage\n +[-0-9]+ +[0-9]+\n\n$"))) << text;
}

TEST(PerformanceInfo, SampleWithoutSourceIsReported)
{
    TempHome home;
    DumpAllowance allowance;
    int dumpsBefore = DumpsWritten();
    // Set explicitly, because an earlier test in the same process may have left the Linux source
    // in place.
    PerformanceInfo::SetSource(OsVersion_Unknown);
    PerformanceInfo::Sample();
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
}

TEST(StackTrace, ListsSixteenFunctionsOfTheCallersModule)
{
    std::string trace;
    // Thirty levels put 31 frames of this program on the stack, more than the 16 the trace is
    // expected to list, so the limit is what ends it.
    TraceFromDepth(30, trace);
    const std::string heading = "\n---- Stack Trace ----\n\n   Address       Section       Offset        Module\n";
    // A search from the end that may start only at position 0 tests whether the trace begins with
    // the heading.
    ASSERT_EQ(trace.rfind(heading, 0), 0u) << trace;
    std::regex line("   0x[0-9A-F]{8}    0x[0-9A-F]{8}    0x[0-9A-F]{8}    /\\S*runtime_system_diagnostics_test.*\n");
    std::string lines = trace.substr(heading.size());
    int count = 0;
    // Counts the lines that have three eight-digit numbers and name this test program as the
    // module; frames from other modules would not match and would lower the count.
    for (std::sregex_iterator it(lines.begin(), lines.end(), line), end; it != end; ++it)
        count++;
    EXPECT_EQ(count, 16) << trace;
    EXPECT_EQ(lines.back(), '\n');
}

TEST(StackTrace, GivesCodeOffsetsWithinTheModule)
{
    uint32_t offset = StackTrace::CodeOffset(reinterpret_cast<const void*>(&TraceFromDepth));
    EXPECT_GT(offset, 0u);
    // The bound of 256 MB fits an offset counted from the start of the module, as distinct from a
    // full address. A null address belongs to no module and gives 0.
    EXPECT_LT(offset, 0x10000000u);
    EXPECT_EQ(StackTrace::CodeOffset(nullptr), 0u);
}
