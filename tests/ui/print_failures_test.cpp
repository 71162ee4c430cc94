#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "output/reports/MeetingReports.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/PrintJob.h"
#include "platform/qt/SystemDevices.h"
#include "support/MainWindowRun.h"
#include "support/PrintServerOverride.h"
#include "support/PrivateCupsSuite.h"
#include "support/ScreenFixture.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelBaseScr.h"

namespace {

// A printer that is there but refuses every job, as a spooler that is stopped does.
class RefusingPrinter : public PrintJobSource {
public:
    bool HasPrinter(const std::string&) override { return true; }
    int GetMaxCopies(const std::string&) override { return 1; }
    std::unique_ptr<PrintJob> Start(const std::string&, const std::string&, int) override { return nullptr; }
};

// Clicks the button (and the menu item, when named) and answers the dialog that opens: OK, then
// Cancel when a failure left it open.
void Give(TVantrelBaseScr* screen, const char* button, const char* menuItem, bool opensDialog)
{
    if (opensDialog)
        WhenModal([](QWidget* dialog) {
            for (const char* name : {"OKBtn", "OkBtn", "CancelBtn"})
                if (auto* pressed = dialog->findChild<QPushButton*>(name); pressed && dialog->isVisible())
                    pressed->click();
        });
    auto* tool = Find<QToolButton>(screen, button);
    if (menuItem)
        MenuAction(tool, menuItem)->trigger();
    else
        tool->click();
}

class PrintFailures : public ScreenTest {
protected:
    PrintFailures()
    {
        MakeClub();
        Book({1, 2, 4});
        gMeeting.SortRaces();
        gChampionship.New();
        gChampionship.SetClassTablePoints(0, 20);
        gChampionship.GetClassTable(0).AddMember(1);
        gSettings.Save();  // a settings file, so start-up asks for no region
    }
    ~PrintFailures() override
    {
        gResultsOutput.GetPrinter().SetJobSource(nullptr);
        gChampionship.Reset(false);
    }
};

TEST_F(PrintFailures, EveryPrintCommandSaysWhenItsPrintoutCannotStart)
{
    MainWindowRun run;
    struct PrintCommand {
        const char* name;
        TVantrelBaseScr* screen;
        const char* button;
        const char* menuItem;
        bool opensDialog;
    };
    const std::vector<PrintCommand> commands{
        {"race list", DriversScr, "PrintBtn", nullptr, false},
        {"envelope labels", DriversScr, "PrintBtn", "Print Envelope Labels", false},
        {"driver list", DriversScr, "PrintBtn", "Print Alphabetical Driver List", true},
        {"member list", ArchiveScr, "PrintMemberListBtn", nullptr, true},
        {"personal bests", PersonalBestScr, "PrintBtn", nullptr, false},
        {"practice", PracticeScr, "PrintBtn", nullptr, true},
        {"championship", ChampScr, "PrintBtn", nullptr, false},
    };
    struct Failure {
        const char* name;
        const char* printer;
        PrintJobSource* source;
        const char* text;
    };
    RefusingPrinter refusing;
    const char* const couldNot = "Could not print the listing.";
    for (const Failure& failure : std::vector<Failure>{
             {"no printer chosen", "", nullptr, "No printer chosen (Settings screen, \"Printing\" tab)."},
             {"no such printer", "Nowhere", nullptr,
              "The printer \"Nowhere\" is not installed, so the listing could not be printed: choose another "
              "on the Settings screen's \"Printing\" tab."},
             {"job refused", "Office", &refusing, couldNot}}) {
        gSettings.SetPrinterName(failure.printer);
        gResultsOutput.GetPrinter().SetJobSource(failure.source);
        for (const PrintCommand& command : commands) {
            run.window->ShowScreen(command.screen);
            presenter.Clear();
            Give(command.screen, command.button, command.menuItem, command.opensDialog);
            const auto boxes = Boxes();
            ASSERT_EQ(boxes.size(), 1u) << command.name << ", " << failure.name;
            EXPECT_EQ(boxes[0].text, failure.text) << command.name << ", " << failure.name;
            EXPECT_EQ(boxes[0].caption, "Error");
        }
    }
}

// A club PC's print server, where the queue "Office" comes and goes.
using PrintFailuresOnAQueue = PrivateCupsSuite<PrintFailures>;

// Each refusal of a printout takes the status bar's line, where the last printout said it went out: that
// line never stands under the refusal's box as if this one had gone out too.
TEST_F(PrintFailuresOnAQueue, ARefusedPrintoutReplacesTheLineOfTheLastOneThatWentOut)
{
    MainWindowRun run;
    run.window->ShowScreen(DriversScr);
    RefusingPrinter refusing;
    struct Refusal {
        const char* name;
        std::function<void()> make;
    };
    for (const Refusal& refusal : std::vector<Refusal>{
             {"printer uninstalled", [] { ASSERT_TRUE(cups->RemoveQueue("Office")); }},
             {"no printer chosen", [] { gSettings.SetPrinterName(""); }},
             {"job refused", [&] { gResultsOutput.GetPrinter().SetJobSource(&refusing); }}}) {
        ASSERT_TRUE(cups->AddQueue("Office"));
        gSettings.SetPrinterName("Office");
        gResultsOutput.GetPrinter().SetJobSource(nullptr);
        presenter.Clear();
        Give(DriversScr, "PrintBtn", nullptr, false);
        ASSERT_TRUE(Boxes().empty()) << refusal.name << ": " << Boxes()[0].text;
        MainWindowRun::Settle();
        ASSERT_EQ(run.window->GetStatusPanelText(1).toStdString(), "Printed on Office.") << refusal.name;

        refusal.make();
        Give(DriversScr, "PrintBtn", nullptr, false);
        ASSERT_EQ(Boxes().size(), 1u) << refusal.name;
        MainWindowRun::Settle();
        EXPECT_EQ(run.window->GetStatusPanelText(1).toStdString(), Boxes()[0].text.substr(0, TMainDlg::cStatusTextSize - 1))
            << refusal.name;
    }
}

// A CSV file that cannot be written takes the status bar's line as a refused printout does: the line
// never goes on naming the championship's file that failed before under the box of the archive's.
TEST_F(PrintFailures, ACsvFileNotWrittenReplacesTheLineOfAnEarlierFailure)
{
    MainWindowRun run;
    ScriptedChooser chooser;
    struct Output {
        TVantrelBaseScr* screen;
        const char* button;
        const char* file;
    };
    for (const Output& output : std::vector<Output>{{ChampScr, "SaveChampBtn", "champ.csv"},
                                                    {ArchiveScr, "SaveArchiveBtn", "members.csv"}}) {
        const std::string path = home.File("gone/") + output.file;  // a folder that is not there
        chooser.answers = {path};
        run.window->ShowScreen(output.screen);
        presenter.Clear();
        Give(output.screen, output.button, "Save As CSV", false);
        const std::string said = "Could not save to '" + path + "'.\nFile may be read-only or on a write-protected disk.";
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{said}) << output.file;
        MainWindowRun::Settle();
        std::string line = said;
        std::replace(line.begin(), line.end(), '\n', ' ');
        EXPECT_EQ(run.window->GetStatusPanelText(1).toStdString(), line.substr(0, TMainDlg::cStatusTextSize - 1))
            << output.file;
    }
}

// With the "PDF file" printer nothing comes out on paper: the status bar says where each printout
// went, for a command on the screen and for a printout made on the thread that ended a heat.
using PrintoutFiles = PrintFailures;

TEST_F(PrintoutFiles, EachSaysInTheStatusBarWhereItWent)
{
    gMeeting.SetDescription("Ren\xE9's Cup");
    gMeeting.SetDate("19/12/2026");
    gMeeting.SetQualifyingRounds(2);
    MainWindowRun run;
    gSettings.SetPrinterName(cPdfFilePrinter);
    std::string folder = gSettings.GetDataDirectory();
    folder.pop_back();  // its final '/'
    const auto said = [&](const std::string& file) {
        return QString::fromStdString("Printed to " + file + " in ~/Race Data").left(TMainDlg::cStatusTextSize - 1);
    };

    run.window->ShowScreen(DriversScr);
    Give(DriversScr, "PrintBtn", nullptr, false);
    EXPECT_TRUE(Boxes().empty());
    MainWindowRun::Settle();
    EXPECT_EQ(run.window->GetStatusPanelText(1), said("Heat Listing.pdf"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Heat Listing.pdf"));

    std::thread heatEnd([] { EXPECT_TRUE(gMeetingReports.OutputStartOrder(OutputTarget(OutputKind_Printer), 1)); });
    heatEnd.join();
    MainWindowRun::Settle();
    EXPECT_EQ(run.window->GetStatusPanelText(1), said("Ren\xC3\xA9's Cup-  19-12-2026 - Start Order - Round 2.pdf"));
}

// A first start (no settings file) on a PC whose print system has no printer at all: the settings the
// program starts with choose the "PDF file" printer, and the first printout is kept in the data folder.
TEST_F(PrintoutFiles, AFirstStartWithoutAnyPrinterPrintsToAPdfFileInTheDataFolder)
{
    const PrintServerOverride noServer(home.File("no-print-server.sock"));
    std::filesystem::remove(Settings::GetFileName());
    Settings::SetDefaultPrinterProvider(DefaultPrinterName);
    gSettings = Settings();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget* region = QApplication::activeModalWidget(); region && region->objectName() == "RegionChangeDlg") {
            answer.stop();
            Find<QPushButton>(region, "OkBtn")->click();
        }
    });
    answer.start(10);
    MainWindowRun run;
    ASSERT_TRUE(run.window->SettingsLoadFailed());
    EXPECT_STREQ(gSettings.GetPrinterName(), cPdfFilePrinter);

    run.window->ShowScreen(SettingsScr);
    EXPECT_EQ(Find<QComboBox>(SettingsScr, "PrinterNameBox")->currentText(), cPdfFilePrinter);
    run.window->ShowScreen(DriversScr);
    Give(DriversScr, "PrintBtn", nullptr, false);
    EXPECT_TRUE(Boxes().empty());
    MainWindowRun::Settle();
    EXPECT_EQ(run.window->GetStatusPanelText(1), "Printed to Heat Listing.pdf in ~/Race Data");
    EXPECT_TRUE(std::filesystem::exists(std::string(gSettings.GetDataDirectory()) + "Heat Listing.pdf"));
}

}  // namespace
