/*
 * Fills the global archive, meeting, championship, personal bests and settings with one invented
 * club meeting, then makes its reports on paper, as HTML and as CSV and checks their texts. SetUp
 * works in one direction: members, then bookings and laps, then the championship and personal
 * bests drawn from those results. Reports() wraps each report in a function taking the target, and
 * MakeInItsPhase starts the finals before those that are not of the heats. No test takes the
 * meeting back to its heats, so their reports must stay first in the list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/DriverPracticeData.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "output/reports/MeetingReports.h"
#include "output/reports/ModelPrintHooks.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/helpers/Windows1252.h"
#include "runtime/system/Clock.h"
#include "support/PaperChecks.h"
#include "support/PdfOutput.h"
#include "support/SmallMeeting.h"
#include "support/TempHome.h"

namespace {

// Indexed by class number, so the expected caption "Club Track - Truck" belongs to class 2.
const char* const cClasses[] = {"Touring", "Buggy", "Truck"};

// One report to make: name is the stem of its output files, and make runs it on the given target
// and returns whether it succeeded.
struct Report {
    const char* name;
    const char* expectedText;  // a text every medium shows
    std::function<bool(const OutputTarget&)> make;
    bool ofHeats = false;  // made heat by heat of the qualifying rounds: only before the finals are sorted
};

// The meeting goes on to its finals before the first report that is not of the heats.
void MakeInItsPhase(const Report& report, const OutputTarget& target) {
    // Runs again for each later report and medium, so StartFinals has to bear being called on a
    // meeting already in its finals.
    if (!report.ofHeats)
        gMeeting.StartFinals();
    // A failed ASSERT returns only from this function; the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(report.make(target)) << report.name;
}

// Three classes of ten drivers, one heat each, three qualifying rounds and two final legs, all
// with results, the finals standing where the heats stood once the reports of the heats are made;
// a championship scored from it, personal bests added and a practice record.
class FullMeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both clocks stand still, so a time printed in a report does not vary from run to run.
        // The local date is the same day as the meeting's below.
        SetTimeMsSource([] { return 7000; });
        SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 15, 7, 0, 0}; });
        gSettings.SetRegion(0);
        gCrystalDatabase.SelectRegion(0);
        gSettings.SetWebOutputDirectory(home.File("web").c_str());
        gSettings.SetQualGraphType(1);
        gSettings.SetFinalsGraphType(255);
        gArchive.New();
        for (uint8_t c = 0; c < 3; c++)
            gArchive.GetClass(c).Set(cClasses[c]);
        // Integer division puts members 1 to 10 in class 0, 11 to 20 in class 1 and 21 to 30 in
        // class 2. The texts expected in Reports() rely on this, such as Driver 25 for final 2 and
        // Driver 12 for final 1.
        for (uint16_t m = 1; m <= 30; m++)
            gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m)).c_str(), static_cast<uint8_t>((m - 1) / 10),
                                             0, 50, {static_cast<uint8_t>(m)}, 0, 0, 2100000 + m, 200 + m),
                               true);
        gMeeting.New(true);
        gMeeting.SetDate("18/12/2026");
        gMeeting.SetDescription("Club Championship Round 5");
        gMeeting.SetQualifyingRounds(3);
        gMeeting.SetFinalRounds(2);
        // The booking repeats the class given in the archive; (m - 1) % 10 runs from 0 to 9 within
        // it, so member 23 gets class 2 and index 2.
        for (uint16_t m = 1; m <= 30; m++)
            gMeeting.AddDriver(Driver(m, m % 3 != 0, static_cast<uint8_t>((m - 1) / 10), static_cast<uint8_t>((m - 1) % 10),
                                      255, 0));
        // Rounds are numbered straight through: 0 to 2 are the qualifying rounds, 3 and 4 the legs
        // of the finals. The bound must follow the two settings above.
        for (uint8_t round = 0; round < 5; round++)
            for (uint16_t m = 1; m <= 30; m++)
                AddLaps(m, round);
        for (uint8_t race = 0; race < 3; race++)
            gMeeting.GetRace(race).SetFinalLetter(0);
        gChampionship.New();
        gChampionship.SetDescription("Winter Series");
        gChampionship.SetNoOfRounds(6);
        gChampionship.SetRoundsToCount(4);
        for (uint8_t c = 0; c < 3; c++)
            gChampionship.SetClassTablePoints(c, 100);
        // The laps have to be in by now, since the points come from the meeting's results.
        gChampionship.AddRoundPoints(0, false, 0);
        gPersonalBestManager.Clear();
        gPersonalBestManager.AddMeetingResults(gArchive, gMeeting, true);
        // Track 0 gives the personal bests their caption, and the text expected of them begins
        // with this name.
        Track track;
        std::snprintf(track.name, sizeof track.name, "Club Track");
        gSettings.SetTrack(0, track);
    }
    void TearDown() override {
        // These objects are global and outlive the fixture, so they are emptied here to keep this
        // meeting out of other tests in the same process.
        gChampionship.Reset(false);
        gMeeting.Reset(false);
        gArchive.Reset(false);
        gPersonalBestManager.Clear();
        SetTimeMsSource({});
        SetLocalTimeSource({});
        gSettings = savedSettings;
    }
    // Makes up laps by arithmetic alone, so each run gives the same results: 8 to 11 laps of 2000
    // to 2399. Member 1 in round 0 has 8 + 7 % 4 = 11 laps. The first takes 2037 and each next one
    // 53 more, until the eighth passes 400 and wraps round to 2008, which is the best lap; the
    // total is 23722.
    static void AddLaps(uint16_t member, uint8_t round) {
        RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(round);
        uint32_t total = 0, best = 0;
        int laps = 8 + (member * 7 + round * 3) % 4;
        for (int lap = 0; lap < laps; lap++) {
            uint32_t time = 2000 + (member * 37 + lap * 53 + round * 11) % 400;
            result.AddLapTime(time);
            total += time;
            // Zero stands for no lap yet, so the first lap is taken whatever its time.
            best = best == 0 || time < best ? time : best;
        }
        // Count, total and best are set to the very figures added up above, so they agree with the
        // stored laps.
        result.SetLaps(static_cast<uint16_t>(laps));
        result.SetTime(total);
        result.SetBestLap(best);
    }

    // Every report of the meeting, the archive, practice, the championship and personal bests; those
    // of the heats first.
    std::vector<Report> Reports() {
        // bests, practice and extra are members of the fixture because the returned functions
        // refer to them after this call has ended; the list may be used only while the fixture
        // lives.
        gPersonalBestManager.BuildResultLists(bests);
        // Starts afresh, so a second call does not add twelve more passings to the old ones.
        practice = DriverPracticeData(DriverPracticeData::Member::Named(4), 2100004);
        // Passings 2100 apart make laps that print as the 21.00 expected of PracticeDriver.
        for (int lap = 1; lap <= 12; lap++)
            practice.AddPassing(2100 * lap, 70, 5, 600, 300);
        // The driver print-field dialog's race, car, crystal and crystal list, and the ability.
        for (uint8_t id : {31, 37, 2, 25, 39})
            extra.Set(id);
        // Indexes count from 0 where the printed texts count from 1: start order 2 prints "Heat
        // 3". An entry marked true must not follow one without the mark, or it would be made after
        // the finals have started.
        return {
            {"HeatResult", "Driver 5", [&](const OutputTarget& t) { return gMeetingReports.OutputHeatResult(t, 0, 1, true, true); }, true},
            {"StartOrder", "Heat 3", [&](const OutputTarget& t) { return gMeetingReports.OutputStartOrder(t, 2); }, true},
            {"AllHeatResults", "Driver 1", [&](const OutputTarget& t) { return gMeetingReports.OutputAllHeatResults(t, false, false); }, true},
            {"RaceList", "Driver 10", [&](const OutputTarget& t) { return gMeetingReports.PrintRaceList(t); }},
            {"DriverList", "Driver 29", [&](const OutputTarget& t) { return gMeetingReports.PrintDriverList(t, extra); }},
            {"FinalResult", "Driver 25", [&](const OutputTarget& t) { return gMeetingReports.OutputFinalResult(t, 2, 1, true, true); }},
            {"QualifyingOverall", "Driver 17", [&](const OutputTarget& t) { return gMeetingReports.OutputQualifyingOverall(t, 2); }},
            {"MultiLegFinal", "Driver 12", [&](const OutputTarget& t) { return gMeetingReports.OutputMultiLegFinal(t, 1, 1); }},
            {"AllMultiLegFinals", "Driver 30", [&](const OutputTarget& t) { return gMeetingReports.OutputAllMultiLegFinals(t, 1); }},
            {"AllFinalResults", "Driver 21", [&](const OutputTarget& t) { return gMeetingReports.OutputAllFinalResults(t, false, false); }},
            {"DriverResults", "Driver 8", [&](const OutputTarget& t) { return gMeetingReports.OutputDriverResults(t); }},
            {"ArchiveMembers", "Driver 14", [&](const OutputTarget& t) { return PrintArchiveByName(t); }},
            {"MemberList", "Driver 16", [&](const OutputTarget& t) { return SaveArchiveAsCsv(t); }},
            {"PracticeSummary", "Driver 4", [&](const OutputTarget& t) { return gResultsOutput.OutputPracticeSummary(t, {&practice}); }},
            {"PracticeDriver", "21.00", [&](const OutputTarget& t) { return gResultsOutput.OutputPracticeDriver(t, practice); }},
            {"Championship", "Driver 23",
             [&](const OutputTarget& t) { return OutputChampionshipTables(t, true, false, 0); }},
            {"ArchiveByNumber", "Driver 3", [&](const OutputTarget& t) { return PrintArchiveByNumber(t); }},
            {"PersonalBests", "Club Track - Truck", [&](const OutputTarget& t) { return gResultsOutput.OutputPersonalBests(t, bests); }},
        };
    }

    // Every optional column printed, and members with the longest texts their fields hold.
    static void PrintEveryColumnOfWideMembers() {
        // Changes the settings and the members and drivers that SetUp put in, so it must run after
        // SetUp and before the reports are made.
        gSettings.SetPrintArcNo(true);
        gSettings.SetPrintCrystals(true);
        gSettings.SetPrintFormulas(true);
        gSettings.SetPrintCarMakes(true);
        gSettings.SetPrintMemberTypes(true);
        gSettings.SetPrintBRCANos(true);
        gSettings.SetPrintPaid(true);
        gSettings.SetLapCounterType(2);  // personal transponders: the "Tr No" column
        for (uint16_t m = 1; m <= 30; m++) {
            ArchiveMember& member = gArchive.GetMember(m);
            // With the surname even "Driver 1" comes to 21 characters, so the cut leaves exactly
            // 20 in each name.
            member.SetName(("Driver " + std::to_string(m) + " Wolstenholme").substr(0, 20).c_str());
            member.SetCarMake(6);  // "Schumacher"
            member.SetMemberType(2);  // "Non-Member"
            member.SetFormula(static_cast<uint8_t>(m % 3));
            member.SetAbility(100);
            member.SetAssociationNumber(32000 + m);
            // Member 1 gets crystals 1, 31 and 41 here and 2 to 19 below, 21 in all.
            member.SetCrystals({static_cast<uint8_t>(m), static_cast<uint8_t>(m + 30), static_cast<uint8_t>(m + 40)});
            // One member's crystal list as long as a cell holds: the widest rows go landscape.
            if (m == 1)
                for (uint8_t crystal = 2; crystal < 20; crystal++)
                    member.AddCrystal(crystal);
            Driver& driver = gMeeting.GetBookedDriver(m);
            // m + 30 is the second of the crystals just given to the member. Odd numbers also get
            // a transponder, from 9000001 up; even ones keep what they were booked with.
            driver.SetCrystal(static_cast<uint8_t>(m + 30));
            if (m % 2)
                driver.SetTransponder(9000000 + m);
        }
    }

    TempHome home;
    // Copied while the fixture is constructed, before SetUp makes its changes, and put back by
    // TearDown.
    Settings savedSettings = gSettings;
    std::vector<CPersonalBestResultList> bests;
    DriverPracticeData practice{DriverPracticeData::Member::Named(4), 2100004};
    PrintFieldSet extra;
};

TEST_F(FullMeetingTest, EveryReportToPdfHtmlAndCsv) {
    EnsureGuiApplication();
    std::vector<Report> reports = Reports();
    for (const Report& report : reports) {
        std::string pdfPath = home.File(std::string(report.name) + ".pdf");
        {
            // What goes to the printer target while this object lives lands in its file; the block
            // ends it before the other media are made.
            PdfOutput pdf(pdfPath);
            ASSERT_NO_FATAL_FAILURE(MakeInItsPhase(report, OutputTarget(OutputKind_Printer)));
            EXPECT_NE(pdf.Text().find(report.expectedText), std::string::npos) << report.name;
        }
        // A bare name, which lands in the web directory, whereas the CSV gets a full path.
        std::string html = std::string(report.name) + ".htm";
        ASSERT_NO_FATAL_FAILURE(MakeInItsPhase(report, OutputTarget(OutputKind_Html, html.c_str())));
        std::string csv = home.File(std::string(report.name) + ".csv");
        ASSERT_NO_FATAL_FAILURE(MakeInItsPhase(report, OutputTarget(OutputKind_Csv, csv.c_str())));
        // The CSV files lack the captions, so the two reports known only by one, StartOrder and
        // PersonalBests, must still be made there but are not searched.
        bool captionOnly = std::string(report.expectedText).find("Club Track") == 0 ||
                           std::string(report.expectedText).find("Heat") == 0;
        EXPECT_NE(ReadFileBytes(home.File("web/" + html)).find(report.expectedText), std::string::npos) << report.name;
        if (!captionOnly) {
            EXPECT_NE(ReadFileBytes(csv).find(report.expectedText), std::string::npos) << report.name;
        }
    }
    {
        PdfOutput pdf(home.File("labels.pdf"));
        ASSERT_TRUE(gMeetingReports.PrintEnvelopeLabels(OutputTarget(OutputKind_Printer)));
        EXPECT_NE(pdf.Text().find("Driver 30"), std::string::npos);
        EXPECT_GE(pdf.Pages(), 1);
    }
}

TEST_F(FullMeetingTest, EveryColumnAndTheFooterOnPaper) {
    EnsureGuiApplication();
    PrintEveryColumnOfWideMembers();
    for (const Report& report : Reports()) {
        // The CSV is made first and serves as the list of words that the same report must show on
        // paper.
        std::string csv = home.File(std::string(report.name) + "-wide.csv");
        ASSERT_NO_FATAL_FAILURE(MakeInItsPhase(report, OutputTarget(OutputKind_Csv, csv.c_str())));
        PdfOutput pdf(home.File(std::string(report.name) + "-wide.pdf"));
        ASSERT_NO_FATAL_FAILURE(MakeInItsPhase(report, OutputTarget(OutputKind_Printer)));
        ExpectEverythingOnPaper(pdf.Words(), CsvWords(csv), report.name);
    }
    // Labels have neither a footer nor a CSV form.
    PdfOutput labels(home.File("labels-wide.pdf"));
    ASSERT_TRUE(gMeetingReports.PrintEnvelopeLabels(OutputTarget(OutputKind_Printer)));
    ExpectEveryWordOnItsPage(labels.Words(), "Labels");
}

// However many cars a race listing has, its last row may end near the foot of a page: the footer
// then goes overleaf rather than off the sheet.
TEST_F(FullMeetingTest, TheFooterOfAFullPageGoesOverleaf) {
    EnsureGuiApplication();
    PrintEveryColumnOfWideMembers();
    // Fifty more members with names of the same length, since the longest listing below needs 80
    // in the archive.
    for (uint16_t m = 31; m <= 80; m++)
        gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m) + " Wolstenholme").substr(0, 20).c_str(), 0,
                                         1, 100, {static_cast<uint8_t>(m % 40)}, 6, 2, 2100000 + m, 32000 + m),
                           true);
    // Filled completely before the loop takes pointers into it, because a growing vector would
    // move its drivers.
    std::vector<Driver> drivers;
    for (uint16_t m = 1; m <= 80; m++)
        drivers.emplace_back(m, true, 0, static_cast<uint8_t>(m - 1), static_cast<uint8_t>(m % 40), 0);
    Driver::ResumeNotifications();
    // Each step adds one car and so moves the last row further down; with 31 lengths, some
    // listings end close to the foot of a page.
    for (size_t cars = 50; cars <= drivers.size(); cars++) {
        DriverList race("Heat 1");
        for (size_t i = 0; i < cars; i++)
            race.GetDrivers().push_back(&drivers[i]);
        std::string name = "listing-" + std::to_string(cars);
        std::string csv = home.File(name + ".csv");
        ASSERT_TRUE(gResultsOutput.OutputRaceListing(OutputTarget(OutputKind_Csv, csv.c_str()), {race}, 1));
        PdfOutput pdf(home.File(name + ".pdf"));
        ASSERT_TRUE(gResultsOutput.OutputRaceListing(OutputTarget(OutputKind_Printer), {race}, 1));
        ExpectEverythingOnPaper(pdf.Words(), CsvWords(csv), name);
    }
}

}  // namespace
