#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
#include "runtime/Clock.h"
#include "support/PdfOutput.h"
#include "support/SmallMeeting.h"
#include "support/TempHome.h"

namespace {

const char* const cClasses[] = {"Touring", "Buggy", "Truck"};

// Three classes of ten drivers, one heat each, three qualifying rounds and two final legs, all
// with results; a championship scored from it, personal bests added and a practice record.
class FullMeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        for (uint16_t m = 1; m <= 30; m++)
            gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m)).c_str(), static_cast<uint8_t>((m - 1) / 10),
                                             0, 50, {static_cast<uint8_t>(m)}, 0, 0, 2100000 + m, 200 + m),
                               true);
        gMeeting.New(true);
        gMeeting.SetDate("18/12/2026");
        gMeeting.SetDescription("Club Championship Round 5");
        gMeeting.SetQualifyingRounds(3);
        gMeeting.SetFinalRounds(2);
        for (uint16_t m = 1; m <= 30; m++)
            gMeeting.AddDriver(Driver(m, m % 3 != 0, static_cast<uint8_t>((m - 1) / 10), static_cast<uint8_t>((m - 1) % 10),
                                      255, 0));
        for (uint8_t round = 0; round < 5; round++)
            for (uint16_t m = 1; m <= 30; m++)
                AddLaps(m, round);
        gMeeting.StartFinals();
        for (uint8_t race = 0; race < 3; race++)
            gMeeting.GetRace(race).SetFinalLetter(0);
        gChampionship.New();
        gChampionship.SetDescription("Winter Series");
        gChampionship.SetNoOfRounds(6);
        gChampionship.SetRoundsToCount(4);
        for (uint8_t c = 0; c < 3; c++)
            gChampionship.SetClassTablePoints(c, 100);
        gChampionship.AddRoundPoints(0, false, 0);
        gPersonalBestManager.Clear();
        gPersonalBestManager.AddMeetingResults(gArchive, gMeeting, true);
        Track track;
        std::snprintf(track.name, sizeof track.name, "Club Track");
        gSettings.SetTrack(0, track);
    }
    void TearDown() override {
        gChampionship.Reset(false);
        gMeeting.Reset(false);
        gArchive.Reset(false);
        gPersonalBestManager.Clear();
        SetTimeMsSource({});
        SetLocalTimeSource({});
    }
    static void AddLaps(uint16_t member, uint8_t round) {
        RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(round);
        uint32_t total = 0, best = 0;
        int laps = 8 + (member * 7 + round * 3) % 4;
        for (int lap = 0; lap < laps; lap++) {
            uint32_t time = 2000 + (member * 37 + lap * 53 + round * 11) % 400;
            result.AddLapTime(time);
            total += time;
            best = best == 0 || time < best ? time : best;
        }
        result.SetLaps(static_cast<uint16_t>(laps));
        result.SetTime(total);
        result.SetBestLap(best);
    }

    TempHome home;
};

struct Report {
    const char* name;
    const char* expectedText;  // a text every medium shows
    std::function<bool(const OutputTarget&)> make;
};

TEST_F(FullMeetingTest, EveryReportToPdfHtmlAndCsv) {
    EnsureGuiApplication();
    std::vector<CPersonalBestResultList> bests;
    gPersonalBestManager.BuildResultLists(bests);
    DriverPracticeData practice(DriverPracticeData::Member::Named(4), 2100004);
    for (int lap = 1; lap <= 12; lap++)
        practice.AddPassing(2100 * lap, 70, 5, 600, 300);
    PrintFieldSet extra;
    extra.Set(31);
    std::vector<Report> reports = {
        {"RaceList", "Driver 10", [&](const OutputTarget& t) { return gMeetingReports.PrintRaceList(t); }},
        {"DriverList", "Driver 29", [&](const OutputTarget& t) { return gMeetingReports.PrintDriverList(t, extra); }},
        {"HeatResult", "Driver 5", [&](const OutputTarget& t) { return gMeetingReports.OutputHeatResult(t, 0, 1, true, true); }},
        {"FinalResult", "Driver 25", [&](const OutputTarget& t) { return gMeetingReports.OutputFinalResult(t, 2, 1, true, true); }},
        {"QualifyingOverall", "Driver 17", [&](const OutputTarget& t) { return gMeetingReports.OutputQualifyingOverall(t, 2); }},
        {"StartOrder", "Heat 3", [&](const OutputTarget& t) { return gMeetingReports.OutputStartOrder(t, 2); }},
        {"MultiLegFinal", "Driver 12", [&](const OutputTarget& t) { return gMeetingReports.OutputMultiLegFinal(t, 1, 1); }},
        {"AllMultiLegFinals", "Driver 30", [&](const OutputTarget& t) { return gMeetingReports.OutputAllMultiLegFinals(t, 1); }},
        {"AllHeatResults", "Driver 1", [&](const OutputTarget& t) { return gMeetingReports.OutputAllHeatResults(t, false, false); }},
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
    for (const Report& report : reports) {
        std::string pdfPath = home.File(std::string(report.name) + ".pdf");
        {
            PdfOutput pdf(pdfPath);
            ASSERT_TRUE(report.make(OutputTarget(OutputKind_Printer))) << report.name;
            EXPECT_NE(pdf.Text().find(report.expectedText), std::string::npos) << report.name;
        }
        std::string html = std::string(report.name) + ".htm";
        ASSERT_TRUE(report.make(OutputTarget(OutputKind_Html, html.c_str()))) << report.name;
        std::string csv = home.File(std::string(report.name) + ".csv");
        ASSERT_TRUE(report.make(OutputTarget(OutputKind_Csv, csv.c_str()))) << report.name;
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

}  // namespace
