#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/HandClock.h"
#include "support/TempHome.h"
#include "support/WrittenText.h"
#include "timing/race/RaceClock.h"

namespace {

// A race clock whose ticks record the time they came at, each taking `tickMs` of the hand clock.
class ClockRun {
public:
    // The program reads its processor counters once at start-up, before the clock first ticks.
    explicit ClockRun(int32_t tickMs = 0) : tickMs(tickMs) { PerformanceInfo::SetSource(OsVersion_Linux); }

    std::vector<int32_t> Ticks() {
        std::lock_guard guard(lock);
        return ticks;
    }
    // Tick times relative to the hand clock's start.
    std::vector<int32_t> TickOffsets() {
        std::vector<int32_t> offsets;
        for (int32_t t : Ticks())
            offsets.push_back(t - 100000);
        return offsets;
    }

    TempHome home;
    std::mutex lock;
    std::vector<int32_t> ticks;
    const int32_t tickMs;
    RaceClock clock{"RaceClockTest", [this] {
                        std::lock_guard guard(lock);
                        ticks.push_back(hand.Now());
                        if (tickMs != 0)
                            hand.Move(tickMs);
                    }};
    HandClock hand{clock};
};

}  // namespace

// A move that makes nothing due leaves the thread asleep: given a moment, no tick has come.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(RaceClockConcurrency, TicksEverySecondOfTheRunAndARestartWhileAsleepTicksAtOnce) {
    ClockRun run;
    run.clock.Start();
    ASSERT_TRUE(run.hand.WaitTicks());  // tick 0 at once
    ASSERT_TRUE(run.hand.NextTick());   // 1000
    run.hand.Move(600);
    Settle();
    EXPECT_EQ(run.TickOffsets(), (std::vector<int32_t>{0, 1000}));

    // Restarted at 1600 while the thread sleeps towards 2000: tick 0 of the new run now, then 2600.
    run.clock.Start();
    ASSERT_TRUE(run.hand.WaitTicks());
    run.hand.Move(400);
    Settle();
    EXPECT_EQ(run.TickOffsets(), (std::vector<int32_t>{0, 1000, 1600}));
    run.hand.Move(600);
    ASSERT_TRUE(run.hand.WaitTicks());
    EXPECT_EQ(run.TickOffsets(), (std::vector<int32_t>{0, 1000, 1600, 2600}));
    EXPECT_EQ(run.clock.GetElapsedMs(), 1000);

    // Stopped while asleep: no tick when the time comes, and a start ticks at once.
    run.clock.Stop();
    run.hand.Move(3000);
    Settle();
    EXPECT_EQ(run.Ticks().size(), 4u);
    run.clock.Start();
    ASSERT_TRUE(run.hand.WaitTicks());
    EXPECT_EQ(run.TickOffsets(), (std::vector<int32_t>{0, 1000, 1600, 2600, 5600}));
}

TEST(RaceClockConcurrency, LateTicksSleepNoLessThan900AndARunOfSlowTicksIsReportedOnce) {
    ClockRun run(150);  // every tick takes 150 ms
    const int dumpsBefore = DumpsWritten();
    run.clock.Start();
    ASSERT_TRUE(run.hand.WaitTicks());
    for (int tick = 1; tick <= 32; ++tick) {
        run.hand.Move(899);
        Settle();
        ASSERT_EQ(run.Ticks().size(), static_cast<size_t>(tick)) << tick;  // 900 ms after the last, never sooner
        run.hand.Move(1);
        ASSERT_TRUE(run.hand.WaitTicks()) << tick;
    }
    EXPECT_EQ(DumpsWritten() - dumpsBefore, 1);
    std::string history = WrittenText([&](FILE* file) { run.clock.DumpTicks(file); });
    // The ring keeps the last 100 ticks: sleeps computed as 850 - 50 k, slow counts up to 30, then 0 again.
    EXPECT_NE(history.find("\n---- Timer Tick History ----\n\n   Time        Sleep_Time  Slow_Tick_Count\n"),
              std::string::npos);
    EXPECT_NE(history.find("     850ms       0\n"), std::string::npos) << history;
    EXPECT_NE(history.find("    -650ms      30\n"), std::string::npos) << history;
    EXPECT_NE(history.find("    -700ms       0\n"), std::string::npos) << history;
}
