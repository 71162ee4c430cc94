/*
 * Tests practice timing from the decoder's line to the printed results. Most tests build a rig in
 * which a simulated decoder sends passings through a real hardware controller into a timer, and a
 * recording display tells when each has arrived. A passing is waited for before the next step, so
 * that rankings and records are read in a settled state; the concurrency test gives this up on
 * purpose. Member names come from the global archive and meeting, which are shared between tests
 * and therefore emptied after each one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "output/fields/OutputTarget.h"
#include "support/AmbRcSimulator.h"
#include "support/DecoderWaits.h"
#include "support/ExceptionCode.h"
#include "support/PracticeDisplay.h"
#include "support/TempHome.h"
#include "timing/practice/PracticeTimer.h"

namespace {

using Record = PracticeTimer::Record;

constexpr uint32_t cAnnsTransponder = 2100001;
constexpr uint32_t cBobsTransponder = 2100002;

// An archive file of Ann (member 1) and Bob (member 2) with their transponders, and none loaded.
std::string SaveClubArchive(const TempHome& home) {
    // The member numbers 1 and 2 given here are what the tests later expect from GetMemberNo and
    // FindMember.
    gArchive.New();
    gArchive.AddMember(ArchiveMember(1, "Ann Archer", 0, 255, 50, {}, 255, 255, cAnnsTransponder, 0), true);
    gArchive.AddMember(ArchiveMember(2, "Bob Baker", 0, 255, 50, {}, 255, 255, cBobsTransponder, 0), true);
    std::string path = home.File("club.kar");
    gArchive.SaveAs(path.c_str());
    // Closed again so that a test can first see the transponders unknown and then load the file at
    // a moment of its choosing.
    gArchive.Close(true);
    return path;
}

// Reads in binary so that line ends are compared as written. A file that cannot be opened gives an
// empty string, which then fails the caller's search.
std::string FileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Practice timed from an AMBrc decoder simulated on COM1, through a controller of its own, with a
// display that keeps what it is shown.
class PracticeLine {
public:
    explicit PracticeLine(TimingHardwareSetup waits = AnsweringDecoderWaits()) : controller(waits) {
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
    }
    ~PracticeLine() {
        // A test whose Start threw, or that stopped the timer itself, leaves the controller not
        // started, and then there is nothing to stop.
        if (controller.GetState() == TimingHardwareControllerState_Started) timer.Stop();
    }

    void Start() { timer.Start(PracticeTimer::PostPassingToDisplay); }
    // Sends a passing at seconds ("12.34") and waits until the display has been told of it.
    Record Pass(uint32_t transponder, const char* seconds) {
        // The count is taken before sending, so that waiting for one more means waiting for this
        // passing. This holds only while nothing else is sending: a passing still on its way would
        // be taken for this one.
        size_t before = display.WaitForPassings(0).size();
        decoder.SendPassing(transponder, seconds, 150, 0);
        auto passings = display.WaitForPassings(before + 1);
        EXPECT_EQ(passings.size(), before + 1) << "passing of " << transponder << " at " << seconds;
        // The display is given records it may not change; the cast makes the pointer comparable
        // with those of the ranking. Null is returned when the passing did not come in time,
        // besides the failure reported above.
        return passings.size() > before ? std::const_pointer_cast<DriverPracticeData>(passings.back()) : nullptr;
    }
    // The lock covers the sorting, since passings change the records on another thread. The result
    // holds pointers to the live records, not copies, so a later passing still shows through them.
    std::vector<Record> Ranking() {
        std::vector<Record> ranked;
        timer.Lock();
        timer.GetSortedResults(ranked);
        timer.Unlock();
        return ranked;
    }
    static std::vector<uint32_t> Transponders(const std::vector<Record>& records) {
        std::vector<uint32_t> transponders;
        for (const Record& record : records) transponders.push_back(record->GetTransponder());
        return transponders;
    }

    TempHome home;
    AmbRcSimulator decoder;
    PracticeDisplay display;
    // The controller is declared below and not yet constructed here, so the timer's constructor
    // may keep this address but not call through it.
    PracticeTimer timer{&controller};
    // Goes first: its end waits for a delivery still running into the timer and the display.
    TimingHardwareController controller;
};

// A test that loads an archive or opens a meeting leaves neither for the next: the member table of a
// timer started later is made from both.
class PracticeTimerTest : public testing::Test {
protected:
    // Told, so that the program's practice timer, once it follows the model, lets the members go too.
    void TearDown() override {
        // Runs after the test body's locals are destroyed, so a PracticeLine has already stopped
        // its timer when the models are emptied.
        gMeeting.Reset(false);
        gArchive.Reset(true);
    }
};
using PracticeTimerConcurrency = PracticeTimerTest;

}  // namespace

TEST_F(PracticeTimerTest, RanksByBestLapWithRecordsWithoutALapLatestFirst) {
    PracticeLine line;
    line.timer.SetMinLap(5);
    line.Start();
    // Both first passings come before the minimum lap: two records, no lap yet.
    line.Pass(cAnnsTransponder, "1.00");
    line.Pass(cBobsTransponder, "2.00");
    EXPECT_EQ(PracticeLine::Transponders(line.Ranking()), (std::vector<uint32_t>{cBobsTransponder, cAnnsTransponder}));

    line.Pass(cAnnsTransponder, "31.00");
    EXPECT_EQ(PracticeLine::Transponders(line.Ranking()), (std::vector<uint32_t>{cAnnsTransponder, cBobsTransponder}));
    line.Pass(cBobsTransponder, "27.00");
    line.Pass(cAnnsTransponder, "59.00");
    std::vector<Record> ranked = line.Ranking();
    EXPECT_EQ(PracticeLine::Transponders(ranked), (std::vector<uint32_t>{cBobsTransponder, cAnnsTransponder}));
    EXPECT_EQ(ranked[0]->GetBestLap(), 2500u);
    EXPECT_EQ(ranked[1]->GetBestLap(), 2800u);
    EXPECT_EQ(ranked[1]->GetLapCount(), 2);
}

// At 10.00 the first passing is already over the minimum lap and counts as a lap from the start,
// so 40.00 makes the second, of 3000. After Clear, the passing at 70.00 gives 7000 and not 3000:
// the new record knows nothing of the one at 40.00.
TEST_F(PracticeTimerTest, AfterClearANewRecordTimesItsFirstLapFromThePracticeStart) {
    PracticeLine line;
    line.timer.SetMinLap(5);
    line.Start();
    line.Pass(cAnnsTransponder, "10.00");
    Record shown = line.Pass(cAnnsTransponder, "40.00");
    line.timer.Clear();
    EXPECT_EQ(line.display.Clears(), 1);
    EXPECT_TRUE(line.Ranking().empty());
    // The display still holds the cleared record whole.
    EXPECT_EQ(shown->GetLapCount(), 2);
    EXPECT_EQ(shown->GetLastLap(), 3000u);

    Record fresh = line.Pass(cAnnsTransponder, "70.00");
    EXPECT_NE(fresh, shown);
    EXPECT_EQ(fresh->GetLapCount(), 1);
    EXPECT_EQ(fresh->GetLastLap(), 7000u);
    EXPECT_EQ(line.Ranking(), std::vector<Record>{fresh});
}

// The pointer is compared, not just the values: the passing after the restart must go to the very
// record made before the stop. Its lap count of 2 shows that the lap from before was kept.
TEST_F(PracticeTimerTest, RecordsOutliveStopAndStart) {
    PracticeLine line;
    line.timer.SetMinLap(5);
    line.Start();
    Record first = line.Pass(cAnnsTransponder, "10.00");
    line.timer.Stop();
    EXPECT_TRUE(line.controller.IsFree());
    line.Start();
    EXPECT_EQ(line.Pass(cAnnsTransponder, "40.00"), first);
    EXPECT_EQ(first->GetLapCount(), 2);
}

// A failed Start must not leave the controller reserved, or nothing else could use the decoder
// afterwards. Code 17 is expected when the decoder does not answer, whether from the first command
// or after one answer, and 16 when another client holds the hardware.
TEST_F(PracticeTimerTest, StartGivesTheDecoderBackWhenItCannotTime) {
    struct Case {
        const char* name;
        int decoderAnswers;  // -1: every command
        bool lapCounterHoldsIt;
        int code;
    };
    for (const Case& c : std::vector<Case>{{"decoder silent", 0, false, 17},
                                           {"decoder silent after initialising", 1, false, 17},
                                           {"hardware in use", -1, true, 16}}) {
        PracticeLine line(SilentDecoderWaits());
        if (c.decoderAnswers == 0) line.decoder.SetSilent(true);
        if (c.decoderAnswers > 0) line.decoder.FallSilentAfter(c.decoderAnswers);
        if (c.lapCounterHoldsIt) line.controller.Reserve(TimingHardwareControllerClient_LapCounter);
        EXPECT_EQ(ExceptionCodeOf([&] { line.Start(); }), c.code) << c.name;
        // The lap counter's own reservation is given up first, so that IsFree below tells of a
        // reservation left behind by Start alone.
        if (c.lapCounterHoldsIt) line.controller.Unreserve(TimingHardwareControllerClient_LapCounter);
        EXPECT_TRUE(line.controller.IsFree()) << c.name;
    }
}

TEST_F(PracticeTimerTest, LimitsOutOfRangeAreRefusedAndTheOldValueStays) {
    TempHome home;
    PracticeTimer timer;
    struct Case {
        const char* limit;
        int32_t seconds;
        bool stored;
    };
    // Each limit is tried on both sides of its ends: 1 to 60 s for the minimum lap, 30 to 65535
    // for the run gap and 30 to 86400 for the best run. The run gap therefore refuses 86400, which
    // the best run takes.
    const std::vector<Case> cases = {
        {"min lap", 0, false},      {"min lap", 1, true},          {"min lap", 60, true},
        {"min lap", 61, false},     {"run gap", 29, false},        {"run gap", 30, true},
        {"run gap", 65535, true},   {"run gap", 65536, false},     {"run gap", 86400, false},
        {"best run", 29, false},    {"best run", 30, true},        {"best run", 86400, true},
        {"best run", 86401, false},
    };
    for (const Case& c : cases) {
        std::string limit = c.limit;
        // A value no case sets, so that a refusal shows as the old value kept.
        timer.SetMinLap(7);
        timer.SetMinRunGap(300);
        timer.SetBestRun(300);
        auto set = [&] {
            if (limit == "min lap") timer.SetMinLap(c.seconds);
            if (limit == "run gap") timer.SetMinRunGap(c.seconds);
            if (limit == "best run") timer.SetBestRun(c.seconds);
        };
        // Gives the timer's value and the stored setting together, so that one comparison shows
        // that both changed or both stayed. The common signed 64-bit type lets limits of different
        // types be compared.
        auto held = [&] {
            if (limit == "min lap") return std::vector<int64_t>{timer.GetMinLap(), gSettings.GetPracticeMinLap()};
            if (limit == "run gap") return std::vector<int64_t>{timer.GetMinRunGap(), gSettings.GetPracticeMinRunGap()};
            return std::vector<int64_t>{timer.GetBestRun(), gSettings.GetPracticeBestRun()};
        };
        int64_t old = held()[0];
        // ExceptionCodeOf gives 0 when nothing is thrown. A minimum lap of 61 gives 44 and leaves
        // 7 in both places; 60 gives 0 and leaves 60 in both.
        EXPECT_EQ(ExceptionCodeOf(set), c.stored ? 0 : 44) << limit << " " << c.seconds;
        int64_t expected = c.stored ? c.seconds : old;
        EXPECT_EQ(held(), (std::vector<int64_t>{expected, expected})) << limit << " " << c.seconds;
    }
}

// Values written straight to the settings are taken over by the timer through LoadSettings, the
// reverse of the setters, which store into the settings.
TEST_F(PracticeTimerTest, LoadSettingsTakesTheThreeLimits) {
    PracticeTimer timer;
    gSettings.SetPracticeMinLap(9);
    gSettings.SetPracticeMinRunGap(45);
    gSettings.SetPracticeBestRun(600);
    timer.LoadSettings();
    EXPECT_EQ(timer.GetMinLap(), 9);
    EXPECT_EQ(timer.GetMinRunGap(), 45);
    EXPECT_EQ(timer.GetBestRun(), 600u);
}

// The same record is followed throughout: it starts as member 0, named after its transponder, and
// takes its member at a passing after the table is rebuilt. A record made before the archive was
// loaded thus need not be cleared to get its name.
TEST_F(PracticeTimerTest, ATransponderIsNamedOnceAMeetingOrArchiveThatKnowsItIsLoaded) {
    PracticeLine line;
    std::string archive = SaveClubArchive(line.home);
    line.timer.SetMinLap(5);
    line.Start();
    Record ann = line.Pass(cAnnsTransponder, "10.00");
    EXPECT_EQ(ann->GetMemberNo(), 0);
    EXPECT_EQ(ann->GetName(), "Tr: 2100001");

    gArchive.Load(archive.c_str(), true);
    line.timer.RefreshMemberTable();
    line.Pass(cAnnsTransponder, "40.00");
    EXPECT_EQ(ann->GetMemberNo(), 1);
    EXPECT_EQ(ann->GetName(), "Ann Archer");

    // A booked driver's meeting transponder names that driver before the archive's owner of it.
    gMeeting.New(true);
    // Driver 2 is booked with the transponder the archive gives to member 1, so the two sources
    // disagree and the result of 2 shows which one wins.
    gMeeting.AddDriver(Driver(2, false, 255, 255, 255, cAnnsTransponder));
    line.timer.RefreshMemberTable();
    line.Pass(cAnnsTransponder, "70.00");
    EXPECT_EQ(ann->GetMemberNo(), 2);
}

// No RefreshMemberTable is called here; the changes reach the timer through the models' notices.
// Bob's transponder goes from 0, no member, to 2 from the archive, to 1 once the meeting books it
// for driver 1, back to 2 with a new meeting, and to 0 when the archive closes.
TEST_F(PracticeTimerTest, FollowsTheModelsLoadsOnTheProgramsTimer) {
    TempHome home;
    std::string archive = SaveClubArchive(home);
    PracticeTimer::FollowModelChanges();
    EXPECT_EQ(gPracticeTimer.FindMember(cBobsTransponder), 0);
    gArchive.Load(archive.c_str(), true);
    EXPECT_EQ(gPracticeTimer.FindMember(cBobsTransponder), 2);
    gMeeting.New(true);
    gMeeting.AddDriver(Driver(1, false, 255, 255, 255, cBobsTransponder));
    // Adding a driver is followed by an explicit notice, whereas the loads, new meetings and
    // closing around it pass true and need none.
    gMeeting.NotifyListeners();
    EXPECT_EQ(gPracticeTimer.FindMember(cBobsTransponder), 1);
    gMeeting.New(true);
    EXPECT_EQ(gPracticeTimer.FindMember(cBobsTransponder), 2);
    gArchive.Close(true);
    EXPECT_EQ(gPracticeTimer.FindMember(cBobsTransponder), 0);
}

// Passings arrive on the port's reader thread while the user-interface thread (here the test's own)
// reloads the archive and rebuilds the member table, and reads the ranking as the screen does.
TEST_F(PracticeTimerConcurrency, PassingsWhileTheArchiveIsReloaded) {
    PracticeLine line;
    std::string archive = SaveClubArchive(line.home);
    line.timer.SetMinLap(1);
    line.Start();
    constexpr int cLaps = 150;
    std::atomic<bool> sent{false};
    std::thread decoder([&] {
        for (int lap = 1; lap <= cLaps; ++lap) {
            std::string seconds = std::to_string(lap * 2) + ".00";
            // Odd laps are Ann's and even ones Bob's, 75 each, at 2.00, 6.00 and so on for Ann and
            // 4.00, 8.00 and so on for Bob. Every gap is thus well over the minimum lap of 1 s.
            line.decoder.SendPassing(lap % 2 ? cAnnsTransponder : cBobsTransponder, seconds.c_str(), 150, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sent = true;
    });
    while (!sent) {
        gArchive.Load(archive.c_str(), true);
        line.timer.RefreshMemberTable();
        line.Ranking();
    }
    decoder.join();
    // The passings still on their way must arrive before Pass is used again, since it counts from
    // what the display has already been told.
    auto passings = line.display.WaitForPassings(cLaps);
    EXPECT_EQ(passings.size(), static_cast<size_t>(cLaps));
    // One more passing each, after the last rebuild of the table, so that the member numbers
    // checked below come from a table no longer changing.
    line.Pass(cAnnsTransponder, "400.00");
    line.Pass(cBobsTransponder, "400.00");
    std::vector<Record> ranked = line.Ranking();
    ASSERT_EQ(ranked.size(), 2u);
    for (const Record& record : ranked) {
        EXPECT_EQ(record->GetMemberNo(), record->GetTransponder() == cAnnsTransponder ? 1 : 2);
        // The first passing of each is over the minimum lap and counts, so 75 passings and the one
        // at 400.00 make 76 laps; a lost or doubled passing would show here.
        EXPECT_EQ(record->GetLapCount(), cLaps / 2 + 1);
    }
}

TEST_F(PracticeTimerTest, PrintsTheRankingAndADriversLaps) {
    PracticeLine line;
    std::string archive = SaveClubArchive(line.home);
    gArchive.Load(archive.c_str(), true);
    line.timer.SetMinLap(5);
    line.Start();
    for (auto [transponder, seconds] : std::vector<std::pair<uint32_t, const char*>>{
             {cAnnsTransponder, "12.00"}, {cBobsTransponder, "11.00"}, {cAnnsTransponder, "42.50"}})
        line.Pass(transponder, seconds);

    OutputTarget summary(OutputKind_Csv, line.home.File("practice.csv").c_str());
    EXPECT_TRUE(line.timer.PrintSummary(summary));
    std::string ranking = FileText(summary.fileName);
    // Bob's single lap of 11.00 beats Ann's best of 12.00, though she has run two. Her " 2 /
    // 42.50" is two laps and their sum, 12.00 and 30.50.
    EXPECT_NE(ranking.find("\"1\",\"Bob Baker\",\"\",\"1\",\" 1 / 11.00\",\"11.00\",\n"
                           "\"2\",\"Ann Archer\",\"\",\"2\",\" 2 / 42.50\",\"12.00\",\n"),
              std::string::npos)
        << ranking;

    OutputTarget laps(OutputKind_Csv, line.home.File("ann.csv").c_str());
    // Ann is second in the ranking, so the 1 that selects her is not her place there. The 3 below
    // fits no one and is refused with code 26.
    EXPECT_TRUE(line.timer.PrintDriver(laps, 1));
    std::string annsLaps = FileText(laps.fileName);
    EXPECT_NE(annsLaps.find("\"Lap\",\"Time\",\n\"1\",\"12.00\",\n\"2\",\"30.50\",\n"), std::string::npos) << annsLaps;
    EXPECT_EQ(ExceptionCodeOf([&] { line.timer.PrintDriver(laps, 3); }), 26);
}
