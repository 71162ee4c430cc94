/*
 * Prints reports through the real printer device into a PDF and reads the result back as text,
 * placed words, page counts and orientations. Each test creates its PdfOutput before the report
 * starts and reads it once the job has ended. Reports reach the device through gResultsOutput or
 * gMeetingReports; one test drives the device itself, table by table. The device's own log, read
 * from the printer dump section, shows how far a job got when it was refused or failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/DriverList.h"
#include "model/meeting/DriverPracticeData.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "output/devices/Printer.h"
#include "output/graph/Graph.h"
#include "output/reports/MeetingReports.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/DumpSections.h"
#include "support/PaperChecks.h"
#include "support/PdfOutput.h"
#include "support/SmallMeeting.h"
#include "support/WrittenText.h"

namespace {

// Each text in order, each after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    // The search resumes behind the last match, so a text listed twice must occur twice. Parts
    // also match inside longer words: "Car 1" is found in "Car 10". The ASSERT leaves only this
    // helper; the calling test goes on.
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "'" << part << "' missing after offset " << at << " in\n" << text;
        at = found + part.size();
    }
}

// The log can hold entries of earlier jobs too, so a test that means the newest one has to search
// from the end.
std::string PrinterLog() {
    gResultsOutput.RegisterDumpSection();
    return WrittenText([](FILE* file) { WriteDumpSection(DumpSection_Printer, file); });
}

class PrintoutTest : public ::testing::Test {
protected:
    // Declared first because pdfPath is built from its home.
    SmallMeeting meeting;
    std::string pdfPath = meeting.Home().File("printout.pdf");
    OutputTarget printer{OutputKind_Printer};
};

TEST_F(PrintoutTest, HeatResultWithLapTimesAndChart) {
    PdfOutput pdf(pdfPath);
    DriverList list("Heat 1 - Round 1");
    gMeeting.ListDrivers(0, list.GetDrivers(), 0, 0, Meeting::cNone);
    ASSERT_TRUE(gResultsOutput.OutputRaceResult(printer, list, 0, 0, GraphKind_Position, true, false));
    std::string text = pdf.Text();
    // Car 1's three laps add up to 67.65, hence "3 / 67.65" with an average of 67.65 / 3 = 22.55
    // and a best of 22.05. The lap table and the chart must follow the results in this order.
    ExpectInOrder(text, {"Winter Cup: 18/12/2026", "Heat 1 - Round 1", "Touring", "Heat 1 - Round 1",
                         "Pos", "Car", "Arc", "Name", "Result", "Ave", "Best",
                         "1", "Jo \"JJ\" Smith", "3 / 67.65", "22.55", "22.05",
                         "Al <Fast> & Co", "Sam Hill", "Ren\xC3\xA9 Dubois", "2 / 49.80",
                         "Lap", "Car 1", "Car 2", "Car 3", "Car 4", "Car 5", "23.10", "22.90", "25.00", "24.05",
                         "Car 1", "Position", "Car 3", "Lap",
                         "Produced by Vantrel 2010 on 18 Dec 2026, 3:07 PM. www.vantrel.org"});
    EXPECT_EQ(pdf.Pages(), 1);
    std::string png = pdf.PagePng(1);
    EXPECT_TRUE(std::filesystem::exists(png));
    // With VANTREL_KEEP_PAGE set, the page's image is copied to the path it gives, replacing a
    // file already there.
    if (const char* keep = std::getenv("VANTREL_KEEP_PAGE"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PrintoutTest, LongTablesBreakPagesAndTheFooterEndsTheLast) {
    PdfOutput pdf(pdfPath);
    std::vector<DriverPracticeData> records;
    for (int i = 0; i < 150; i++) {
        records.emplace_back(0, 3000000 + i);
        records.back().AddPassing(2000 + i, 50, 5, 600, 300);
    }
    // The pointers are taken only once records has stopped growing: emplace_back may move the
    // elements and leave earlier pointers dangling.
    std::vector<const DriverPracticeData*> ranked;
    for (const DriverPracticeData& record : records)
        ranked.push_back(&record);
    ASSERT_TRUE(gResultsOutput.OutputPracticeSummary(printer, ranked));
    int pages = pdf.Pages();
    EXPECT_GE(pages, 3);
    std::string text = pdf.Text();
    // "\f" is the page break in the extracted text; two of them among the rows need at least three
    // pages.
    ExpectInOrder(text, {"Practice Results", "Tr: 3000000", "\f", "Tr: 3000100", "\f", "Tr: 3000149", "Produced by Vantrel"});
    // The first and the last match are the same one, so the footer is printed once and not on each
    // page.
    EXPECT_EQ(text.find("Produced by Vantrel"), text.rfind("Produced by Vantrel"));
    std::string log = PrinterLog();
    ExpectInOrder(log, {"StartJob. NoCopies 1. JobName 'Practice Results'", "StartJob. Returning 1", "NewPage",
                        "NewPage. Returning 1", "EndJob.", "EndJob. Returning 1"});
}

TEST_F(PrintoutTest, APracticeDriverWhoseLapsFillThePageKeepsTheFooterOnIt) {
    // A thousand laps are more than the page takes, so the number of rows is set by the space left
    // and not by the laps.
    DriverPracticeData record(0, 2100001);
    for (int lap = 1; lap <= 1000; lap++)
        record.AddPassing(2000 * lap, 80, 5, 600, 300);
    // Margins 2 mm apart, across more than ten lines, meet the one whose lap rows fill the page
    // exactly: a multiple of ten with the footer's two lines left free.
    const int32_t topMargin = gSettings.GetPrinterTopMargin();
    for (int margin = 0; margin <= 44; margin += 2) {
        gSettings.SetPrinterTopMargin(margin);
        PdfOutput pdf(pdfPath);
        EXPECT_TRUE(gResultsOutput.OutputPracticeDriver(printer, record));
        PdfWords printed = pdf.Words();
        EXPECT_EQ(printed.pages.size(), 1u) << "top margin " << margin;
        auto footer = std::find_if(printed.words.begin(), printed.words.end(),
                                   [](const PdfWords::Word& word) { return word.text == "Produced"; });
        // Checked before the iterator is used. A missing footer counts as a failure, and the other
        // margins still run.
        if (footer == printed.words.end()) {
            ADD_FAILURE() << "no footer, top margin " << margin;
            continue;
        }
        // y grows down the page. The footer's own words are in this loop too and pass, as a word's
        // top lies above the line's bottom.
        for (const PdfWords::Word& word : printed.words)
            EXPECT_LT(word.yMin, footer->yMax) << word.text << " below the footer, top margin " << margin;
        ExpectEveryWordOnItsPage(printed, "Practice driver, top margin " + std::to_string(margin));
    }
    gSettings.SetPrinterTopMargin(topMargin);
}

TEST_F(PrintoutTest, CopiesAndRefusalsOfThePrinter) {
    PdfOutput pdf(pdfPath, 2);
    // The printer takes at most 2 copies, so the 3 asked for are reduced and the report still
    // succeeds.
    OutputTarget three(OutputKind_Printer, nullptr, 3);
    ASSERT_TRUE(gMeetingReports.PrintDriverList(three, PrintFieldSet()));
    EXPECT_EQ(pdf.Source().GetLastCopies(), 2);

    OutputTarget none(OutputKind_Printer, nullptr, 0);
    EXPECT_FALSE(gMeetingReports.PrintDriverList(none, PrintFieldSet()));
    std::string after = PrinterLog();
    // Searched from the end, because the log also holds the job before, whose "Returning" line
    // must not count for this one.
    const size_t refused = after.rfind("StartJob. NoCopies 0. JobName ''");
    ASSERT_NE(refused, std::string::npos);
    EXPECT_EQ(after.find("StartJob. Returning", refused), std::string::npos);

    // An empty printer name throws, whereas a job of zero copies makes the report return false.
    gSettings.SetPrinterName("");
    EXPECT_THROW(gMeetingReports.PrintDriverList(printer, PrintFieldSet()), NoPrinterChosenException);
    EXPECT_NE(PrinterLog().find("StartJob. Can't print; invalid printer name"), std::string::npos);
}

TEST_F(PrintoutTest, ADocumentThatCannotBeWrittenFailsTheReport) {
    // The folder "missing" is not created. The log places the failure at the end of the job, so
    // the report's result has to include that of EndJob and not just that of StartJob.
    PdfOutput pdf(meeting.Home().File("missing/printout.pdf"));
    EXPECT_FALSE(gMeetingReports.PrintDriverList(printer, PrintFieldSet()));
    EXPECT_NE(PrinterLog().find("EndJob. EndDoc failed"), std::string::npos);
}

TEST_F(PrintoutTest, ALapTableShowsEveryCarOfATenCarHeatThatFitsThePage) {
    // Six more cars fill the heat's slots 3 and 5 to 9.
    const uint8_t carSlots[] = {3, 5, 6, 7, 8, 9};
    for (uint16_t member = 5; member <= 10; member++) {
        gArchive.AddMember(ArchiveMember(member, ("Driver " + std::to_string(member)).c_str(), 0, 0, 10, {}, 0, 0,
                                         2100000 + member, 100 + member),
                           true);
        // Car numbers are slots plus one: member 10 takes carSlots[5], which is slot 9, and is Car
        // 10. Its first lap of 2600 + 10 hundredths is the 26.10 expected below.
        gMeeting.AddDriver(Driver(member, true, 0, carSlots[member - 5], 255, 0));
        AddLaps(member, 0, {2600u + member, 2500u + member});
    }
    PdfOutput pdf(pdfPath);
    DriverList list("Heat 1 - Round 1");
    gMeeting.ListDrivers(0, list.GetDrivers(), 0, 0, Meeting::cNone);
    ASSERT_TRUE(gResultsOutput.OutputRaceResult(printer, list, 0, 0, GraphKind_None, true, false));
    ExpectInOrder(pdf.Text(), {"Lap", "Car 1", "Car 2", "Car 9", "Car 10", "1", "23.10", "26.10"});
    EXPECT_EQ(pdf.PageOrientations(), std::vector<std::string>{"portrait"});
    PdfWords printed = pdf.Words();
    // The order of the text would not reveal a column running off the sheet, so each word's right
    // edge is compared with its page's width.
    for (const PdfWords::Word& word : printed.words)
        EXPECT_LE(word.xMax, printed.pages[word.page].width) << word.text;
}

// A table of one row: n cells of "Wolstenholme".
void WideTable(BasicOutput& device, const char* caption, int cells) {
    // Cells belong to an open row and rows to an open table, so the calls nest in this order.
    device.StartTable(1, caption);
    device.StartRow();
    for (int i = 0; i < cells; i++)
        device.AddCell(3, "Wolstenholme", false);
    device.EndRow(false);
    device.EndTable();
}

TEST_F(PrintoutTest, AReportTooWideForPortraitGoesOnLandscapePagesFromTheTableThatTurns) {
    // Sixteen names are too wide for a portrait A4 page even at 6 points, and fit one line across
    // a landscape one.
    struct Case {
        int narrowCells;  // a first table that fits upright; 0 for none
        std::vector<std::string> pages;
    };
    // With no narrow table the wide one comes first, and the only page is landscape, with no blank
    // portrait page ahead of it. With one, its page stays portrait and the wide table goes onto a
    // new page.
    for (const Case& c : std::vector<Case>{{0, {"landscape"}}, {1, {"portrait", "landscape"}}}) {
        PdfOutput pdf(meeting.Home().File("wide-" + std::to_string(c.narrowCells) + ".pdf"));
        Printer& device = gResultsOutput.GetPrinter();
        ASSERT_TRUE(device.StartJob({"", "Wide Report", "", ""}, nullptr, nullptr, 1, true));
        if (c.narrowCells)
            WideTable(device, "Narrow", c.narrowCells);
        WideTable(device, "Wide", 16);
        // The chart has to share the turned page, since the expected page lists leave no room for
        // another.
        ASSERT_TRUE(device.StartGraph({1, 3, 1, 4, 2, true, 1, "Lap", "Position"}));
        device.EndGraph();
        ASSERT_TRUE(device.EndJob());
        EXPECT_EQ(pdf.PageOrientations(), c.pages) << c.narrowCells;
        PdfWords printed = pdf.Words();
        ASSERT_EQ(printed.pages.size(), c.pages.size());
        std::vector<double> nameTops;
        for (const PdfWords::Word& word : printed.words) {
            const PdfWords::Page& page = printed.pages[word.page];
            EXPECT_TRUE(word.xMin >= 0 && word.yMin >= 0 && word.xMax <= page.width && word.yMax <= page.height)
                << word.text << " on page " << word.page + 1;
            // Every word reads across its page, the title and footer of the turned report too; only
            // the chart's y-axis title runs up it.
            if (word.text.size() > 3) {
                // Shorter words are skipped because a single digit can be taller than it is wide.
                // For "Position" the expected side is false, so that word must be taller than
                // wide.
                EXPECT_EQ(word.xMax - word.xMin > word.yMax - word.yMin, word.text != "Position") << word.text;
            }
            // Counting the last page alone keeps the narrow table's name on page 1 out of the
            // sixteen.
            if (word.text == "Wolstenholme" && word.page + 1 == static_cast<int>(c.pages.size()))
                nameTops.push_back(word.yMin);
        }
        ASSERT_EQ(nameTops.size(), 16u) << c.narrowCells;
        // Sixteen equal tops mean that no name dropped to a second line.
        EXPECT_EQ(std::count(nameTops.begin(), nameTops.end(), nameTops.front()), 16) << c.narrowCells;
    }
}

}  // namespace
