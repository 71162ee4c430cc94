#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/PrintJob.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/ExceptionCode.h"
#include "support/RaceMeeting.h"
#include "support/TempHome.h"
#include "support/TraceHome.h"
#include "timing/race/MeetingProgression.h"

namespace {

// Settings whose data directory, where the personal bests are kept, lies in the test's home.
class HomeSettings {
public:
    HomeSettings() : saved(gSettings) {
        gSettings = Settings();
        std::filesystem::create_directories(gSettings.GetDataDirectory());
    }
    ~HomeSettings() { gSettings = saved; }

private:
    Settings saved;
};

const auto* const traceHome = ::testing::AddGlobalTestEnvironment(new TraceHome);

RaceLayout Rounds(uint8_t qualifying, uint8_t finals) {
    RaceLayout layout;
    layout.races = 3;
    layout.cars = 2;
    layout.qualifyingRounds = qualifying;
    layout.finalRounds = finals;
    return layout;
}

// What the race timer does once a race's results are stored: the move saved with them, then the rest
// of the chain for the race that finished, told whether that save failed.
void CompleteRace() {
    const uint8_t race = gMeeting.GetCurrentRace();
    const uint8_t round = gMeeting.GetCurrentRound();
    bool saved = true;
    try {
        MeetingProgression::MoveOnAndSave();
    } catch (const VantrelException&) {
        saved = false;
    }
    MeetingProgression::RaceCompleted(race, round, saved);
}

std::string RaceAndRound() {
    return std::to_string(gMeeting.GetCurrentRace()) + "/" + std::to_string(gMeeting.GetCurrentRound());
}

// The print system, where the printer chosen was removed: it has none.
class NoPrinters : public PrintJobSource {
public:
    bool HasPrinter(const std::string&) override { return false; }
    int GetMaxCopies(const std::string&) override { return 1; }
    std::unique_ptr<PrintJob> Start(const std::string&, const std::string&, int) override { return nullptr; }
};

}  // namespace

TEST(MeetingProgression, MovesRaceByRaceAndRoundByRoundThenOffersTheFinalsSort) {
    RaceMeeting meeting(Rounds(3, 1));
    bool sortOffered = false;
    gMeeting.SetSortFinalsCallback([&] { sortOffered = true; });
    std::vector<std::string> places;
    for (int race = 0; race < 8; ++race) {
        CompleteRace();
        places.push_back(RaceAndRound());
    }
    EXPECT_EQ(places, (std::vector<std::string>{"1/0", "2/0", "0/1", "1/1", "2/1", "0/2", "1/2", "2/2"}));
    EXPECT_FALSE(gMeeting.IsModified());  // saved after each race
    try {
        CompleteRace();
        FAIL() << "no question";
    } catch (const VantrelQuestion& question) {
        EXPECT_EQ(question.GetType(), MessageCode_SortFinalsQuestion);
        EXPECT_EQ(RaceAndRound(), "0/3");
        DefaultMessagePresenter().QueueAnswers({cMessageYes});
        question.Show();
        EXPECT_TRUE(sortOffered);
        gMeeting.SetSortFinalsCallback({});
    }
    // Past the last round no further race can be loaded.
    EXPECT_NE(ExceptionCodeOf([] { gMeeting.CheckCurrentRaceAndRound(); }), 0);
}

TEST(MeetingProgression, TheLastPhaseStoresPersonalBestsThenOffersThePointsOrEndsTheMeeting) {
    struct Case {
        const char* name;
        bool championship;
        bool saveFails;
        uint16_t deleted;  // a member deleted from the archive since the booking, or 0
        int code;
        std::vector<std::string> stored;
        std::vector<std::string> shown;
    };
    for (const Case& c : std::vector<Case>{
             {"no championship", false, false, 0, MessageCode_MeetingOver, {"Driver 1", "Driver 2"}, {}},
             {"championship", true, false, 0, MessageCode_UpdatePointsQuestion, {"Driver 1", "Driver 2"}, {}},
             {"meeting cannot be saved", false, true, 0, MessageCode_MeetingOver, {"Driver 1", "Driver 2"}, {}},
             {"member deleted", false, false, 1, MessageCode_MeetingOver, {"Driver 2"},
              {"Personal bests of archive no. 1 passed over: no longer in the archive"}}}) {
        RaceMeeting meeting(Rounds(1, 0));
        HomeSettings settings;
        gPersonalBestManager.Clear();
        for (uint16_t member : {1, 2}) {
            gMeeting.GetDriver(member).GetRoundResult(0).SetLaps(12);
            gMeeting.GetDriver(member).GetRoundResult(0).SetTime(30100);
        }
        if (c.deleted != 0)
            gArchive.DeleteMember(c.deleted);
        if (c.championship)
            gChampionship.New();
        if (c.saveFails)
            gMeeting.SetFileName((meeting.home.Path() + "gone/Heats.kmt").c_str());
        gSettings.SetPrintHeatsCopies(0);
        gSettings.SetPrintOverallCopies(0);
        gMeeting.SetCurrentRace(2);
        std::vector<std::string> shown;
        StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
        const int dumpsBefore = DumpsWritten();
        EXPECT_EQ(ExceptionCodeOf(CompleteRace), c.code) << c.name;
        StatusMessageSink::SetCallback(nullptr);
        EXPECT_EQ(RaceAndRound(), "0/1") << c.name;
        EXPECT_EQ(gMeeting.IsModified(), c.saveFails) << c.name;
        CPersonalBestManager stored;
        if (std::filesystem::exists(gSettings.GetPersonalBestsFileName()))
            stored.Load(gSettings.GetPersonalBestsFileName().c_str());
        std::vector<std::string> names;
        for (const CPersonalBestResult& result : stored.GetResults())
            names.push_back(result.GetDriverName());
        EXPECT_EQ(names, c.stored) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(DumpsWritten(), dumpsBefore) << c.name;
        gChampionship.Reset(false);
    }
}

// The meeting's bests are stored at its end; Driver 1's member is then deleted, and the last heat,
// chosen again, runs with a better result for Driver 2.
TEST(MeetingProgression, TheLastHeatRunAgainKeepsTheStoredBestOfAMemberDeletedSince) {
    RaceMeeting meeting(Rounds(1, 0));
    HomeSettings settings;
    gPersonalBestManager.Clear();
    gSettings.SetPrintHeatsCopies(0);
    gSettings.SetPrintOverallCopies(0);
    for (uint16_t member : {1, 2}) {
        gMeeting.GetDriver(member).GetRoundResult(0).SetLaps(12);
        gMeeting.GetDriver(member).GetRoundResult(0).SetTime(30100);
    }
    gMeeting.SetCurrentRace(2);
    EXPECT_EQ(ExceptionCodeOf(CompleteRace), MessageCode_MeetingOver);
    gArchive.DeleteMember(1);
    gMeeting.GetDriver(2).GetRoundResult(0).SetLaps(13);
    gMeeting.SetCurrentRaceAndRound(2, 0);
    std::vector<std::string> shown;
    StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
    EXPECT_EQ(ExceptionCodeOf(CompleteRace), MessageCode_MeetingOver);
    StatusMessageSink::SetCallback(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Personal bests of archive no. 1 passed over: no longer in the archive"});
    CPersonalBestManager stored;
    stored.Load(gSettings.GetPersonalBestsFileName().c_str());
    std::vector<std::string> results;
    for (const CPersonalBestResult& result : stored.GetResults())
        results.push_back(std::string(result.GetDriverName()) + " " + std::to_string(result.GetLaps()));
    EXPECT_EQ(results, (std::vector<std::string>{"Driver 1 12", "Driver 2 13"}));
}

TEST(MeetingProgression, TheFinishedHeatGetsItsWebPageWhenAskedAndNoPrintoutWithoutCopies) {
    RaceMeeting meeting(Rounds(2, 0));
    HomeSettings settings;
    std::filesystem::create_directories(gSettings.GetWebOutputDirectory());
    gSettings.SetPrintHeatsCopies(0);
    gSettings.SetEnableAutoWebOutput(true);
    CompleteRace();
    EXPECT_TRUE(std::filesystem::exists(std::string(gSettings.GetWebOutputDirectory()) + "/Round_01_Heat_01.htm"));
    EXPECT_EQ(RaceAndRound(), "1/0");
}

// Told where the operator looks, before the heat's printout failure, and traced and dumped.
TEST(MeetingProgression, APersonalBestsFailureIsReportedAndTheMeetingStillEnds) {
    RaceMeeting meeting(Rounds(1, 0));
    HomeSettings settings;
    std::filesystem::remove_all(gSettings.GetDataDirectory());  // nowhere to save the store
    gSettings.SetPrinterName("");
    gSettings.SetPrintHeatsCopies(1);
    gMeeting.SetCurrentRace(2);
    std::vector<std::string> shown;
    StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
    const int dumpsBefore = DumpsWritten();
    EXPECT_EQ(ExceptionCodeOf(CompleteRace), MessageCode_MeetingOver);
    StatusMessageSink::SetCallback(nullptr);
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
    const std::string reason = "Could not save to '" + gSettings.GetPersonalBestsFileName() +
                               "'. File may be read-only or on a write-protected disk.";
    EXPECT_EQ(shown, std::vector<std::string>{"Personal bests not saved: " + reason +
                                              "; automatic printout failed: Could not print the listing."});
    const std::string trace = TraceHome::Text();
    EXPECT_NE(trace.find("Personal bests of the meeting not saved: " + reason), std::string::npos) << trace;
}

TEST(MeetingProgression, APrintoutThatCannotStartIsTracedAndShownOnceAndTheMeetingMovesOn) {
    struct Case {
        uint8_t race;
        const char* trace;
        const char* next;
    };
    // The last heat of a round prints the overall results too: still one message.
    for (const Case& c : std::vector<Case>{{0, "race 1, round 1", "1/0"}, {2, "race 3, round 1", "0/1"}}) {
        RaceMeeting meeting(Rounds(2, 0));
        HomeSettings settings;
        gSettings.SetPrinterName("");
        gSettings.SetPrintHeatsCopies(1);
        gSettings.SetPrintOverallCopies(1);
        gMeeting.SetCurrentRace(c.race);
        std::vector<std::string> shown;
        StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
        CompleteRace();
        StatusMessageSink::SetCallback(nullptr);
        EXPECT_EQ(shown, std::vector<std::string>{"Automatic printout failed: Could not print the listing."}) << c.trace;
        const std::string trace = TraceHome::Text();
        EXPECT_NE(trace.find(std::string("Automatic printout of ") + c.trace + " failed: Could not print the listing."),
                  std::string::npos)
            << trace;
        EXPECT_EQ(RaceAndRound(), c.next);
    }
}

TEST(MeetingProgression, APrinterNoLongerInstalledIsNamedAndTheHeatStillGetsItsWebPage) {
    RaceMeeting meeting(Rounds(2, 0));
    HomeSettings settings;
    std::filesystem::create_directories(gSettings.GetWebOutputDirectory());
    gSettings.SetEnableAutoWebOutput(true);
    gSettings.SetPrintHeatsCopies(1);
    gSettings.SetPrinterName("Track Laser");
    NoPrinters none;
    gResultsOutput.GetPrinter().SetJobSource(&none);
    std::vector<std::string> shown;
    StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
    CompleteRace();
    StatusMessageSink::SetCallback(nullptr);
    gResultsOutput.GetPrinter().SetJobSource(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Automatic printout failed: The printer \"Track Laser\" is not "
                                              "installed, so the listing could not be printed: choose another on the "
                                              "Settings screen's \"Printing\" tab."});
    EXPECT_TRUE(std::filesystem::exists(std::string(gSettings.GetWebOutputDirectory()) + "/Round_01_Heat_01.htm"));
    EXPECT_EQ(RaceAndRound(), "1/0");
}

// Round 3 of 3, one heat run (the first, or the second chosen to run first), then the operator's new
// order: the heats not yet run follow it, each once, those already run passed over where they stand,
// and the meeting ends after the last. Heats 0, 1, 2 hold members 1-2, 3-4, 5-6.
TEST(MeetingProgression, AReorderInARoundThatHasBegunRunsEachHeatOfTheRoundOnce) {
    struct Case {
        const char* what;
        uint8_t firstRun;
        std::vector<uint8_t> order;
        std::vector<int> ran;  // the first member of each heat, in the order they ran
    };
    const std::vector<Case> cases = {
        {"the first heat run, the last put second", 0, {2, 0, 1}, {1, 5, 3}},
        {"the second heat run first, the last put first", 1, {2, 1, 0}, {3, 5, 1}},
        {"the second heat run first, the order kept", 1, {0, 1, 2}, {3, 1, 5}},
    };
    for (const Case& c : cases) {
        RaceMeeting meeting(Rounds(3, 0));
        HomeSettings settings;
        gMeeting.SetCurrentRaceAndRound(c.firstRun, 2);
        std::vector<int> ran;
        // As the race timer stores a heat: a result for each of its drivers, then the move on.
        const auto runHeat = [&] {
            const uint8_t race = gMeeting.GetCurrentRace();
            ran.push_back(gMeeting.GetRaceMember(race, 0));
            std::vector<Driver*> drivers;
            gMeeting.GetRaceDrivers(drivers, race);
            for (Driver* driver : drivers)
                driver->GetRoundResult(gMeeting.GetCurrentMeetingRound()).SetLaps(8);
            CompleteRace();
        };
        runHeat();
        uint8_t order[Meeting::cMaxNoOfRaces];
        std::fill(std::begin(order), std::end(order), Meeting::cNone);
        std::copy(c.order.begin(), c.order.end(), order);
        gMeeting.ReorderRaces(order);
        ASSERT_NO_THROW(runHeat()) << c.what;
        EXPECT_EQ(gMeeting.GetCurrentRound(), 2) << c.what;
        EXPECT_EQ(ExceptionCodeOf(runHeat), MessageCode_MeetingOver) << c.what;
        EXPECT_EQ(ran, c.ran) << c.what;
    }
}
