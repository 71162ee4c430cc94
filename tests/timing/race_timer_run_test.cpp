#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/PrintJob.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/locks/Mutex.h"
#include "support/ExceptionCode.h"
#include "support/RaceTimerRig.h"
#include "support/TempHome.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

namespace {

// Two heats of three cars, 30 s each, 45 s apart, one qualifying round and a final round after it.
RaceLayout TwoHeats(uint8_t startType) {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(30);
    layout.raceGap = 45;
    layout.minimumLap = 5;
    layout.startType = startType;
    layout.races = 2;
    layout.cars = 3;
    layout.finalRounds = 1;
    return layout;
}

std::vector<std::string> Statuses(const std::vector<std::string>& requests) {
    std::vector<std::string> statuses;
    for (const std::string& r : requests)
        if (r.rfind("Status", 0) == 0)
            statuses.push_back(r);
    return statuses;
}

// The printer of the automatic printouts: the first job kills the program, as a power cut would.
class KillingPrinter : public PrintJobSource {
public:
    bool HasPrinter(const std::string&) override { return true; }
    int GetMaxCopies(const std::string&) override { return 1; }
    std::unique_ptr<PrintJob> Start(const std::string&, const std::string&, int) override {
        raise(SIGKILL);
        return nullptr;
    }
};

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(RaceTimerRunConcurrency, TimesAHeatFromGoToStoredResultsAndTheNextCountdown) {
    RaceTimerRig rig(TwoHeats(1));  // grid start
    gRaceTimer.Start();
    ASSERT_TRUE(rig.hand.WaitTicks());  // the first tick comes at once and shows 45
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownCon);
    rig.CountDownToStart();
    std::vector<std::string> countdown = rig.display.TakeRequests();
    ASSERT_GE(countdown.size(), 48u);
    EXPECT_EQ(countdown[0], "Selected 0 0");
    EXPECT_EQ(countdown[1], "Status 2 45");
    EXPECT_EQ(countdown[2], "Status 2 45");
    EXPECT_EQ(countdown[46], "Status 2 1");
    EXPECT_EQ(countdown[47], "Status 3 0");  // the start signal
    ASSERT_EQ(rig.gridDelays.size(), 1u);
    EXPECT_GE(rig.gridDelays[0], 1000);
    EXPECT_LT(rig.gridDelays[0], 2500);

    // Car 1 laps every 10 s, car 2 every 11 s, car 3 stays on the grid; transponder 77 is no car's.
    // Each passing comes in the second its time falls in, before that second's tick.
    const std::vector<std::pair<uint32_t, uint32_t>> passings = {
        {1, 150}, {2, 200}, {77, 500}, {1, 1000}, {2, 1100}, {77, 1800}, {1, 2000}, {2, 2200}, {1, 3000},
        {2, 3300}, {77, 3400}};
    size_t next = 0;
    for (uint32_t second = 0; !gRaceTimer.IsRaceEnding(); ++second) {
        while (next < passings.size() && passings[next].second < (second + 1) * 100) {
            rig.Pass(passings[next].first, passings[next].second);
            ++next;
        }
        if (second == 31) {
            EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceFinishing);
            std::vector<std::string> race = Statuses(rig.display.TakeRequests());
            EXPECT_EQ(race.front(), "Status 3 0");
            // The time is up in the tick that counts 30, and the display keeps its finishing layout.
            EXPECT_EQ(std::vector<std::string>(race.end() - 3, race.end()),
                      (std::vector<std::string>{"Status 3 29", "Status 4 30", "Status 4 30"}));
        }
        if (!gRaceTimer.IsRaceEnding()) {
            ASSERT_TRUE(rig.hand.NextTick()) << second;
        }
    }
    // The last running car finished on the decoder's crossing; the rest of the end is handed over.
    EXPECT_EQ(next, passings.size());
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceFinishing);
    rig.RunPosted();
    ASSERT_TRUE(rig.hand.WaitTicks());  // the next countdown's first tick comes at once
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownUncon);
    EXPECT_EQ(gRaceTimer.GetRace(), 1);

    const RaceResult& first = gMeeting.GetDriver(1).GetRoundResult(0);
    EXPECT_EQ(first.GetLaps(), 3);
    EXPECT_EQ(first.GetTime(), 3000u);
    EXPECT_EQ(first.GetLapTimes(), (std::vector<uint32_t>{1000, 1000, 1000}));
    EXPECT_EQ(gMeeting.GetDriver(2).GetRoundResult(0).GetLapTimes(), (std::vector<uint32_t>{1100, 1100, 1100}));
    EXPECT_EQ(gMeeting.GetDriver(3).GetRoundResult(0).GetLaps(), 0);
    EXPECT_EQ(gMeeting.FindOrAddUnknownResult(77, 0, 0).GetLapTimes(), (std::vector<uint32_t>{1800, 1600}));
    EXPECT_FALSE(gMeeting.IsModified());
    EXPECT_FALSE(gMeeting.IsRaceRunning() && gMeeting.GetRunningRace() == 0);
    std::vector<std::string> end = rig.display.TakeRequests();
    ASSERT_GE(end.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(end.end() - 4, end.end()),
              (std::vector<std::string>{"Passed ??", "Ended", "Status 2 45", "Status 2 45"}));

    // The next heat counts down; the operator stops it by force, which ends the qualifying rounds.
    rig.CountDownToStart();
    rig.Pass(4, 300);
    EXPECT_EQ(ExceptionCodeOf([] { gRaceTimer.Stop(false); }), MessageCode_RaceInProgress);
    EXPECT_EQ(ExceptionCodeOf([] { gRaceTimer.Stop(true); }), MessageCode_SortFinalsQuestion);
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_Initial);
    EXPECT_EQ(gMeeting.GetCurrentRound(), 1);
    EXPECT_EQ(gMeeting.GetDriver(4).GetRoundResult(0).GetLaps(), 0);
    EXPECT_EQ(gMeeting.GetDriver(4).GetRoundResult(0).GetLapCount(), 0);
    EXPECT_EQ(rig.display.TakeRequests().back(), "Status 1 0");
}

// Four cars lap every 10 s while 1,000 transponders that are no car's (a box of spares beside the loop)
// cross once each in the first ten seconds. The heat runs to its time and beyond the finishing period;
// only the first 100 unknown transponders get a car and a stored result.
TEST(RaceTimerRunConcurrency, AFloodOfUnknownTranspondersNeitherEndsTheHeatNorFillsTheMeeting) {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(30);
    layout.minimumLap = 5;
    RaceTimerRig rig(layout);
    gRaceTimer.Start();
    rig.CountDownToStart();
    ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress);

    constexpr uint32_t cFirstSpare = 10000;
    uint32_t second = 0;
    for (; second < 200 && !gRaceTimer.IsRaceEnding(); ++second) {
        for (uint32_t car = 1; car <= 4; ++car)
            if (second % 10 == 0 && second <= 30)
                rig.Pass(car, second * 100 + 50 * (second == 0) + 10 * car);
        if (second >= 1 && second <= 10)
            for (uint32_t i = 0; i < 100; ++i)
                rig.Pass(cFirstSpare + (second - 1) * 100 + i, second * 100 + i);
        if (!gRaceTimer.IsRaceEnding()) {
            ASSERT_TRUE(rig.hand.NextTick()) << second;
        }
    }
    // The time is up at 30 s; the spares, which stopped lapping, run out their last-lap allowance.
    ASSERT_TRUE(gRaceTimer.IsRaceEnding());
    EXPECT_GT(second, 60u);
    {
        MutexGuard guard(gLapCounter.GetMutex());
        EXPECT_EQ(gLapCounter.GetCars().size(), 4u + LapCounter::cMaxUnknownCars);
    }
    rig.RunPosted();

    for (uint16_t member = 1; member <= 4; ++member) {
        const RaceResult& result = gMeeting.GetDriver(member).GetRoundResult(0);
        EXPECT_EQ(result.GetLapTimes(), (std::vector<uint32_t>{1000u + 10 * member, 1000, 1000})) << member;
        EXPECT_EQ(result.GetTime(), 3000u + 10 * member) << member;
    }
    std::vector<UnknownResult*> unknown;
    gMeeting.GetUnknownResults(0, unknown);
    ASSERT_EQ(unknown.size(), LapCounter::cMaxUnknownCars);
    EXPECT_EQ(unknown.front()->GetTransponder(), cFirstSpare);
    EXPECT_EQ(unknown.back()->GetTransponder(), cFirstSpare + LapCounter::cMaxUnknownCars - 1);
}

// A meeting file that cannot be written: the heat still ends with its results in memory and the next
// heat named, and the operator reads that the results were not saved.
TEST(RaceTimerRun, AFailedSaveOfTheResultsIsReportedAndTheMeetingStillMovesOn) {
    RaceTimerRig rig(TwoHeats(2));
    gMeeting.SetFileName((rig.meeting->home.Path() + "gone/Heats.kmt").c_str());
    std::vector<std::string> statusTexts;
    StatusMessageSink::SetCallback([&](const char* text) { statusTexts.push_back(text); });
    StatusMessageSink::SetNoticeCallback([&](const char* text) { statusTexts.push_back(std::string("Notice: ") + text); });
    gRaceTimer.Start();
    rig.CountDownToStart();
    rig.Pass(1, 150);
    rig.Pass(1, 1200);
    gRaceTimer.Stop(true);
    StatusMessageSink::SetCallback({});
    StatusMessageSink::SetNoticeCallback({});
    // The rig has no printer: the heat's printout fails after the save. The failed save's notice goes
    // first, for it empties the status text: the printout's failure then stands over it.
    EXPECT_EQ(statusTexts,
              (std::vector<std::string>{"Notice: Couldn't save the results!",
                                        "Automatic printout failed: No printer chosen (Settings screen, \"Printing\" tab)."}));
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(0).GetLapTimes(), (std::vector<uint32_t>{1050}));
    EXPECT_EQ(int{gMeeting.GetCurrentRace()}, 1);
    EXPECT_TRUE(gMeeting.IsModified());
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownUncon);
}

// The operator stops the first heat and the program is killed as its printouts start: the meeting
// file already holds the heat's results and names the second heat as the one to run next.
TEST(RaceTimerRunDeathTest, AKillAsTheHeatsPrintoutsStartLeavesItsResultsAndTheNextHeatInTheFile) {
    // The child runs this test again in a fresh process up to the kill, so that no thread of this
    // one is copied into it half-way through a lock; it writes the file this test made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<char> fileAtKill;
    {
        RaceTimerRig rig(TwoHeats(2));  // rolling start
        setenv("VANTREL_KILLED_HEAT_FILE", rig.meeting->FileName().c_str(), 0);
        const std::string meetingFile = getenv("VANTREL_KILLED_HEAT_FILE");
        gRaceTimer.Start();
        rig.CountDownToStart();
        for (auto [transponder, time] : std::vector<std::pair<uint32_t, uint32_t>>{
                 {1, 150}, {2, 200}, {1, 1200}, {2, 1400}, {1, 2300}})
            rig.Pass(transponder, time);
        EXPECT_EXIT(
            {
                if (rig.meeting->FileName() != meetingFile)
                    std::filesystem::remove_all(rig.meeting->home.Path());  // the child's own, left by the kill
                gMeeting.SetFileName(meetingFile.c_str());
                KillingPrinter printer;
                gResultsOutput.GetPrinter().SetJobSource(&printer);
                gSettings.SetPrinterName("Heat printer");
                gSettings.SetPrintHeatsCopies(1);
                gRaceTimer.Stop(true);
            },
            testing::KilledBySignal(SIGKILL), "");
        fileAtKill = FileBytes(meetingFile);
        unsetenv("VANTREL_KILLED_HEAT_FILE");
    }

    TempHome home;
    const std::string path = home.File("Killed.kmt");
    std::ofstream(path, std::ios::binary).write(fileAtKill.data(), static_cast<std::streamsize>(fileAtKill.size()));
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(int{gMeeting.GetCurrentRace()}, 1);
    EXPECT_EQ(int{gMeeting.GetCurrentRound()}, 0);
    EXPECT_FALSE(gMeeting.IsModified());
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(0).GetLapTimes(), (std::vector<uint32_t>{1050, 1100}));
    EXPECT_EQ(gMeeting.GetDriver(2).GetRoundResult(0).GetLapTimes(), (std::vector<uint32_t>{1200}));
    EXPECT_EQ(gMeeting.GetDriver(3).GetRoundResult(0).GetLaps(), 0);
    gMeeting.Reset(false);
}
