/*
 * Prints through the PDF file printer into a folder under the small meeting's home and checks the
 * file names, their contents and the status bar's text. The fixture resets the global settings to
 * their defaults, makes the data folder and gives the print job source a lambda that reads the
 * folder member, so a test can move the folder between jobs. The first test starts jobs directly
 * on that source; the other two go through the global reports, which go by the printer name in
 * gSettings. The saved settings go back when the fixture ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "model/settings/Settings.h"
#include "output/reports/MeetingReports.h"
#include "platform/qt/QtPrintJob.h"
#include "platform/qt/SystemDevices.h"
#include "runtime/errors/StatusMessageSink.h"
#include "support/PdfOutput.h"
#include "support/SmallMeeting.h"

namespace {

namespace fs = std::filesystem;

// Bare names in a set, because directory_iterator yields its entries in an unspecified order. A
// folder that does not exist makes the iterator throw.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class PdfFilePrinter : public ::testing::Test {
protected:
    // The settings' defaults: their data folder is in the meeting's home.
    PdfFilePrinter() : saved(gSettings) {
        EnsureGuiApplication();
        // Members are built in declaration order, so meeting has its home ready before saved
        // copies gSettings and before the defaults are taken here. The folder text ends with a
        // separator, which is why the tests append a bare file name to it.
        gSettings = Settings();
        folder = gSettings.GetDataDirectory();
        fs::create_directories(folder);
    }
    ~PdfFilePrinter() override { gSettings = saved; }

    SmallMeeting meeting;
    Settings saved;
    std::string folder;
    SystemPrintJobSource printers{[this] { return folder; }};
};

TEST_F(PdfFilePrinter, EachJobIsANewFileNamedAfterItsDocumentInsideTheFolder) {
    struct Case {
        const char* document;
        const char* file;
    };
    // A USB stick's FAT drive, as Windows, refuses \ / : * ? " < > | and the control characters.
    const std::vector<Case> cases{{"Heat Listing", "Heat Listing.pdf"},
                                  {"Heat Listing", "Heat Listing (2).pdf"},
                                  {"Heat Listing", "Heat Listing (3).pdf"},
                                  {"Round 1/../Heat 2", "Round 1-..-Heat 2.pdf"},
                                  {"..", "_..pdf"},
                                  {"Line\none", "Line-one.pdf"},
                                  {"", "Printout.pdf"},
                                  {"Ren\xE9", "Ren\xC3\xA9.pdf"},
                                  {"Cup\\A", "Cup-A.pdf"},
                                  {"Cup/A", "Cup-A (2).pdf"},
                                  {"Cup:A", "Cup-A (3).pdf"},
                                  {"Cup*A", "Cup-A (4).pdf"},
                                  {"Cup?A", "Cup-A (5).pdf"},
                                  {"Cup\"A", "Cup-A (6).pdf"},
                                  {"Cup<A", "Cup-A (7).pdf"},
                                  {"Cup>A", "Cup-A (8).pdf"},
                                  {"Cup|A", "Cup-A (9).pdf"},
                                  {"Club \"Open\": 18/12/2026 <Heats|Finals>?*", "Club -Open-- 18-12-2026 -Heats-Finals---.pdf"}};
    // The files stay for the later cases, so the order of the table matters: Cup\A takes
    // Cup-A.pdf, and Cup/A, which turns into the same name, becomes Cup-A (2).pdf. The numbers go
    // by the resulting file name, not by the document.
    for (const Case& c : cases) {
        std::unique_ptr<PrintJob> job = printers.Start(cPdfFilePrinter, c.document, 1);
        ASSERT_NE(job, nullptr) << c.document;
        ASSERT_TRUE(job->End());
        EXPECT_TRUE(fs::file_size(folder + c.file) > 0) << c.file;
    }
    // As many files as jobs: none replaced another's file or left a second one beside its own.
    EXPECT_EQ(FilesIn(folder).size(), cases.size());
    EXPECT_TRUE(printers.HasPrinter(cPdfFilePrinter));
    EXPECT_EQ(printers.GetMaxCopies(cPdfFilePrinter), 1);

    // The lambda returns this member, so the assignment redirects the source. The new folder is
    // not created, and the job comes back null.
    folder = meeting.Home().File("missing/");
    EXPECT_EQ(printers.Start(cPdfFilePrinter, "Heat Listing", 1), nullptr);
}

TEST_F(PdfFilePrinter, TheChosenPdfFilePrinterKeepsEveryReportInTheDataFolder) {
    gSettings.SetPrinterName(cPdfFilePrinter);
    const OutputTarget printer(OutputKind_Printer);
    ASSERT_TRUE(gMeetingReports.PrintRaceList(printer));
    ASSERT_TRUE(gMeetingReports.PrintRaceList(printer));
    // Rounds count from 0, so 1 is printed as Round 2.
    ASSERT_TRUE(gMeetingReports.OutputStartOrder(printer, 1));
    ASSERT_TRUE(gMeetingReports.PrintEnvelopeLabels(printer));
    ASSERT_TRUE(gMeetingReports.PrintRaceList(printer));
    gSettings.SetPrinterName("");
    // The start order has no title of its own: the meeting's title and the round name it. The
    // labels, with no heading at all, go by the report's name, which the next report does not keep.
    const std::string startOrder = "Winter Cup-  18-12-2026 - Start Order - Round 2.pdf";
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"Heat Listing.pdf", "Heat Listing (2).pdf", startOrder,
                                                      "Envelope Labels.pdf", "Heat Listing (3).pdf"}));
    EXPECT_NE(PdfFileText(folder + "Envelope Labels.pdf").find("Sam Hill"), std::string::npos);
    for (const char* file : {"Heat Listing.pdf", "Heat Listing (2).pdf"}) {
        const std::string text = PdfFileText(folder + file);
        EXPECT_NE(text.find("Heat Listing"), std::string::npos) << text;
        EXPECT_NE(text.find("Sam Hill"), std::string::npos) << text;
    }
    EXPECT_NE(PdfFileText(folder + startOrder).find("Start Order - Round 2"), std::string::npos);
}

// The status bar writes the home folder as "~" only where it is one: a service account's home is
// the root, which holds every folder.
TEST_F(PdfFilePrinter, TheStatusBarWritesTheFolderFromARealHomeFolderOnly) {
    gSettings.SetPrinterName(cPdfFilePrinter);
    std::string shown;
    // The lambda refers to the local shown, so the callback has to be taken off before the test
    // returns.
    StatusMessageSink::SetCallback([&](const char* text) { shown = text; });
    // Without the trailing separator, as the message prints it. As a home folder this same text
    // must shrink to a plain "~".
    const std::string dataFolder = folder.substr(0, folder.size() - 1);
    struct Case {
        std::string home;
        std::string said;
    };
    // "//" and "/." name the root just as "/" does, so comparing the home with "/" alone would
    // miss them.
    for (const Case& c : std::vector<Case>{{meeting.Home().Path(), "~/Race Data"},
                                           {dataFolder, "~"},
                                           {"/", dataFolder},
                                           {"//", dataFolder},
                                           {"/.", dataFolder}}) {
        setenv("HOME", c.home.c_str(), 1);
        shown.clear();
        EXPECT_TRUE(gMeetingReports.PrintRaceList(OutputTarget(OutputKind_Printer))) << c.home;
        // Keeps what follows " in ", which is four characters long, up to the end of the message:
        // the folder alone.
        EXPECT_EQ(shown.substr(shown.find(" in ") + 4), c.said) << c.home;
    }
    setenv("HOME", meeting.Home().Path().c_str(), 1);
    StatusMessageSink::SetCallback(nullptr);
    gSettings.SetPrinterName("");
}

}  // namespace
