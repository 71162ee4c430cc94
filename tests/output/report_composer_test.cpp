/*
 * Runs the reports against a recording device and checks the sequence of device calls rather than
 * a finished page. The fixture puts one RecordingOutput in the place of both the printer and the
 * CSV device; it keeps calls as lines of text such as "Cell 3 Sam Hill", where the number is the
 * print field's id. Tests set columnsThatFit, linesLeft and startResult to steer what a report is
 * told by its device. Recorded calls pile up, so a test that runs several reports clears them
 * before the one it wants to look at alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/DriverList.h"
#include "model/meeting/DriverPracticeData.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/reports/MeetingReports.h"
#include "output/reports/ModelPrintHooks.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"
#include "support/RecordingOutput.h"
#include "support/SmallMeeting.h"

namespace {

using Calls = std::vector<std::string>;

// The small meeting, with a recording device standing for the printer and the CSV file.
class ReportComposerTest : public ::testing::Test {
protected:
    // gResultsOutput is global and receives the address of a member, so TearDown has to take it
    // out again before the fixture and its device are destroyed.
    void SetUp() override {
        gResultsOutput.ReplaceDevice(OutputKind_Printer, &device);
        gResultsOutput.ReplaceDevice(OutputKind_Csv, &device);
    }
    void TearDown() override {
        gResultsOutput.ReplaceDevice(OutputKind_Printer, nullptr);
        gResultsOutput.ReplaceDevice(OutputKind_Csv, nullptr);
    }
    DriverList HeatList() {
        DriverList list("Heat 1");
        gMeeting.GetRaceDrivers(list.GetDrivers(), 0);
        return list;
    }

    SmallMeeting meeting;
    RecordingOutput device;
    OutputTarget printer{OutputKind_Printer};
};

TEST_F(ReportComposerTest, DriversSharingADrawAreAllMarked) {
    struct Case { std::vector<uint16_t> draws; Calls positions; };
    // Only neighbours in the list tie. In the third case the first driver also has draw 5, but the
    // driver with 0 stands between him and the other two, so he keeps a plain 1. The place after a
    // tie counts everyone before it: 4 follows two drivers at =2.
    for (const Case& c : std::vector<Case>{{{0, 4, 4, 0}, {"Cell 1 1", "Cell 1 =2", "Cell 1 =2", "Cell 1 4"}},
                                           {{7, 7, 7, 0}, {"Cell 1 =1", "Cell 1 =1", "Cell 1 =1", "Cell 1 4"}},
                                           {{5, 0, 5, 5}, {"Cell 1 1", "Cell 1 2", "Cell 1 =3", "Cell 1 =3"}}}) {
        DriverList list = HeatList();
        for (size_t i = 0; i < list.GetDrivers().size(); i++)
            list.GetDrivers()[i]->SetDrawNo(0, c.draws[i]);
        device.calls.clear();
        ASSERT_TRUE(gResultsOutput.OutputRaceResult(printer, list, 0, 0, 0, false, false));
        // The space after the field number keeps fields 10 to 19 out of the match.
        EXPECT_EQ(device.Calls("Cell 1 "), c.positions);
    }
}

TEST_F(ReportComposerTest, ReportFrameAndItsRefusals) {
    ASSERT_TRUE(gMeetingReports.PrintDriverList(printer, PrintFieldSet()));
    // rfind from position 0 can match only at the start, so this compares the beginning of the
    // call and leaves the rest open.
    EXPECT_EQ(device.calls.front().rfind("StartJob copies 1 footer file  [Winter Cup:  18/12/2026] [] [] []", 0), 0u)
        << device.calls.front();
    EXPECT_EQ(device.calls.back(), "EndJob");

    device.calls.clear();
    // When the device refuses the job, StartJob stays the one recorded call: no table follows it
    // and no EndJob.
    device.startResult = false;
    EXPECT_FALSE(gMeetingReports.PrintDriverList(printer, PrintFieldSet()));
    EXPECT_EQ(device.calls.size(), 1u);

    try {
        // Kind 1 throws before it reaches the recording device, so the count of calls stays at 1
        // from the refused job above.
        gMeetingReports.PrintDriverList(OutputTarget(1, meeting.Home().File("one.csv").c_str()), PrintFieldSet());
        ADD_FAILURE() << "kind 1 printed";
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 49);
    }
    EXPECT_EQ(device.calls.size(), 1u);
}

TEST_F(ReportComposerTest, DeletedMemberIsLeftOutAndTheTableGoesOn) {
    gArchive.DeleteMember(2);
    ASSERT_TRUE(gMeetingReports.PrintRaceList(printer));
    // Three names stand against four car numbers: car 4 is a place without a driver, which gets
    // its number but no name cell.
    EXPECT_EQ(device.Calls("Cell 3 "), (Calls{"Cell 3 Jo \"JJ\" Smith", "Cell 3 Ren\xE9 Dubois", "Cell 3 Sam Hill"}));
    // Car 2's driver is gone: its number is neither an empty row nor a driver's.
    EXPECT_EQ(device.Calls("Cell 2 "), (Calls{"Cell 2 1", "Cell 2 3", "Cell 2 4", "Cell 2 5"}));
    EXPECT_EQ(device.Calls("EndTable").size(), 1u);
}

TEST_F(ReportComposerTest, RoundColumnsOfPointsQualifying) {
    gMeeting.SetQualifyingType(QualifyingType_Points);
    // The round counts from 0, so 2 covers three rounds, with the columns R1 to R3.
    ASSERT_TRUE(gMeetingReports.OutputQualifyingOverall(printer, 2));
    EXPECT_EQ(device.Calls("Head "), (Calls{"Head 1 Pos", "Head 24 Arc", "Head 3 Name", "Head 21 Tie Break", "Head 15 Points", "Head 16 R1",
                                            "Head 16 R2", "Head 16 R3"}));
    EXPECT_EQ(device.Calls("SetWrapColumn").size(), 1u);
}

TEST_F(ReportComposerTest, LapTableShowsOneCarFewerThanFitsAndEndsAfterTheLongest) {
    // Four columns fit and the lap number takes one of them, which leaves cars 1 to 3. Car 3 has
    // two laps; its cell in row 3 is written empty rather than left out.
    device.columnsThatFit = 4;
    ASSERT_TRUE(gResultsOutput.OutputRaceResult(printer, HeatList(), 0, 0, 0, true, false));
    EXPECT_EQ(device.Calls("Head 9 "), (Calls{"Head 9 Lap", "Head 9 Car 1", "Head 9 Car 2", "Head 9 Car 3"}));
    EXPECT_EQ(device.Calls("Cell 9 "),
              (Calls{"Cell 9 1", "Cell 9 23.10", "Cell 9 22.90", "Cell 9 25.00", "Cell 9 2", "Cell 9 22.05",
                     "Cell 9 21.99", "Cell 9 24.80", "Cell 9 3", "Cell 9 22.50", "Cell 9 23.01", "Cell 9 ",
                     "Cell 9 4", "Cell 9 ", "Cell 9 ", "Cell 9 "}));
}

TEST_F(ReportComposerTest, LabelsRunOntoASecondPage) {
    // The preset is changed in place through the reference. One row of three labels is one too few
    // for the four drivers, which forces the second sheet.
    LabelPreset& preset = gSettings.GetLabelPreset(9);
    preset.SetRows(1);
    preset.SetColumns(3);
    uint8_t before = gSettings.GetLabelPresetIndex();
    bool formulas = gSettings.GetPrintFormulas(), paid = gSettings.GetPrintPaid();
    gSettings.SetPrintFormulas(true);
    gSettings.SetLabelPresetIndex(9);
    ASSERT_TRUE(gMeetingReports.PrintEnvelopeLabels(printer));
    gSettings.SetLabelPresetIndex(before);
    EXPECT_EQ(device.calls.front().find("footer"), std::string::npos);
    Calls placed;
    for (const std::string& call : device.calls)
        if (call.rfind("SelectLabel", 0) == 0 || call == "NewPage")
            placed.push_back(call);
    // The first number of SelectLabel runs across the sheet and starts again at 0 after NewPage.
    EXPECT_EQ(placed, (Calls{"SelectLabel 0 0", "SelectLabel 1 0", "SelectLabel 2 0", "NewPage", "SelectLabel 0 0"}));
    // By name: Al, Jo, René, then Sam on the second sheet.
    EXPECT_EQ(device.Calls("LabelFooter").size(), 4u);
    EXPECT_EQ(device.Calls("Cell 42 ").front(), "Cell 42 Al <Fast> & Co");
    EXPECT_EQ(device.Calls("Head 43 Form:").size(), 4u);

    // Without formulas the paid state takes the last line's right half.
    gSettings.SetPrintFormulas(false);
    gSettings.SetPrintPaid(true);
    // Without this the four labels of the first run would be counted along with those of the
    // second.
    device.calls.clear();
    gSettings.SetLabelPresetIndex(9);
    gMeetingReports.PrintEnvelopeLabels(printer);
    gSettings.SetLabelPresetIndex(before);
    EXPECT_EQ(device.Calls("Head 43 Fee:").size(), 4u);
    // The two states are added up so that the check holds whichever drivers have paid. "Cell 44
    // Paid" does not match an "Unpaid" cell, so no label is counted twice.
    EXPECT_EQ(device.Calls("Cell 44 Paid").size() + device.Calls("Cell 44 Unpaid").size(), 4u);
    gSettings.SetPrintFormulas(formulas);
    gSettings.SetPrintPaid(paid);
}

TEST_F(ReportComposerTest, ChampionshipRoundsAndTies) {
    gChampionship.New();
    gChampionship.SetNoOfRounds(6);
    gChampionship.SetRoundsToCount(6);
    gChampionship.SetClassTablePoints(0, 100);
    ChampTable& table = gChampionship.GetClassTable(0);
    // All six rounds count, so the totals are 540, 400, 400 and 60. Members 2 and 3 miss different
    // rounds but reach the same total, share =2, and the last member is 4 and not 3.
    const uint16_t points[4][6] = {{90, 90, 90, 90, 90, 90}, {80, 0, 80, 80, 80, 80}, {0, 80, 80, 80, 80, 80},
                                   {10, 10, 10, 10, 10, 10}};
    // Members count from 1 and the rows of points from 0. Each member is put into the table before
    // points are set for it.
    for (uint16_t member = 1; member <= 4; member++) {
        table.InsertMember(member);
        for (uint8_t round = 0; round < 6; round++)
            table.SetMemberRoundPoints(member, round, points[member - 1][round]);
    }
    ASSERT_TRUE(OutputChampionshipTables(printer, true, false, 0));
    gChampionship.Reset(false);
    EXPECT_EQ(device.Calls("Head 16 "), (Calls{"Head 16 R1", "Head 16 R2", "Head 16 R3", "Head 16 R4", "Head 16 R5",
                                               "Head 16 R6"}));
    // Four members by six rounds: a round with 0 points has its cell too.
    EXPECT_EQ(device.Calls("Cell 16 ").size(), 24u);
    EXPECT_EQ(device.Calls("Cell 1 "), (Calls{"Cell 1 1", "Cell 1 =2", "Cell 1 =2", "Cell 1 4"}));
    EXPECT_EQ(device.Calls("Cell 15 ").front(), "Cell 15 540");
}

TEST_F(ReportComposerTest, PersonalBestOfARemovedMeetingHasNoDate) {
    gPersonalBestManager.Clear();
    int16_t kept = gPersonalBestManager.FindOrAddMeeting("01/12/2026", "Kept");
    gPersonalBestManager.AddResult(0, kept, 0, "Jo Smith", BasicResult(10, 21000, 2050));
    // Meeting 99 was not added, so its date cannot be looked up. The result still gets its row,
    // with an empty date cell.
    gPersonalBestManager.AddResult(0, 99, 0, "Al Fast", BasicResult(9, 21000, 2150));
    CPersonalBestResultList list;
    list.className = "Touring";
    gPersonalBestManager.BestResults(0, 0, list.results);
    ASSERT_TRUE(gResultsOutput.OutputPersonalBests(printer, {list}));
    gPersonalBestManager.Clear();
    EXPECT_EQ(device.Calls("StartTable 2 ").size(), 1u);
    EXPECT_EQ(device.Calls("Cell 45 "), (Calls{"Cell 45 01/12/2026", "Cell 45 "}));
    // 21000 hundredths are printed as 210.00. Ten laps rank ahead of nine in the same time, so the
    // kept meeting's result comes first.
    EXPECT_EQ(device.Calls("Cell 19 ").front(), "Cell 19 10 / 210.00");
}

DriverPracticeData PracticeOf(int laps) {
    DriverPracticeData record(DriverPracticeData::Member::Named(1), 2100001);
    // The first argument is a running time in hundredths, so steps of 2000 give laps of 20.00. The
    // first passing already counts as a lap, and 25 passings make 25 laps.
    for (int lap = 1; lap <= laps; lap++)
        record.AddPassing(2000 * lap, 80, 5, 600, 300);
    return record;
}

TEST_F(ReportComposerTest, PracticeLapPairs) {
    DriverPracticeData record = PracticeOf(25);
    ASSERT_EQ(record.GetLapCount(), 25);
    struct Case { int columns, lines; size_t pairs, rows; };
    // A pair is a lap number and its time, so 6 columns hold at most three pairs. Rows go in tens:
    // 12 lines give 10 rows, 21 give 20 and 10 give none, although the headings still appear. 25
    // laps in rows of 10 need three pairs, in rows of 20 two. With 500 lines one pair holds all
    // 25, however many columns are free. A single column has no room for a pair.
    for (Case c : std::vector<Case>{{15, 500, 1, 25}, {6, 12, 3, 10}, {8, 21, 2, 20}, {6, 10, 3, 0}, {1, 500, 0, 0}}) {
        device.calls.clear();
        device.columnsThatFit = c.columns;
        device.linesLeft = c.lines;
        ASSERT_TRUE(gResultsOutput.OutputPracticeDriver(printer, record));
        EXPECT_EQ(device.Calls("Head 9 Time").size(), c.pairs) << c.columns << " " << c.lines;
        // One of the recorded rows is not a lap row and is taken off.
        size_t lapRows = device.Calls("StartRow").size() - 1;
        EXPECT_EQ(lapRows, c.rows) << c.columns << " " << c.lines;
    }
    device.calls.clear();
    device.columnsThatFit = 6;
    device.linesLeft = 12;
    gResultsOutput.OutputPracticeDriver(printer, record);
    // Cells are recorded row by row while the laps run down each pair, so with ten rows the first
    // row steps from lap to lap by ten.
    Calls cells = device.Calls("Cell 9 ");
    // Row 1 holds laps 1, 11 and 21.
    EXPECT_EQ(Calls(cells.begin(), cells.begin() + 6),
              (Calls{"Cell 9 1", "Cell 9 20.00", "Cell 9 11", "Cell 9 20.00", "Cell 9 21", "Cell 9 20.00"}));
}

TEST_F(ReportComposerTest, PracticeSummaryRanksAndNames) {
    // The second record has member 0, so its number stands in for the name and its class cell is
    // empty. The ranks 1 and 2 follow the order of the list passed in.
    DriverPracticeData known = PracticeOf(3), unknown(0, 3999999);
    unknown.AddPassing(2500, 50, 5, 600, 300);
    // The expected best runs come from the records themselves, so the check is where that text is
    // placed and not how it is formatted.
    ASSERT_TRUE(gResultsOutput.OutputPracticeSummary(printer, {&known, &unknown}));
    EXPECT_EQ(device.Calls("Cell "),
              (Calls{"Cell 1 1", "Cell 3 Jo \"JJ\" Smith", "Cell 27 Touring", "Cell 4 3", "Cell 5 " + known.FormatBestRun(),
                     "Cell 11 20.00", "Cell 1 2", "Cell 3 Tr: 3999999", "Cell 27 ", "Cell 4 1",
                     "Cell 5 " + unknown.FormatBestRun(), "Cell 11 25.00"}));
}

}  // namespace
