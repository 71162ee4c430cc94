#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/seeding/DriverOrder.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/PrintJob.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/ExceptionCode.h"
#include "support/HomeSettings.h"
#include "support/RaceMeeting.h"
#include "support/TempHome.h"
#include "support/TraceHome.h"
#include "timing/race/MeetingProgression.h"

namespace {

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

// The races before `race` ran in the current round, as their ends mark them; `race` is next.
void RunBefore(uint8_t race) {
    for (uint8_t earlier = 0; earlier < race; ++earlier) {
        gMeeting.SetCurrentRace(earlier);
        gMeeting.SetCurrentRaceRun();
    }
    gMeeting.SetCurrentRace(race);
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
        RunBefore(2);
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
    RunBefore(2);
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

namespace {

// What a printout with no printer chosen says, whole in the status bar after "Automatic printout failed: ".
const std::string cNoPrinter = "No printer chosen (Settings screen, \"Printing\" tab).";

}  // namespace

// Told where the operator looks, after the heat's printout failure, and traced and dumped.
TEST(MeetingProgression, APersonalBestsFailureIsReportedAndTheMeetingStillEnds) {
    RaceMeeting meeting(Rounds(1, 0));
    HomeSettings settings;
    std::filesystem::remove_all(gSettings.GetDataDirectory());  // nowhere to save the store
    gSettings.SetPrinterName("");
    gSettings.SetPrintHeatsCopies(1);
    RunBefore(2);
    std::vector<std::string> shown;
    StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
    const int dumpsBefore = DumpsWritten();
    EXPECT_EQ(ExceptionCodeOf(CompleteRace), MessageCode_MeetingOver);
    StatusMessageSink::SetCallback(nullptr);
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
    const std::string reason = "Could not save to '" + gSettings.GetPersonalBestsFileName() +
                               "'. File may be read-only or on a write-protected disk.";
    EXPECT_EQ(shown, std::vector<std::string>{"Automatic printout failed: " + cNoPrinter +
                                              "; personal bests not saved: " + reason});
    const std::string trace = TraceHome::Text();
    EXPECT_NE(trace.find("Personal bests of the meeting not saved: " + reason), std::string::npos) << trace;
}

// No printer chosen: the printout says so and where one is chosen.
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
        RunBefore(c.race);
        std::vector<std::string> shown;
        StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
        CompleteRace();
        StatusMessageSink::SetCallback(nullptr);
        EXPECT_EQ(shown, std::vector<std::string>{"Automatic printout failed: " + cNoPrinter}) << c.trace;
        const std::string trace = TraceHome::Text();
        EXPECT_NE(trace.find(std::string("Automatic printout of ") + c.trace + " failed: " + cNoPrinter),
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
        {"the second heat run first, the order kept", 1, {0, 1, 2}, {3, 5, 1}},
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

namespace {

// A round's heats as the operator runs them, step by step; heats and rounds counted from 1:
//   "run"          the current heat runs, each car making laps, and its results are stored
//   "run no lap m ..."  the same, the cars of members m ... (else its first car) making no lap;
//   "run no car"   no car makes a lap
//   "run*"         heats run in turn until the end of a phase raises its box
//   "select h r"   the race select chooses heat h of round r (of the current round without r)
//   "move m h s"   member m moved into heat h, slot s, on the race table page (booked there when he
//                  was not)
//   "book m h s"   member m booked into heat h, slot s, as the Drivers screen's Book In does
//   "clear h s"    the cell of heat h, slot s cleared; "unbook m": member m unbooked
//   "reorder ..."  Reorder Races with the heats in the order given
//   "resort ability", "resort random"  the heats sorted again, two drivers a heat
//   "reload"       the meeting file saved and loaded again
//   "finals"       the finals begun, the heats as they stand
//   "qualifying n", "legs n"  the Meeting screen's qualifying or final rounds set to n, logged as
//                  "refused" when the meeting refuses them
//   "next", "gap"  the next heat's first member, the seconds before it
//   "type m n"     n laps typed in for member m in the round under way, as the results modify dialog
//                  stores them
//   "held m"       the laps of member m's result of the round; "start": what a start of the next heat
//                  says of its race ("ok" when it can start)
// Each heat run is logged as "round:member-member...", the end of a phase as "over" or "finals"; a
// round that a step ended without a heat as "ended r", then its phase's end, and a phase that a step
// ended with no round as "phase ended", then its end.
class HeatScript {
public:
    HeatScript() {
        gMeeting.SetReachedCallback([this](const Meeting::Reached& reached) {
            if (reached.round || reached.phaseEnded)
                log.push_back(reached.round ? "ended " + std::to_string(*reached.round + 1) : "phase ended");
            LogOutcome(ExceptionCodeOf([&reached] { MeetingProgression::ChangeReached(reached); }));
        });
    }
    ~HeatScript() { gMeeting.SetReachedCallback(nullptr); }
    HeatScript(const HeatScript&) = delete;
    HeatScript& operator=(const HeatScript&) = delete;

    std::vector<std::string> Play(const std::vector<std::string>& steps) {
        for (const std::string& step : steps)
            Do(step);
        return log;
    }

private:
    void Do(const std::string& step) {
        std::istringstream words(step);
        std::string verb;
        words >> verb;
        std::string word;
        std::vector<int> numbers;
        while (words >> word)
            if (std::isdigit(static_cast<unsigned char>(word[0])))
                numbers.push_back(std::stoi(word));
        if (verb == "run*") {
            while (Run(step, numbers) && log.size() < 60) {
            }
        } else if (verb == "run") {
            Run(step, numbers);
        } else if (verb == "select") {
            const uint8_t round = numbers.size() > 1 ? uint8_t(numbers[1] - 1) : gMeeting.GetCurrentRound();
            gMeeting.SetCurrentRaceAndRound(uint8_t(numbers[0] - 1), round);
        } else if (verb == "move") {
            CarPosition previous;
            gMeeting.MoveDriverToRace(uint8_t(numbers[1] - 1), uint8_t(numbers[2] - 1), uint16_t(numbers[0]), previous,
                                      false);
        } else if (verb == "book") {
            gMeeting.AddDriver(Driver(uint16_t(numbers[0]), false, uint8_t(numbers[1] - 1), uint8_t(numbers[2] - 1), 255, 0));
        } else if (verb == "clear") {
            gMeeting.ClearRaceSlot(uint8_t(numbers[0] - 1), uint8_t(numbers[1] - 1));
        } else if (verb == "unbook") {
            gMeeting.RemoveDriver(uint16_t(numbers[0]));
        } else if (verb == "resort") {
            RaceSortInfo& info = gMeeting.GetRaceSortInfo();
            info.SetRaceSize(0, 2);
            info.SetSortType(step == "resort random" ? uint8_t(DriverOrder_Random) : uint8_t(DriverOrder_Ability));
            info.SetSortMode(gMeeting.GetPhase());
            gMeeting.SortRaces();
        } else if (verb == "type") {
            RaceResult& typed = gMeeting.GetDriver(uint16_t(numbers[0])).GetRoundResult(gMeeting.GetCurrentMeetingRound());
            typed.SetLaps(uint16_t(numbers[1]));
        } else if (verb == "held") {
            const uint16_t laps = gMeeting.GetDriver(uint16_t(numbers[0])).GetRoundResult(gMeeting.GetCurrentMeetingRound()).GetLaps();
            log.push_back("held:" + std::to_string(numbers[0]) + "=" + std::to_string(laps));
        } else if (verb == "start") {
            log.push_back("start:" + StartText());
        } else if (verb == "reorder") {
            uint8_t order[Meeting::cMaxNoOfRaces];
            std::fill(std::begin(order), std::end(order), Meeting::cNone);
            for (size_t j = 0; j < numbers.size(); ++j)
                order[j] = uint8_t(numbers[j] - 1);
            gMeeting.ReorderRaces(order);
        } else if (verb == "reload") {
            const std::string file = gMeeting.GetFileName();
            MeetingFile::Save(gMeeting);
            MeetingFile::Load(gMeeting, file.c_str(), 0);
        } else if (verb == "finals") {
            gMeeting.StartFinals();
        } else if (verb == "qualifying" || verb == "legs") {
            const auto set = verb == "legs" ? &Meeting::SetFinalRounds : &Meeting::SetQualifyingRounds;
            if (ExceptionCodeOf([&] { (gMeeting.*set)(uint8_t(numbers[0])); }) != 0)
                log.push_back("refused");
        } else if (verb == "next") {
            log.push_back("next:" + std::to_string(gMeeting.GetRaceMember(gMeeting.GetCurrentRace(), 0)));
        } else if (verb == "gap") {
            log.push_back("gap:" + std::to_string(gMeeting.GetCurrentRaceGap()));
        } else {
            ADD_FAILURE() << "no such step: " << step;
        }
    }

    // As the race timer stores a heat: each car's result through the same store, then the move on.
    // False once a phase's end raised its box.
    bool Run(const std::string& step, const std::vector<int>& lapless) {
        const uint8_t race = gMeeting.GetCurrentRace();
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        std::string ran = std::to_string(gMeeting.GetCurrentRound() + 1) + ":";
        for (size_t car = 0; car < drivers.size(); ++car) {
            const uint16_t member = drivers[car]->GetMemberNumber();
            ran += (car == 0 ? "" : "-") + std::to_string(member);
            const bool named = std::find(lapless.begin(), lapless.end(), member) != lapless.end();
            RaceResult made;
            if (step != "run no car" && !(step.starts_with("run no lap") && (lapless.empty() ? car == 0 : named)))
                made.SetLaps(uint16_t(8 + car));
            gMeeting.StoreRaceResult(member, RaceMeeting::TransponderOf(member), race, made);
        }
        log.push_back(ran);
        return LogOutcome(ExceptionCodeOf(CompleteRace));
    }

    // True while the phase goes on.
    bool LogOutcome(int code) {
        switch (code) {
        case 0:
            return true;
        case MessageCode_MeetingOver:
            log.push_back("over");
            return false;
        case MessageCode_SortFinalsQuestion:
            log.push_back("finals");
            return false;
        case MessageCode_UpdatePointsQuestion:
            log.push_back("points");
            return false;
        default:
            log.push_back("error");
            return false;
        }
    }

    static std::string StartText() {
        try {
            gMeeting.CheckCurrentRaceAndRound();
            gMeeting.CheckCurrentRaceTimes();
            return "ok";
        } catch (const VantrelException& e) {
            return e.GetOneLineText();
        }
    }

    std::vector<std::string> log;
};

// No heat, final, standings or start order printed.
void NoPrintouts() {
    gSettings.SetPrintHeatsCopies(0);
    gSettings.SetPrintFinalsCopies(0);
    gSettings.SetPrintOverallCopies(0);
    gSettings.SetPrintStartOrderCopies(0);
}

RaceLayout FourHeats(uint8_t qualifying, uint8_t finals = 0) {
    RaceLayout layout = Rounds(qualifying, finals);
    layout.races = 4;
    return layout;
}

}  // namespace

// Heats 1 to 4 hold members 1-2, 3-4, 5-6 and 7-8. Whatever the operator does between heats, the end
// of a heat runs next the next heat of the round not yet run, else the first one before it; the round
// ends once every heat of it has run, and the next begins with its first heat not yet run.
TEST(MeetingProgression, EachHeatOfARoundRunsOnceWhateverTheOperatorDidBetweenHeats) {
    struct Case {
        const char* what;
        uint8_t rounds;
        std::vector<std::string> steps;
        std::vector<std::string> log;
        uint8_t finals = 0;
    };
    const std::vector<Case> cases = {
        {"a driver of the heat run moved into a later heat", 1, {"run", "move 1 3 3", "run*"},
         {"1:1-2", "1:3-4", "1:5-6-1", "1:7-8", "over"}},
        {"the same with a reload before the next heat", 1, {"run", "move 1 3 3", "reload", "run*"},
         {"1:1-2", "1:3-4", "1:5-6-1", "1:7-8", "over"}},
        {"a heat run again by the race select", 1, {"run", "run", "run", "select 2", "run", "next"},
         {"1:1-2", "1:3-4", "1:5-6", "1:3-4", "next:7"}},
        {"a heat chosen ahead, then the one skipped put below it", 1,
         {"run", "select 3", "run", "reorder 1 4 3 2", "run*"}, {"1:1-2", "1:5-6", "1:7-8", "1:3-4", "over"}},
        {"the round's last heat chosen first", 2, {"select 4", "run", "next", "run", "run", "run", "next"},
         {"1:7-8", "next:1", "1:1-2", "1:3-4", "1:5-6", "next:1"}},
        {"the meeting's last heat chosen first", 2, {"select 4 2", "run*"},
         {"2:7-8", "2:1-2", "2:3-4", "2:5-6", "over"}},
        {"a heat run with a car that made no lap, then moved last", 1, {"run no lap", "reorder 2 3 4 1", "run*"},
         {"1:1-2", "1:3-4", "1:5-6", "1:7-8", "over"}},
        {"a heat run with no car making a lap, then moved last", 1, {"run no car", "reorder 2 3 4 1", "run*"},
         {"1:1-2", "1:3-4", "1:5-6", "1:7-8", "over"}},
        {"an unchanged order after the first heat was chosen again", 1, {"run", "select 1", "reorder 1 2 3 4", "next"},
         {"1:1-2", "next:1"}},
        {"an unchanged order after a later heat was chosen", 1, {"run", "select 3", "reorder 1 2 3 4", "next"},
         {"1:1-2", "next:5"}},
        {"heats of two rounds chosen in turn", 2,
         {"select 3 1", "run", "run", "select 1 2", "run", "select 1 1", "run", "run", "run*"},
         {"1:5-6", "1:7-8", "2:1-2", "1:1-2", "1:3-4", "2:3-4", "2:5-6", "2:7-8", "over"}},
        {"the inter-round gap goes before a round's first heat run, whichever it is", 2,
         {"select 4", "run", "gap", "run", "run", "run", "gap", "select 2 2", "gap", "run", "select 1 2", "gap"},
         {"1:7-8", "gap:120", "1:1-2", "1:3-4", "1:5-6", "gap:300", "gap:300", "2:3-4", "gap:120"}},
        {"a heat run again with no car making a lap keeps its drivers' results", 1,
         {"run", "select 1", "run no car", "held 1", "held 2"}, {"1:1-2", "1:1-2", "held:1=8", "held:2=9"}},
        {"a driver moved into a later heat keeps his result when his car makes none there", 1,
         {"run", "move 1 3 3", "run", "run no lap 1", "held 1", "held 5"},
         {"1:1-2", "1:3-4", "1:5-6-1", "held:1=8", "held:5=8"}},
        {"the round's last heat run first with no car making a lap, then a reload", 1,
         {"select 4", "run no car", "reload", "run*"}, {"1:7-8", "1:1-2", "1:3-4", "1:5-6", "over"}},
        {"a heat emptied by moves after it ran", 1, {"run", "move 1 3 3", "move 2 3 4", "run*"},
         {"1:1-2", "1:3-4", "1:5-6-1-2", "1:7-8", "over"}},
        {"a heat emptied in the middle of the table", 1, {"move 3 4 3", "move 4 4 4", "run*"},
         {"1:1-2", "1:5-6", "1:7-8-3-4", "over"}},
        {"the next heat emptied gives way to the next heat to run", 1,
         {"run", "move 3 4 3", "clear 2 2", "next", "run*"}, {"1:1-2", "next:5", "1:5-6", "1:7-8-3", "over"}},
        {"the last heat to run emptied into a heat run ends the round", 2,
         {"run", "run", "run", "move 7 1 3", "move 8 1 4", "run"}, {"1:1-2", "1:3-4", "1:5-6", "ended 1", "2:1-2-7-8"}},
        {"a heat emptied by unbookings takes late entries that race in its turn", 1,
         {"run", "unbook 1", "unbook 2", "book 9 1 1", "book 10 1 2", "run*"},
         {"1:1-2", "1:3-4", "1:5-6", "1:7-8", "1:9-10", "over"}},
        {"every heat emptied by unbookings", 1, {"run", "unbook 1", "unbook 2", "unbook 3", "unbook 4", "unbook 5",
                                                  "unbook 6", "unbook 7", "unbook 8", "book 9 1 1", "run*"},
         {"1:1-2", "1:9", "over"}},
        {"the start of an empty heat the race select chose", 1, {"move 3 4 3", "move 4 4 4", "select 2", "start"},
         {"start:Race 2 has no drivers."}},
        {"a heat the race select chose to run again, then emptied, gives way", 1,
         {"run", "select 1", "clear 1 1", "clear 1 2", "next"}, {"1:1-2", "next:3"}},
        {"the finals leg by leg", 1,
         {"run*", "finals", "select 2", "run", "run", "run", "next"},
         {"1:1-2", "1:3-4", "1:5-6", "1:7-8", "finals", "1:3-4", "1:5-6", "1:7-8", "next:1"}, 2},
    };
    for (const Case& c : cases) {
        RaceMeeting meeting(FourHeats(c.rounds, c.finals));
        HomeSettings settings;
        gSettings.SetPrintHeatsCopies(0);
        gSettings.SetPrintOverallCopies(0);
        gMeeting.SetInterRoundGap(5);
        EXPECT_EQ(HeatScript().Play(c.steps), c.log) << c.what;
    }
}

namespace {

// A script that ends a round or a phase without a heat, with what it logs and the results then held
// in the personal-best store.
struct EndWithoutAHeat {
    const char* what;
    uint8_t rounds;
    uint8_t finals;
    bool championship;
    std::vector<std::string> steps;
    std::vector<std::string> log;
    size_t bests;
};

void ExpectEachEndTold(const std::vector<EndWithoutAHeat>& cases) {
    for (const EndWithoutAHeat& c : cases) {
        RaceMeeting meeting(FourHeats(c.rounds, c.finals));
        HomeSettings settings;
        NoPrintouts();
        gPersonalBestManager.Clear();
        if (c.championship)
            gChampionship.New();
        EXPECT_EQ(HeatScript().Play(c.steps), c.log) << c.what;
        CPersonalBestManager stored;
        if (std::filesystem::exists(gSettings.GetPersonalBestsFileName()))
            stored.Load(gSettings.GetPersonalBestsFileName().c_str());
        EXPECT_EQ(stored.GetResults().size(), c.bests) << c.what;
        gChampionship.Reset(false);
    }
}

// Heats 1 to 4 hold members 1-2, 3-4, 5-6 and 7-8; each heat logged as run in the given round.
std::vector<std::string> HeatsRun(int round, std::vector<std::string> more = {}) {
    std::vector<std::string> log;
    for (const char* heat : {"1-2", "3-4", "5-6", "7-8"})
        log.push_back(std::to_string(round) + ":" + heat);
    log.insert(log.end(), more.begin(), more.end());
    return log;
}

}  // namespace

// The last heat still to run of a round emptied into heats that ran or out of the meeting (moves,
// cleared places, unbookings), or heats sorted again with nobody left to race in the round: the round
// ends as after its last heat, told once, with its phase's end; at the meeting's end the bests are
// stored first. A phase's end so told is final: a driver booked into the emptied heat and unbooked
// again tells nothing more. Heats 1 to 4 hold members 1-2, 3-4, 5-6 and 7-8.
TEST(MeetingProgression, ARoundEndedWithoutItsLastHeatEndsAsAfterItToldOnce) {
    const std::vector<std::string> threeHeats = {"1:1-2", "1:3-4", "1:5-6"};
    const auto then = [&](std::vector<std::string> more) {
        more.insert(more.begin(), threeHeats.begin(), threeHeats.end());
        return more;
    };
    ExpectEachEndTold({
        {"the meeting's last heat unbooked", 1, 0, false,
         {"run", "run", "run", "unbook 7", "unbook 8", "book 9 4 1", "unbook 9"}, then({"ended 1", "over"}), 6},
        {"the meeting's last heat moved into heats that ran, a championship loaded", 1, 0, true,
         {"run", "run", "run", "move 7 1 3", "move 8 2 3"}, then({"ended 1", "points"}), 6},
        {"the last qualifying heat's places cleared", 1, 1, false, {"run", "run", "run", "clear 4 1", "clear 4 2"},
         then({"ended 1", "finals"}), 0},
        {"a middle round's last heat unbooked", 2, 0, false, {"run", "run", "run", "unbook 7", "unbook 8", "run*"},
         then({"ended 1", "2:1-2", "2:3-4", "2:5-6", "over"}), 6},
        {"the heats sorted again with nobody left to race", 1, 0, false,
         {"run", "run", "run", "select 1", "unbook 7", "unbook 8", "resort ability"}, then({"ended 1", "over"}), 6},
        {"the last leg's last final unbooked", 1, 2, false,
         {"run*", "finals", "run", "run", "run", "run", "run", "run", "run", "unbook 7", "unbook 8"},
         {"1:1-2", "1:3-4", "1:5-6", "1:7-8", "finals", "1:1-2", "1:3-4", "1:5-6", "1:7-8", "2:1-2", "2:3-4", "2:5-6",
          "ended 2", "over"},
         6},
    });
}

// The rounds cut to the round now next, none of its heats run, or the final rounds set to none once
// qualifying is over: the phase ends as at its last heat, told once with no round's output (the round
// before made its standings when it ended), and neither the same number again, a reload, a re-sort nor an
// unbooking tells it again. Cut to none before any heat, or to a round still ahead, they tell nothing; raised again, the
// phase goes on from the round now next. Legs are refused below a leg in which a final has run.
TEST(MeetingProgression, RoundsCutToTheRoundNowNextEndThePhaseToldOnce) {
    const std::vector<std::string> fourHeats = {"run", "run", "run", "run"};
    const auto after = [&](std::vector<std::string> before, std::vector<std::string> steps) {
        before.insert(before.end(), steps.begin(), steps.end());
        return before;
    };
    ExpectEachEndTold({
        {"three rounds cut to one, finals to sort", 3, 1, false,
         after(fourHeats, {"qualifying 1", "qualifying 1", "resort ability", "reload", "qualifying 1", "unbook 1"}),
         HeatsRun(1, {"phase ended", "finals"}), 0},
        {"round 3 not begun cut to two, no finals, a championship loaded", 3, 0, true,
         after(fourHeats, after(fourHeats, {"qualifying 2"})),
         after(HeatsRun(1), HeatsRun(2, {"phase ended", "points"})), 8},
        {"two rounds cut to one, no finals", 2, 0, false, after(fourHeats, {"qualifying 1", "reload"}),
         HeatsRun(1, {"phase ended", "over"}), 8},
        {"cut to none before any heat ran", 2, 1, false, {"qualifying 0", "start"},
         {"start:There are only 0 rounds."}, 0},
        {"cut to a round still ahead", 3, 0, false, after(fourHeats, {"qualifying 2", "run*"}),
         after(HeatsRun(1), HeatsRun(2, {"over"})), 8},
        {"raised again after the end", 2, 1, false, after(fourHeats, {"qualifying 1", "qualifying 2", "next", "run*"}),
         after(HeatsRun(1, {"phase ended", "finals", "next:1"}), HeatsRun(2, {"finals"})), 0},
        {"legs cut to the leg now next", 1, 3, false, {"run*", "finals", "run", "run", "run", "run", "legs 1", "reload"},
         after(HeatsRun(1, {"finals"}), HeatsRun(1, {"phase ended", "over"})), 8},
        {"legs set to none once qualifying is over, then raised again", 1, 2, false, {"run*", "legs 0", "legs 2"},
         HeatsRun(1, {"finals", "phase ended", "over"}), 8},
        {"legs cut below a leg begun", 1, 3, false, {"run*", "finals", "run", "legs 0", "legs 1", "run*"},
         after(HeatsRun(1, {"finals"}), {"1:1-2", "refused", "1:3-4", "1:5-6", "1:7-8", "over"}), 8},
    });
}

// No heat ended, so no heat's page: the round's standings and the next round's start order; the last of
// several legs made each final's overall result at the final's own end, and the emptied final has none.
TEST(MeetingProgression, ARoundEndedWithoutItsLastHeatMakesTheRoundsPages) {
    struct Case {
        const char* what;
        uint8_t rounds;
        uint8_t finals;
        std::vector<std::string> before;
        std::set<std::string> pages;
    };
    const std::vector<Case> cases = {
        {"a middle round", 2, 0, {"run", "run", "run"},
         {"Overall_Qualifying_Round_01.htm", "Start_Order_Round_02.htm"}},
        {"the last qualifying round", 1, 1, {"run", "run", "run"}, {"Overall_Qualifying_Round_01.htm"}},
        {"a middle leg", 1, 2, {"run*", "finals", "run", "run", "run"}, {}},
        {"the last leg", 1, 2, {"run*", "finals", "run", "run", "run", "run", "run", "run", "run"}, {}},
    };
    for (const Case& c : cases) {
        RaceMeeting meeting(FourHeats(c.rounds, c.finals));
        HomeSettings settings;
        const std::string web = gSettings.GetWebOutputDirectory();
        NoPrintouts();
        gSettings.SetEnableAutoWebOutput(true);
        std::filesystem::create_directories(web);
        HeatScript script;
        script.Play(c.before);
        std::filesystem::remove_all(web);
        std::filesystem::create_directories(web);
        script.Play({"unbook 7", "unbook 8"});
        std::set<std::string> pages;
        for (const auto& page : std::filesystem::directory_iterator(web))
            pages.insert(page.path().filename().string());
        EXPECT_EQ(pages, c.pages) << c.what;
    }
}

namespace {

// The steps played in turn, each with the finals' overall pages it wrote, as "step: 01 02"; a step that
// wrote none is left out.
std::vector<std::string> OverallPagesByStep(const std::vector<std::string>& steps) {
    const std::string web = gSettings.GetWebOutputDirectory();
    HeatScript script;
    std::vector<std::string> written;
    for (const std::string& step : steps) {
        std::filesystem::remove_all(web);
        std::filesystem::create_directories(web);
        script.Play({step});
        std::set<std::string> finals;
        for (const auto& page : std::filesystem::directory_iterator(web))
            if (const std::string name = page.path().filename().string(); name.starts_with("Overall_Final_"))
                finals.insert(name.substr(14, 2));
        std::string pages;
        for (const std::string& final : finals)
            pages += " " + final;
        if (!pages.empty())
            written.push_back(step + ":" + pages);
    }
    return written;
}

}  // namespace

// Four finals of two, each final's overall result over its legs made once the last leg in force has run
// it, whatever ran it or made its leg the last: its own end, the final rounds cut to the leg under way
// (the finals run so far at once) or to the leg now next (every final of it), a reload between the cut
// and the leg's end, the next final's end after a final's results were typed in; each made once, none
// again when the leg's last final is unbooked, the number is typed again, or the legs are raised and cut
// to it again. Raised again, a leg no longer the last makes none.
TEST(MeetingProgression, EachFinalsOverallResultIsMadeOnceItsLastLegInForceHasRunIt) {
    struct Case {
        const char* what;
        uint8_t legs;
        std::vector<std::string> steps;  // after qualifying and the finals' first leg
        std::vector<std::string> written;
    };
    const std::vector<std::string> leg = {"run", "run", "run", "run"};
    const auto then = [](std::vector<std::string> steps, const std::vector<std::string>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const std::vector<Case> cases = {
        {"the last leg run", 2, leg, {"run: 01", "run: 02", "run: 03", "run: 04"}},
        {"cut to the leg under way after two finals ran", 4, {"run", "run", "legs 2", "legs 2", "run", "run"},
         {"legs 2: 01 02", "run: 03", "run: 04"}},
        {"cut to the leg under way, then a reload", 4, {"run", "run", "legs 2", "reload", "run", "reload", "run"},
         {"legs 2: 01 02", "run: 03", "run: 04"}},
        {"cut to the leg now next", 3, then(leg, {"legs 2", "reload", "legs 2"}), {"legs 2: 01 02 03 04"}},
        {"the last leg's last final unbooked", 2, {"run", "run", "run", "unbook 7", "unbook 8", "book 9 4 1"},
         {"run: 01", "run: 02", "run: 03"}},
        {"cut to the leg under way, then raised again", 4, then({"run", "run", "legs 2", "legs 3", "run", "run"}, leg),
         {"legs 2: 01 02", "run: 01", "run: 02", "run: 03", "run: 04"}},
        {"cut to the leg under way, raised and cut again", 4, {"run", "run", "legs 2", "legs 3", "legs 2", "run", "run"},
         {"legs 2: 01 02", "run: 03", "run: 04"}},
        {"cut to the leg now next, raised and cut again", 3, then(leg, {"legs 2", "legs 3", "legs 2"}),
         {"legs 2: 01 02 03 04"}},
        {"the last final's results typed in", 2, {"type 7 5", "type 8 6", "run", "run", "run"},
         {"run: 01 04", "run: 02", "run: 03"}},
    };
    for (const Case& c : cases) {
        RaceMeeting meeting(FourHeats(1, c.legs));
        HomeSettings settings;
        NoPrintouts();
        gSettings.SetEnableAutoWebOutput(true);
        const std::vector<std::string> steps = then(then({"run*", "finals"}, leg), c.steps);
        EXPECT_EQ(OverallPagesByStep(steps), c.written) << c.what;
        EXPECT_TRUE(gMeeting.IsPhaseOver()) << c.what;
    }
}

// Heats 1 and 2 (or 1 to 3) run, one car of each making no lap, two late entries booked, and the heats
// sorted again in mid-round (on ability, or at random): every driver who has not raced in the round
// then races once, the first heat to run holds one, a new heat of drivers who have all raced (with a
// result or a car that made no lap) never runs, and the round ends after the last heat to run.
TEST(MeetingProgression, AReSortInMidRoundRunsEveryDriverStillToRaceOnce) {
    for (uint8_t sortType : {uint8_t(DriverOrder_Ability), uint8_t(DriverOrder_Random)})
        for (const std::vector<std::string>& runFirst : std::vector<std::vector<std::string>>{
                 {"run no lap", "run no lap"}, {"run", "run no lap", "run no lap"}}) {
            const std::string what = std::to_string(sortType) + " after " + std::to_string(runFirst.size()) + " heats";
            RaceMeeting meeting(FourHeats(1));
            HomeSettings settings;
            gSettings.SetPrintHeatsCopies(0);
            gSettings.SetPrintOverallCopies(0);
            HeatScript script;
            script.Play(runFirst);
            for (uint16_t late : {9, 10})
                gMeeting.AddDriver(Driver(late, false, Meeting::cNone, Meeting::cNone, 255, 0));
            std::set<uint16_t> toRace;
            for (uint16_t member = uint16_t(2 * runFirst.size() + 1); member <= 10; ++member)
                toRace.insert(member);
            script.Play({sortType == DriverOrder_Random ? "resort random" : "resort ability"});
            EXPECT_FALSE(gMeeting.HasRaceRunInRound(gMeeting.GetCurrentRace())) << what;

            const size_t before = script.Play({}).size();
            std::vector<std::string> log = script.Play({"run*"});
            ASSERT_EQ(log.back(), "over") << what;
            std::multiset<uint16_t> raced;
            for (size_t heat = before; heat + 1 < log.size(); ++heat) {
                std::istringstream members(log[heat].substr(2));
                bool anyToRace = false;
                for (std::string member; std::getline(members, member, '-');) {
                    raced.insert(uint16_t(std::stoi(member)));
                    anyToRace = anyToRace || toRace.count(uint16_t(std::stoi(member))) != 0;
                }
                EXPECT_TRUE(anyToRace) << what << ": " << log[heat];
            }
            for (uint16_t member : toRace)
                EXPECT_EQ(raced.count(member), 1u) << what << " member " << member;
        }
}

// The round's standings and the next start order come with the heat that ends the round, not with
// the heat that stands last in the table, here chosen to run first.
TEST(MeetingProgression, ARoundsStandingsComeWithTheLastHeatOfItToRun) {
    RaceMeeting meeting(FourHeats(2));
    HomeSettings settings;
    const std::string web = gSettings.GetWebOutputDirectory();
    std::filesystem::create_directories(web);
    gSettings.SetPrintHeatsCopies(0);
    gSettings.SetPrintOverallCopies(0);
    gSettings.SetEnableAutoWebOutput(true);
    HeatScript script;
    for (const char* step : {"select 4", "run", "run", "run"}) {
        script.Play({step});
        EXPECT_FALSE(std::filesystem::exists(web + "/Overall_Qualifying_Round_01.htm")) << step;
    }
    script.Play({"run"});
    EXPECT_TRUE(std::filesystem::exists(web + "/Overall_Qualifying_Round_01.htm"));
    EXPECT_TRUE(std::filesystem::exists(web + "/Start_Order_Round_02.htm"));
}

// The finals sorted again in a leg under way, after its first final ran with a car that made no lap:
// that final is not run again in the leg, and each leg runs each of its four finals once.
TEST(MeetingProgression, AFinalsReSortInALegUnderWayRunsNoFinalOfTheLegAgain) {
    RaceMeeting meeting(FourHeats(1, 2));
    HomeSettings settings;
    gSettings.SetPrintHeatsCopies(0);
    gSettings.SetPrintFinalsCopies(0);
    gSettings.SetPrintOverallCopies(0);
    const std::vector<std::string> log =
        HeatScript().Play({"run*", "finals", "resort ability", "run no lap", "resort ability", "run*"});
    const auto finals = std::find(log.begin(), log.end(), "finals");
    ASSERT_NE(finals, log.end());
    ASSERT_EQ(log.back(), "over");
    std::vector<std::string> legOne, legTwo;
    for (auto heat = finals + 1; heat + 1 != log.end(); ++heat)
        (heat->starts_with("1:") ? legOne : legTwo).push_back(*heat);
    EXPECT_EQ(legOne.size(), 4u);
    EXPECT_EQ(std::set<std::string>(legOne.begin(), legOne.end()).size(), 4u);
    EXPECT_EQ(legTwo.size(), 4u);
}
