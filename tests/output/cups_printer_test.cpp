#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/settings/Settings.h"
#include "output/devices/Printer.h"
#include "output/reports/MeetingReports.h"
#include "output/reports/ResultsOutput.h"
#include "platform/PrintQueue.h"
#include "platform/qt/SystemDevices.h"
#include "runtime/errors/StatusMessageSink.h"
#include "support/PdfOutput.h"
#include "support/PrivateCups.h"
#include "support/SmallMeeting.h"

namespace {

// One print server for the program: the print system's client keeps the first server it reached.
class CupsPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups = new PrivateCups;
        EnsureGuiApplication();
    }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override {
        if (!cups->Failure().empty())
            GTEST_SKIP() << "No private print server: " << cups->Failure();
    }
    // The queues a test adds go when it ends: the next finds the server as it began, with none.
    void TearDown() override {
        for (const std::string& name : added)
            cups->RemoveQueue(name);
    }
    bool AddQueue(const std::string& name) {
        added.push_back(name);
        return cups->AddQueue(name);
    }

    std::vector<std::string> added;

    static inline PrivateCups* cups = nullptr;
};

// A first start takes it: on a PC with no printer at all, the one that keeps each printout as a file.
TEST_F(CupsPrinting, TheDefaultPrinterIsTheSystemsDefaultElseTheFirstInstalledElseThePdfFilePrinter) {
    Settings::SetDefaultPrinterProvider(DefaultPrinterName);
    EXPECT_EQ(DefaultPrinterName(), cPdfFilePrinter);
    EXPECT_STREQ(Settings().GetPrinterName(), cPdfFilePrinter);
    ASSERT_TRUE(AddQueue("Office"));
    ASSERT_TRUE(AddQueue("Track_PDF"));
    EXPECT_EQ(DefaultPrinterName(), "Office");
    ASSERT_TRUE(cups->SetDefault("Track_PDF"));
    EXPECT_EQ(DefaultPrinterName(), "Track_PDF");
    EXPECT_STREQ(Settings().GetPrinterName(), "Track_PDF");
}

TEST_F(CupsPrinting, AReportPrintedThroughAQueueComesOutAsAPdfThatHoldsIt) {
    SmallMeeting meeting;
    ASSERT_TRUE(AddQueue("Race_Control"));
    gSettings.SetPrinterName("Race_Control");
    ASSERT_TRUE(gMeetingReports.PrintRaceList(OutputTarget(OutputKind_Printer)));
    gSettings.SetPrinterName("");
    ASSERT_TRUE(cups->WaitForOutput("Race_Control", 30)) << cups->Log();
    const std::string text = PdfFileText(cups->OutputOf("Race_Control"));
    EXPECT_NE(text.find("Heat Listing"), std::string::npos) << text;
    EXPECT_NE(text.find("Sam Hill"), std::string::npos) << text;
    EXPECT_NE(text.find("Produced by Vantrel"), std::string::npos) << text;
}

// Nothing shows on the screen that a job reached the queue: the status bar says so, in place of
// what an earlier printout said there.
TEST_F(CupsPrinting, AReportPrintedThroughAQueueNamesItInTheStatusBar) {
    SmallMeeting meeting;
    ASSERT_TRUE(AddQueue("Race_Control"));
    gSettings.SetPrinterName("Race_Control");
    std::vector<std::string> shown;
    StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
    EXPECT_TRUE(gMeetingReports.PrintRaceList(OutputTarget(OutputKind_Printer)));
    StatusMessageSink::SetCallback(nullptr);
    gSettings.SetPrinterName("");
    EXPECT_EQ(shown, std::vector<std::string>{"Printed on Race_Control."});
    EXPECT_TRUE(cups->WaitForOutput("Race_Control", 30)) << cups->Log();
}

TEST_F(CupsPrinting, AReportThatTurnsReachesTheQueueWithItsLandscapePageTurnedOntoTheSheet) {
    SmallMeeting meeting;
    ASSERT_TRUE(AddQueue("Wide_Reports"));
    gSettings.SetPrinterName("Wide_Reports");
    Printer& device = gResultsOutput.GetPrinter();
    ASSERT_TRUE(device.StartJob({"", "Driver List", "", ""}, nullptr, nullptr, 1, true));
    for (int cells : {1, 16}) {
        device.StartTable(1, "");
        device.StartRow();
        for (int i = 0; i < cells; i++)
            device.AddCell(3, "Wolstenholme", false);
        device.EndRow(false);
        device.EndTable();
    }
    ASSERT_TRUE(device.EndJob());
    gSettings.SetPrinterName("");
    ASSERT_TRUE(cups->WaitForOutput("Wide_Reports", 30)) << cups->Log();
    // The print system lays the landscape page across the upright A4 sheet: its words run down it.
    const std::string printed = cups->OutputOf("Wide_Reports");
    EXPECT_EQ(PdfPageOrientations(printed), (std::vector<std::string>{"portrait", "portrait"}));
    std::vector<int> namesAcross(2, 0), namesDown(2, 0);
    for (const PdfWords::Word& word : PdfFileWords(printed).words)
        if (word.text == "Wolstenholme")
            (word.xMax - word.xMin > word.yMax - word.yMin ? namesAcross : namesDown)[word.page]++;
    EXPECT_EQ(namesAcross, (std::vector<int>{1, 0}));
    EXPECT_EQ(namesDown, (std::vector<int>{0, 16}));
}

TEST_F(CupsPrinting, AQueueThatRefusesJobsFailsTheReportAndOnlyThen) {
    SmallMeeting meeting;
    ASSERT_TRUE(AddQueue("Open"));
    ASSERT_TRUE(AddQueue("Closed"));
    ASSERT_TRUE(cups->Reject("Closed"));
    struct Case {
        const char* queue;
        bool accepts;
    };
    // A queue the print system does not know cannot be judged here: the printer's lookup refuses it.
    for (const Case& c : std::vector<Case>{{"Open", true}, {"Closed", false}, {"Unknown", true}})
        EXPECT_EQ(PrintQueueAcceptsJobs(c.queue), c.accepts) << c.queue;
    gSettings.SetPrinterName("Closed");
    EXPECT_FALSE(gMeetingReports.PrintRaceList(OutputTarget(OutputKind_Printer)));
    gSettings.SetPrinterName("");
}

}  // namespace
