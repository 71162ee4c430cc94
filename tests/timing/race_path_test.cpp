#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "model/meeting/Meeting.h"
#include "runtime/locks/Mutex.h"
#include "support/RaceTimerRig.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

// Passings on a decoder's thread, manual laps from another, a display reading the cars on a third, the
// clock ticking on its own, and the operator's Stop on the user-interface thread, all at once.
TEST(RacePathConcurrency, PassingsManualLapsAndStopFromSeveralThreadsKeepEveryCarWhole) {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(600);
    layout.minimumLap = 1;
    layout.startType = 2;
    layout.races = 2;
    layout.cars = 8;
    RaceTimerRig rig(layout);
    gRaceTimer.Start();
    ASSERT_TRUE(rig.hand.WaitTicks());
    gRaceTimer.SetCountdown(0);
    ASSERT_TRUE(rig.hand.NextTick());
    ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress);

    std::atomic<bool> stopping{false};
    std::thread decoder([&] {
        for (uint32_t n = 0; n < 2000 && !stopping; ++n)
            rig.Pass(1 + n % 9, 100 * (n / 9));  // car numbers 1 to 8, and 9, no car's
    });
    std::thread keys([&] {
        for (int n = 0; n < 500 && !stopping; ++n)
            gRaceTimer.ManualLap(static_cast<uint8_t>(n % 10));  // slots 8 and 9 hold no car
    });
    std::thread display([&] {
        while (!stopping) {
            MutexGuard guard(gLapCounter.GetMutex());
            std::vector<LapCounter::Car> order;
            gLapCounter.GetRunningOrder(order);
            for (const LapCounter::Car& car : order)
                (void)car->GetGap(order.front().get());
        }
    });
    std::thread clock([&] {
        for (int second = 0; second < 50 && !stopping; ++second)
            rig.hand.Move(1000);
    });
    while (rig.display.PassedCars().size() < 300)
        std::this_thread::yield();
    gRaceTimer.Stop(true);
    stopping = true;
    for (std::thread* t : {&decoder, &keys, &display, &clock})
        t->join();
    rig.RunPosted();

    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownUncon);
    MutexGuard guard(gLapCounter.GetMutex());
    for (const LapCounter::Car& car : gLapCounter.GetCars()) {
        EXPECT_EQ(car->GetLapTimes().size(), car->GetLaps());
        if (car->GetMemberNumber() != 0) {
            EXPECT_EQ(gMeeting.GetDriver(car->GetMemberNumber()).GetRoundResult(0).GetLapCount(), car->GetLaps());
        }
    }
}
