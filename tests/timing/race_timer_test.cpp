/*
 * Drives the global race timer through its states and checks how each one answers a request. Reach
 * takes a new rig to a starting state through the timer's own calls and hand-moved ticks; a case
 * then applies one stimulus and compares the exception code, state, countdown, display requests,
 * race lock and dumps written. The timer, meeting and settings are globals, so a rig is set up
 * before Reach runs. The other test reads the state changes back from the dump text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DumpSections.h"
#include "support/ExceptionCode.h"
#include "support/RaceTimerRig.h"
#include "support/WrittenText.h"
#include "timing/race/RaceTimer.h"

namespace {

// Three rolling-start heats of two cars, 30 s each, 45 s apart, over two qualifying rounds.
RaceLayout Heats() {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(30);
    layout.raceGap = 45;
    layout.startType = 2;
    // Races count from 0, so 0 to 2 can be selected and the table's 5 is refused.
    layout.races = 3;
    layout.cars = 2;
    layout.qualifyingRounds = 2;
    return layout;
}

// Brings the timer from its initial state into the one named.
void Reach(RaceTimerRig& rig, RaceTimerState state) {
    if (state == RaceTimerState_Initial)
        return;
    gRaceTimer.Start();
    // The first tick comes at once on the clock's thread. Waiting for it fixes the countdown at
    // 44, which the cases from Paused and CountdownCon rely on.
    ASSERT_TRUE(rig.hand.WaitTicks());
    if (state == RaceTimerState_Paused) {
        gRaceTimer.Stop(false);
    } else if (state != RaceTimerState_CountdownCon) {
        // With the countdown at 0 the next tick starts the race, without counting the 45 s gap
        // down.
        gRaceTimer.SetCountdown(0);
        ASSERT_TRUE(rig.hand.NextTick());  // the start signal
        // The race's first tick counts 0, so the 30 s are up in its 31st tick, second 30.
        for (int second = 0; state == RaceTimerState_RaceFinishing && second <= 30; ++second)
            ASSERT_TRUE(rig.hand.NextTick());
        if (state == RaceTimerState_CountdownUncon) {
            // The forced stop ends heat 0 and starts the countdown to heat 1, whose first tick
            // also comes at once.
            gRaceTimer.Stop(true);
            ASSERT_TRUE(rig.hand.WaitTicks());
        }
    }
    ASSERT_EQ(gRaceTimer.GetState(), state);
    // Drops the requests made on the way, so that a case compares only those of its own stimulus.
    rig.display.TakeRequests();
}

}  // namespace

TEST(RaceTimerConcurrency, DumpsItsStateHistory) {
    RaceTimerRig rig(Heats());
    Reach(rig, RaceTimerState_Paused);
    const std::string dump = WrittenText([](FILE* file) { WriteDumpSection(DumpSection_RaceTimer, file); });
    // The history is the run's: this rig's changes are its last.
    EXPECT_NE(dump.find("\n---- Timer State History ----\n\n"
                        "   Time        Old_State            New_State            Stimulus\n"),
              std::string::npos)
        << dump;
    // Both changes bear the same time because Reach pauses without a NextTick between them. The
    // empty line at the end pins them as the list's last entries.
    EXPECT_NE(dump.find("     100000    Initial              CountdownCon         TimerStartReq    \n"
                        "     100000    CountdownCon         Paused               TimerStopReq     \n\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("---- Timer Tick History ----"), std::string::npos);
}

TEST(RaceTimerConcurrency, EachStateAnswersEachStimulusAsItsTableSays) {
    struct Case {
        const char* name;
        RaceTimerState from;
        std::function<void()> before;  // a step made to fail
        std::function<void()> stimulus;
        // 0 where the stimulus must throw nothing.
        int code;
        RaceTimerState to;
        int32_t countdown;
        std::vector<std::string> requests;
        bool raceLocked;
        bool reported = false;  // the stimulus is not the state's: a failed check
        bool clockStarts = false;  // its first tick comes at once, on the clock's thread
    };
    auto go = [] { gRaceTimer.Start(); };
    auto stop = [] { gRaceTimer.Stop(false); };
    // The race is captured by value, for the stimulus runs long after select has returned.
    auto select = [](uint8_t race) { return [race] { gRaceTimer.SetRaceAndRound(race, 0); }; };
    auto timesMissing = [] { gMeeting.GetClassTiming(0).SetHeatLength(RaceDuration()); };
    auto noDecoder = [] {
        gSettings.SetLapCounterType(LapCounterType_AMB20);
        gSettings.SetLapCounterPort(Settings::cNoPort);
    };
    // RaceTimeUp is called under the timer's lock. Sent in Initial or RaceFinishing, it must
    // change nothing and write one dump.
    auto raceTimeUp = [] {
        gRaceTimer.Lock();
        gRaceTimer.RaceTimeUp();
        gRaceTimer.Unlock();
    };
    const auto S = RaceTimerState_Initial, P = RaceTimerState_Paused, U = RaceTimerState_CountdownUncon,
               C = RaceTimerState_CountdownCon, R = RaceTimerState_RaceInProgress, F = RaceTimerState_RaceFinishing;
    // The countdown is read after the tick of a starting clock: Go shows 45 and leaves 44, while
    // Go after a pause goes on from 44 and leaves 43. Setting 30 from the pause shows the held 44,
    // then 30, and leaves 29. With the clock already running no tick comes, so 10 stays 10.
    const std::vector<Case> cases = {
        {"Go", S, {}, go, 0, C, 44, {"Selected 0 0", "Status 2 45", "Status 2 45"}, true, false, true},
        {"Go, times not set", S, timesMissing, go, MessageCode_RaceTimesNotSet, S, 45, {}, false},
        {"Go, decoder not configured", S, noDecoder, go, MessageCode_HardwareNotConfigured, S, 0, {}, false},
        {"race selected", S, {}, select(1), 0, S, 0, {"Selected 1 0", "Status 1 45"}, false},
        {"meeting changed, no race to load", S, [] { gMeeting.ClearRaces(); }, [] { gRaceTimer.RaceNoChanged(); },
         MessageCode_InvalidRace, S, 0, {"Cleared"}, false},
        {"meeting changed", S, {}, [] { gRaceTimer.RaceNoChanged(); }, 0, S, 0, {"Selected 0 0", "Status 1 45"}, false},
        {"race time up", S, {}, raceTimeUp, 0, S, 0, {}, false, true},
        {"Go after a pause", P, {}, go, 0, C, 43, {"Selected 0 0", "Status 2 44", "Status 2 44"}, true, false, true},
        // A meeting without a race to show: the display shows none.
        {"race selected, none to load", P, [] { gMeeting.ClearRaces(); }, [] { gRaceTimer.RaceNoChanged(); },
         MessageCode_InvalidRace, S, 0, {"Cleared"}, false},
        {"30s after a pause", P, {}, [] { gRaceTimer.SetCountdown(30); }, 0, C, 29,
         {"Selected 0 0", "Status 2 44", "Status 2 30"}, true, false, true},
        {"10s", C, {}, [] { gRaceTimer.SetCountdown(10); }, 0, C, 10, {}, true},
        {"Stop", C, {}, stop, 0, P, 44, {"Status 1 44"}, false},
        {"race selected", C, {}, select(1), 0, C, 45, {"Selected 1 0", "Status 2 45"}, true},
        {"invalid race selected", C, {}, select(5), MessageCode_InvalidRace, C, 44, {}, true},
        {"Stop", R, {}, stop, MessageCode_RaceInProgress, R, 0, {}, true},
        {"race selected", R, {}, select(1), MessageCode_RaceInProgress, R, 0, {}, true},
        {"race time up again", F, {}, raceTimeUp, 0, F, 0, {}, true, true},
        {"Go", U, {}, go, 0, C, 44, {"Selected 1 0"}, true},
        {"Stop", U, {}, stop, 0, P, 44, {"Status 1 44"}, false},
        // The next race is prepared and counted down at once.
        {"Stop by force", R, {}, [] { gRaceTimer.Stop(true); }, 0, U, 44, {"Ended", "Status 2 45", "Status 2 45"},
         true, false, true},
        // A Yes to the question to stop acts on the race it asked about, and on none once that one has ended.
        {"Stop of the race asked about", R, {}, [] { gRaceTimer.StopRace(gRaceTimer.GetRacesStarted()); }, 0, U, 44,
         {"Ended", "Status 2 45", "Status 2 45"}, true, false, true},
        {"Stop of an earlier race", R, {}, [] { gRaceTimer.StopRace(gRaceTimer.GetRacesStarted() - 1); }, 0, R, 0, {},
         true},
        {"Stop of the race that has ended", U, {}, [] { gRaceTimer.StopRace(gRaceTimer.GetRacesStarted()); }, 0, U, 44,
         {}, true},
    };
    for (const Case& c : cases) {
        RaceTimerRig rig(Heats());
        Reach(rig, c.from);
        if (c.before)
            c.before();
        const int dumpsBefore = DumpsWritten();
        EXPECT_EQ(ExceptionCodeOf(c.stimulus), c.code) << c.name;
        // Without this wait the checks below would race the clock's thread and might read 45 where
        // 44 is expected.
        if (c.clockStarts) {
            EXPECT_TRUE(rig.hand.WaitTicks()) << c.name;
        }
        EXPECT_EQ(gRaceTimer.GetState(), c.to) << c.name;
        EXPECT_EQ(gRaceTimer.GetCountdown(), c.countdown) << c.name;
        EXPECT_EQ(rig.display.TakeRequests(), c.requests) << c.name;
        EXPECT_EQ(gMeeting.IsRaceRunning(), c.raceLocked) << c.name;
        EXPECT_EQ(DumpsWritten() - dumpsBefore, c.reported ? 1 : 0) << c.name;
    }
}
