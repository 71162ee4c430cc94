/*
 * Checks how results are printed, saved as web pages or CSV files, shown in a grid and corrected
 * by hand, over one small meeting of six drivers held in the program's globals. The base fixture
 * fills that meeting and answers the file chooser with the path in `answer`; the fixtures built on
 * it add the results screen, the correction dialog or the times page. Report tests choose a
 * report, click an output button, then read the file and the recorded boxes. Correction tests hand
 * their steps over before the command, because a modal dialog holds its caller until it closes.
 * The model counts rounds and races from 0 and the screens from 1, and times are in hundredths of
 * a second.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/QtPrintJob.h"
#include "support/EventLoopWatch.h"
#include "support/MainWindowRun.h"
#include "support/PdfOutput.h"
#include "support/ScreenFixture.h"
#include "support/SmallMeeting.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/members/TMemberFindDlg.h"
#include "ui/results/TResultsModifyDlg.h"
#include "ui/results/TResultsScr.h"
#include "ui/results/TTimesScr.h"

namespace {

// Gives "" for a file that does not exist as well as for an empty one: the stream that failed to
// open is at its end at once. The tests of refused reports compare with "" on that ground.
std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gives the text of a printed PDF by running the pdftotext tool, which must be installed, and
// reading its standard output (the lone "-"). The -layout option keeps the columns of the page as
// they stand, so text higher on the page comes earlier in the string.
std::string PdfText(const std::string& path)
{
    std::string text;
    FILE* pipe = popen(("pdftotext -layout '" + path + "' -").c_str(), "r");
    if (!pipe)
        return text;
    char chunk[4096];
    // The chunk has no terminating zero, so the count read goes to append() with it. A count of 0,
    // at the end of the output or on an error, ends the loop.
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, n);
    pclose(pipe);
    return text;
}

// Two heats of three in two qualifying rounds and one final leg: Alan, Bob and Carl in heat 1,
// Dave, Eric and Fred in heat 2, results in round 1.
class ResultsTest : public ScreenTest {
protected:
    ResultsTest()
    {
        MakeClub();
        gMeeting.SetQualifyingRounds(2);
        gMeeting.SetFinalRounds(1);
        // Members 1 to 3 get race index 0 and members 4 to 6 race index 1, each with car indexes 0
        // to 2. Member 5, for example, gets race (5 - 1) / 3 = 1 and car (5 - 1) % 3 = 1.
        for (uint16_t member = 1; member <= 6; ++member)
            gMeeting.AddDriver(Driver(member, true, static_cast<uint8_t>((member - 1) / 3),
                                      static_cast<uint8_t>((member - 1) % 3), 255, 0));
        // The second argument is the round, 0 for round 1. The lap counts differ within each heat,
        // so the result order is plain: 4, 3 and 2 laps put members 2, 1, 3 in that order in heat
        // 1, and 4, 3 and 1 laps put members 5, 4, 6 in that order in heat 2. Member 1's laps add
        // up to 9020, which the screens show as 90.20, and member 2's to 11820, shown as 118.20.
        AddLaps(1, 0, {3010, 3000, 3010});
        AddLaps(2, 0, {2900, 2950, 2990, 2980});
        AddLaps(3, 0, {3100, 3200});
        AddLaps(4, 0, {2800, 2810, 2820});
        AddLaps(5, 0, {2700, 2710, 2720, 2730});
        AddLaps(6, 0, {2600});
        // The folder has to exist before a report is saved in it; the test of a file that cannot
        // be written uses a folder that was never made.
        std::filesystem::create_directories(home.File("web"));
        gSettings.SetWebOutputDirectory(home.File("web/").c_str());
        // Stands in for the file dialog: it keeps the request for the test to look at and replies
        // at once with `answer`, so a test sets `answer` before the click. An empty answer is a
        // cancelled dialog.
        SetFileChooserScript([this](const FileChooserRequest& request) {
            asked.push_back(request);
            return answer;
        });
    }
    // The script holds a pointer to this fixture, so it must not outlive it.
    ~ResultsTest() override { SetFileChooserScript(nullptr); }

    // The stored result, read from the meeting at each call. The round counts from 0 and runs on
    // from the qualifying rounds into the final legs: with two qualifying rounds, index 2 is Final
    // 1.
    static const RaceResult& ResultOf(uint16_t member, uint8_t round)
    {
        return gMeeting.GetDriver(member).GetRoundResult(round);
    }

    // Waits until the window is active, because key presses and focus changes reach its fields as
    // they do for an operator only in an active window.
    void Show(QWidget* widget)
    {
        widget->show();
        widget->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
    }

    std::vector<FileChooserRequest> asked;
    std::string answer;
};

// The results screen alone in a bare window, without the main window. The window is the screen's
// parent and deletes it, so `screen` is a plain pointer.
class ResultsScreen : public ResultsTest {
protected:
    ResultsScreen()
    {
        window.resize(800, 560);
        screen = new TResultsScr(&window);
        screen->resize(800, 560);
        Show(&window);
        TVantrelBaseScr::ShowScreen(screen);
    }

    // Picks the report by its exact text in the list. Qt signals a change only when the index
    // differs, so choosing the report already shown does not set the screen's fields again.
    void Choose(const QString& report)
    {
        auto* box = Find<QComboBox>(screen, "ResultTypeBox");
        box->setCurrentIndex(box->findText(report));
    }
    void SetField(const char* name, const QString& text) { Find<QLineEdit>(screen, name)->setText(text); }
    // The report with "All Races" or a specific race, and the race and round typed.
    void Choose(const char* report, bool all, const char* race, const char* round)
    {
        // The report comes first, since choosing it fills in the race, the round and the check
        // boxes by itself and would overwrite what was typed. With `all` false no button is
        // clicked: the report's own choice of a specific race is relied on, so a table that goes
        // from all races back to one race needs another report in between.
        Choose(report);
        if (all)
            Click("AllRacesBtn");
        SetField("RaceEdit", race);
        SetField("RoundEdit", round);
    }
    QString Field(const char* name) { return Find<QLineEdit>(screen, name)->text(); }
    bool Checked(const char* name) { return Find<QAbstractButton>(screen, name)->isChecked(); }
    bool Enabled(const char* name) { return Find<QWidget>(screen, name)->isEnabled(); }
    void Click(const char* name) { Find<QAbstractButton>(screen, name)->click(); }

    // Saves the chosen report as a web page or a CSV file of the home and gives the file's text ("" when
    // none was written).
    std::string SaveAs(const char* button, const char* file)
    {
        answer = home.File(file);
        // A file left by an earlier save would pass for a new one, so it goes first; removing a
        // file that is not there is no error here.
        std::filesystem::remove(answer);
        Click(button);
        return FileText(answer);
    }
    std::string SaveAsCsv() { return SaveAs("CSVButton", "web/report.csv"); }
    std::string SaveAsWeb() { return SaveAs("HTMLBtn", "web/report.htm"); }

    QWidget window;
    TResultsScr* screen = nullptr;
};

TEST_F(ResultsScreen, EachReportSetsTheRaceRoundAndChecksItNeeds)
{
    // Race index 1, which the race field shows as 2.
    gMeeting.SetCurrentRace(1);
    // The whole state of the controls after each choice. `checks` is expected of both check boxes,
    // while `checksEnabled` is compared with the graphs box alone.
    struct Case {
        const char* report;
        bool specific;
        bool all;
        bool radiosEnabled;
        const char* race;
        bool raceEnabled;
        const char* round;
        bool roundEnabled;
        bool checks;
        bool checksEnabled;
    };
    // Another report first, so that the table's first row is a change of the list whatever it
    // showed at the start, and the screen sets its fields after the current race was set above.
    Choose("Driver Results");
    // The race field keeps the text of the report before when the report has no race.
    for (const Case& c : std::vector<Case>{
             {"Heat Result", true, false, true, "2", true, "1", true, true, true},
             {"Qualifying (Overall)", false, true, false, "2", false, "2", true, false, false},
             {"Final Result", true, false, true, "2", true, "1", true, true, true},
             {"Finals (Multi-Leg)", true, false, true, "2", true, "1", true, false, false},
             {"Start Order Listing", false, true, false, "2", false, "2", true, false, false},
             {"Driver Results", false, false, false, "", false, "", false, false, false}}) {
        Choose(c.report);
        EXPECT_EQ(Checked("SpecificRaceBtn"), c.specific) << c.report;
        EXPECT_EQ(Checked("AllRacesBtn"), c.all) << c.report;
        EXPECT_EQ(Enabled("AllRacesBtn"), c.radiosEnabled) << c.report;
        EXPECT_EQ(Field("RaceEdit"), c.race) << c.report;
        EXPECT_EQ(Enabled("RaceEdit"), c.raceEnabled) << c.report;
        EXPECT_EQ(Field("RoundEdit"), c.round) << c.report;
        EXPECT_EQ(Enabled("RoundEdit"), c.roundEnabled) << c.report;
        EXPECT_EQ(Checked("LapTimesCheck"), c.checks) << c.report;
        EXPECT_EQ(Checked("GraphsCheck"), c.checks) << c.report;
        EXPECT_EQ(Enabled("GraphsCheck"), c.checksEnabled) << c.report;
    }
    // All Races keeps a round only for the multi-leg finals, and unchecks both boxes.
    Choose("Heat Result");
    Click("AllRacesBtn");
    EXPECT_EQ(Field("RaceEdit"), "");
    EXPECT_FALSE(Enabled("RoundEdit"));
    EXPECT_FALSE(Checked("LapTimesCheck"));
    Choose("Finals (Multi-Leg)");
    Click("AllRacesBtn");
    EXPECT_EQ(Field("RoundEdit"), "1");
    EXPECT_TRUE(Enabled("RoundEdit"));
}

// Sends each report to a web page and reads from its headings which report, race and round it was
// made for. A refused request must leave the page empty and show its one box.
TEST_F(ResultsScreen, EachReportGoesToItsMeetingReportWithTheRaceAndRoundTyped)
{
    struct Case {
        const char* report;
        bool all;
        const char* race;
        const char* round;
        bool lapTimes;
        std::vector<const char*> headings;  // in the web page, in order; none when nothing is written
        const char* box;
    };
    const std::vector<Case> cases = {
        {"Heat Result", false, "2", "1", true, {"<h2>Heat 2 - Round 1</h2>", "<h4>Lap Times</h4>"}, nullptr},
        {"Heat Result", false, "1", "2", false, {"<h2>Heat 1 - Round 2</h2>"}, nullptr},
        {"Heat Result", true, "", "", false,
         {"Heat 1 - Round 1 (Touring)", "Heat 2 - Round 1 (Buggy)", "Heat 1 - Round 2", "Heat 2 - Round 2"}, nullptr},
        {"Qualifying (Overall)", true, "", "1", false, {"Qualifying Results - Round 1", "Touring", "Buggy"}, nullptr},
        {"Start Order Listing", true, "", "2", false, {"Start Order - Round 2", "Heat 1", "Heat 2"}, nullptr},
        {"Final Result", false, "2", "1", true, {"<h2>Buggy - A Final</h2>", "<h4>Lap Times</h4>"}, nullptr},
        {"Final Result", true, "", "", false, {"Touring - A Final", "Buggy - A Final"}, nullptr},
        {"Finals (Multi-Leg)", false, "1", "1", false, {}, "Cannot do this because the finals have not been run."},
        {"Finals (Multi-Leg)", true, "", "1", false, {}, "Cannot do this because the finals have not been run."},
        {"Driver Results", false, "", "", false, {"<h2>Driver Results</h2>"}, nullptr},
        // Typed numbers are taken whole: 260 is not race 4, nor round 4.
        {"Heat Result", false, "260", "1", true, {}, "260 is not a valid race number."},
        {"Heat Result", false, "1", "260", true, {}, "260 is not a valid qualifying round."},
        {"Heat Result", false, "3", "1", true, {}, "3 is not a valid race number."},
        {"Heat Result", false, "", "1", true, {}, "0 is not a valid race number."},
        {"Start Order Listing", true, "", "", false, {}, "0 is not a valid round for printing a start order."},
    };
    for (const Case& c : cases) {
        presenter.Clear();
        Choose(c.report, c.all, c.race, c.round);
        // Set after the report is chosen, because the choice sets this box itself.
        Find<QCheckBox>(screen, "LapTimesCheck")->setChecked(c.lapTimes);
        const std::string page = SaveAsWeb();
        size_t at = 0;
        for (const char* heading : c.headings) {
            // Each search starts where the heading before was found, so the headings must come in
            // the order listed. Once one is missing, `at` is npos and the rest of that row fail
            // too.
            at = page.find(heading, at);
            EXPECT_NE(at, std::string::npos) << c.report << " " << c.race << "/" << c.round << ": " << heading;
        }
        if (!c.lapTimes) {
            EXPECT_EQ(page.find("Lap Times"), std::string::npos) << c.report;
        }
        // The list is compared whole: a row without a box must show none, and a row with one must
        // show it exactly once.
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{})
            << c.report << " " << c.race << "/" << c.round;
    }
    // back() on an empty vector is undefined, so the test stops here if no row reached the
    // chooser.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().title, "Save As Web");
    EXPECT_EQ(asked.back().startFolder, gSettings.GetWebOutputDirectory());
    EXPECT_TRUE(asked.back().overwritePrompt);
}

TEST_F(ResultsScreen, ASeparatorDoesNothingAndAFailureIsShownOnce)
{
    auto* box = Find<QComboBox>(screen, "ResultTypeBox");
    box->setCurrentIndex(box->findText("------------------------------"));
    // A path that could be written, so a report made for the separator by mistake would leave a
    // file behind to be found.
    answer = home.File("web/separator.csv");
    Click("PrintBtn");
    Click("HTMLBtn");
    Click("CSVButton");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(std::filesystem::exists(answer));

    // A cancelled chooser writes nothing; a file that cannot be written is one box.
    Choose("Driver Results");
    answer = "";
    Click("CSVButton");
    EXPECT_TRUE(Boxes().empty());
    answer = home.File("missing/folder/results.csv");
    Click("CSVButton");
    EXPECT_EQ(Boxes().size(), 1u);

    presenter.Clear();
    // Closes the meeting while the report stays chosen, so it is the missing meeting that the
    // print button meets.
    gMeeting.Reset(false);
    Click("PrintBtn");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please load a Meeting first."});
}

// Prints heat 1 into a PDF instead of to a printer and compares where the names stand in its text:
// members 2, 1 and 3, with 4, 3 and 2 laps. Member 4 raced in heat 2 and must not appear.
TEST_F(ResultsScreen, AHeatPrintsItsDriversInResultOrder)
{
    const std::string pdf = home.File("heat.pdf");
    PdfPrintJobSource printer(pdf);
    gSettings.SetPrinterName("Test PDF");
    gResultsOutput.GetPrinter().SetJobSource(&printer);
    Choose("Heat Result");
    SetField("RaceEdit", "1");
    Click("PrintBtn");
    // The printer object is global and keeps a pointer to the local job source, so it is detached
    // before the source goes, and ahead of the ASSERT below, which would leave the test early.
    gResultsOutput.GetPrinter().SetJobSource(nullptr);
    EXPECT_TRUE(Boxes().empty());
    const std::string text = PdfText(pdf);
    const size_t bob = text.find("Bob Jones");
    const size_t alan = text.find("Alan Smith");
    const size_t carl = text.find("Carl Smithers");
    ASSERT_NE(bob, std::string::npos) << text;
    EXPECT_LT(bob, alan);
    EXPECT_LT(alan, carl);
    EXPECT_NE(text.find("Heat 1 - Round 1"), std::string::npos);
    EXPECT_EQ(text.find("Dave Brown"), std::string::npos);
}

// The finals sorted two to a race: Carl alone in the Touring B final (race 1), Alan and Bob in its
// A final; the heats of either round no longer stand in the races.
void SortFinalsTwoToARace()
{
    // Replaces the races of the meeting by finals, seeded by the qualifying results of round 1.
    // Three drivers at two to a race need two races, and the odd one stands alone in the first:
    // member 3, last of his class with two laps.
    RaceSortInfo& sort = gMeeting.GetRaceSortInfo();
    sort.SetSortMode(MeetingPhase_Finals);
    sort.SetSortType(DriverOrder_QualifyingWithResults);
    sort.SetRaceSize(0, 2);
    sort.SetRaceSize(1, 2);
    gMeeting.SortRaces();
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
    ASSERT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    ASSERT_EQ(gMeeting.GetRaceMember(0, 0), 3);
}

// The part of the refusal that does not depend on the settings. The tests append the sentence on
// what was printed or saved when each heat ended.
constexpr const char* cHeatsReplaced = "The heats of the qualifying rounds were replaced by the Finals, so their "
                                       "results and start orders can no longer be made.";

// Tries each report on all three ways out, paper, web page and CSV file, once the finals have
// taken the place of the heats. Single heats and start orders of a qualifying round need the
// replaced races and are refused; the overall result and the driver results are still made.
TEST_F(ResultsScreen, OnceTheFinalsAreSortedTheReportsOfTheHeatsAreRefusedAndTheOverallStillMade)
{
    ASSERT_NO_FATAL_FAILURE(SortFinalsTwoToARace());
    gSettings.SetEnableAutoWebOutput(true);
    const std::string refusal =
        std::string(cHeatsReplaced) + "\nEach heat's sheet was printed, and saved in the web folder, when it ended.";
    struct Case {
        const char* report;
        bool all;
        const char* race;
        const char* round;
        const char* shown;  // on paper and in the files; none when refused
    };
    gSettings.SetPrinterName("Test PDF");
    for (const Case& c : std::vector<Case>{{"Heat Result", false, "1", "1", nullptr},
                                           {"Heat Result", false, "1", "2", nullptr},
                                           {"Heat Result", true, "", "", nullptr},
                                           {"Start Order Listing", true, "", "2", nullptr},
                                           {"Qualifying (Overall)", true, "", "1", "Qualifying Results - Round 1"},
                                           {"Driver Results", false, "", "", "Driver Results"}}) {
        const std::string what = std::string(c.report) + " " + c.race + "/" + c.round;
        presenter.Clear();
        Choose(c.report, c.all, c.race, c.round);
        const std::string pdf = home.File("report.pdf");
        // The PDF of the row before must go, because its existence is what tells below whether
        // this row printed anything.
        std::filesystem::remove(pdf);
        std::string printed;
        {
            PdfOutput printer(pdf);
            // The job source belongs to `printer`, which lives only in this block, so it is
            // detached again before the block ends.
            gResultsOutput.GetPrinter().SetJobSource(&printer.Source());
            Click("PrintBtn");
            gResultsOutput.GetPrinter().SetJobSource(nullptr);
            // A refused report starts no print job and leaves no file, so `printed` stays empty.
            if (std::filesystem::exists(pdf))
                printed = printer.Text();
        }
        const std::string page = SaveAsWeb();
        const std::string csv = SaveAsCsv();
        if (c.shown) {
            EXPECT_NE(printed.find(c.shown), std::string::npos) << what;
            EXPECT_NE(page.find(c.shown), std::string::npos) << what;
            // The CSV file is checked by a driver's name rather than by the report's title.
            EXPECT_NE(csv.find("Carl Smithers"), std::string::npos) << what;
            EXPECT_TRUE(Boxes().empty()) << what;
            continue;
        }
        EXPECT_EQ(printed, "") << what;
        EXPECT_EQ(page, "") << what;
        EXPECT_EQ(csv, "") << what;
        // One box for each of the three buttons: print, web and CSV.
        ASSERT_EQ(Boxes().size(), 3u) << what;
        for (const RecordingMessagePresenter::Box& box : Boxes()) {
            EXPECT_EQ(box.text, refusal) << what;
            EXPECT_EQ(box.caption, "Error") << what;
        }
    }
}

// The refusal tells where each heat's sheet went when it ended only as the automatic output was set.
TEST_F(ResultsScreen, TheRefusalOfAHeatsReportSaysOnlyWhatTheAutomaticOutputMade)
{
    // The finals are sorted once and only the settings change from row to row, so the closing
    // sentence must follow the settings as they stand when the report is refused. Any number of
    // copies above zero counts as printed: 2 and 1 give the same words, 0 leaves printing out.
    ASSERT_NO_FATAL_FAILURE(SortFinalsTwoToARace());
    struct Case {
        uint8_t heatCopies;
        bool web;
        const char* kept;
    };
    for (const Case& c : std::vector<Case>{
             {2, true, "\nEach heat's sheet was printed, and saved in the web folder, when it ended."},
             {1, false, "\nEach heat's sheet was printed when it ended."},
             {0, true, "\nEach heat's sheet was saved in the web folder when it ended."},
             {0, false, ""}}) {
        gSettings.SetPrintHeatsCopies(c.heatCopies);
        gSettings.SetEnableAutoWebOutput(c.web);
        presenter.Clear();
        Choose("Heat Result", false, "1", "1");
        Click("PrintBtn");
        // The uint8_t is cast because a stream would write it as a character.
        ASSERT_EQ(Boxes().size(), 1u) << int(c.heatCopies) << c.web;
        EXPECT_EQ(Boxes()[0].text, std::string(cHeatsReplaced) + c.kept) << int(c.heatCopies) << c.web;
    }
}



// The same output through the whole program: Alt+E opens the results screen of the main window,
// race 2 is typed and the CSV file is read back. Members 5, 4 and 6, with 4, 3 and 1 laps, must
// come in that order, and nobody from heat 1.
TEST_F(ResultsTest, TheMainWindowsResultsScreenWritesAHeatInResultOrder)
{
    gSettings.Save();  // a settings file, so start-up asks for no region
    MainWindowRun run;
    gSettings.SetWebOutputDirectory(home.File("web/").c_str());
    MainDlg->UpdateSaveAllButtons();  // the meeting was open before the window
    MainWindowRun::Settle();
    QTest::keyClick(MainDlg, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(MainDlg->GetCurrentScreen(), ResultsScr);
    EXPECT_TRUE(ResultsScr->findChild<QWidget*>("ToolBar1")->isEnabled());
    ResultsScr->findChild<QLineEdit*>("RaceEdit")->setText("2");
    answer = home.File("web/heat2.csv");
    ResultsScr->findChild<QToolButton*>("CSVButton")->click();
    const std::string csv = FileText(answer);
    const size_t eric = csv.find("Eric Green");
    ASSERT_NE(eric, std::string::npos) << csv;
    EXPECT_LT(eric, csv.find("Dave Brown"));
    EXPECT_LT(csv.find("Dave Brown"), csv.find("Fred Black"));
    EXPECT_EQ(csv.find("Alan Smith"), std::string::npos);
    EXPECT_NE(ResultsModifyDlg, nullptr);
}

// Runs the steps in the dialog the command opens, then closes it with OK when the steps left it open.
void InModal(const std::function<void(QDialog*)>& steps, const std::function<void()>& command)
{
    // Set up before the command runs, since the command does not return until the modal dialog it
    // opens has closed.
    WhenModal([&](QWidget* shown) {
        auto* dialog = static_cast<QDialog*>(shown);
        steps(dialog);
        if (dialog->isVisible())
            Find<QPushButton>(dialog, "OkBtn")->click();
    });
    command();
}

// Whether the command opens a modal dialog while it runs; one that opens is closed.
bool OpensADialog(const std::function<void()>& command)
{
    bool opened = false;
    WatchWhile(command, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            opened = true;
            // Closing the dialog ends its event loop; otherwise the command would wait for an
            // operator and never return.
            modal->close();
        }
        return opened;
    });
    return opened;
}

// The correction dialog over the same meeting, with two additions: member 7, who is in the archive
// but not booked in the meeting, and three laps for member 1 in round 2, so that his two rounds
// can be told apart after an edit.
class ModifyDialog : public ResultsTest {
protected:
    ModifyDialog()
    {
        gArchive.AddMember(ArchiveMember(7, "Gail Grey", 1, 255, 50, {5}, 255, 255, 0, 0), true);
        AddLaps(1, 1, {3100, 3000, 3200});
    }

    // Opens the dialog for a booked driver and runs the steps in it. It returns once the dialog
    // has closed, so results checked afterwards are those the dialog left stored.
    void Modify(uint16_t member, const std::function<void(QDialog*)>& steps)
    {
        InModal(steps, [&] { dialog.ShowForDriver(gMeeting.GetDriver(member)); });
    }

    static QLineEdit* Field(QDialog* dialog, const char* name) { return Find<QLineEdit>(dialog, name); }

    TMemberFindDlg find{nullptr};
    TResultsModifyDlg dialog{nullptr};
};

// Each row sets round 1 of member 1 to known totals, clicks one correction and reads the fields
// while the dialog is still open. The ten second penalty adds 1000 hundredths: 30120 becomes
// 31120, shown as 311.20. Taking a lap from 0 leaves 0 instead of wrapping around, and changing
// the lap count leaves the time alone.
TEST_F(ModifyDialog, CorrectionsChangeTheShownRoundAndShowItAgain)
{
    struct Case {
        const char* button;
        uint16_t laps;
        uint32_t time;
        uint16_t lapsAfter;
        const char* timeShown;
        const char* bestShown;
    };
    for (const Case& c : std::vector<Case>{{"TenSecPenaltyBtn", 5, 30120, 5, "311.20", "30.00"},
                                           {"DeductOneLapBtn", 0, 0, 0, "0.00", "30.00"},
                                           {"DeductOneLapBtn", 5, 30120, 4, "301.20", "30.00"},
                                           {"AddOneLapBtn", 5, 30120, 6, "301.20", "30.00"},
                                           {"DockFastestLapBtn", 5, 30120, 5, "301.20", "30.10"}}) {
        RaceResult& result = gMeeting.GetDriver(1).GetRoundResult(0);
        // The totals are set directly and need not agree with the list of lap times, which the
        // rows leave as the fixture made it until a correction changes it.
        result.SetLaps(c.laps);
        result.SetTime(c.time);
        result.SetBestLap(3000);
        QString laps, time, best;
        Modify(1, [&](QDialog* shown) {
            Find<QPushButton>(shown, c.button)->click();
            laps = Field(shown, "LapsEditBox")->text();
            time = Field(shown, "TimeEditBox")->text();
            best = Field(shown, "FastestLapEditBox")->text();
        });
        EXPECT_EQ(ResultOf(1, 0).GetLaps(), c.lapsAfter) << c.button;
        EXPECT_EQ(laps, QString::number(c.lapsAfter)) << c.button;
        EXPECT_EQ(time, c.timeShown) << c.button;
        EXPECT_EQ(best, c.bestShown) << c.button;
        EXPECT_TRUE(Boxes().empty());
    }
    // The fixture's list 3010, 3000, 3010 without its fastest lap, which the last row took out;
    // the best lap then shown is 30.10.
    EXPECT_EQ(ResultOf(1, 0).GetLapTimes(), std::vector<uint32_t>({3010, 3010}));
    EXPECT_TRUE(gMeeting.IsModified());
}

// Types into one field, leaves it in one of six ways and compares the stored value, the text shown
// and the number of boxes. Every way out stores a valid number, even Esc and closing the dialog.
// 65535 laps are accepted, while 65540 is refused with one box and the field goes back to the 3 in
// force.
TEST_F(ModifyDialog, ATypedFieldStoresForItsRoundWhenLeftAndARefusalShowsTheStoredValue)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* how;  // Tab, OK, Esc, Close, Round (another round chosen), Button (a correction)
        uint32_t stored;  // in round 1
        const char* shown;
        size_t boxes;
    };
    // Reads from round 1 the value that belongs to the field of the row, so one comparison serves
    // laps, time and best lap.
    const auto stored = [](const std::string& field) -> uint32_t {
        const RaceResult& result = ResultOf(1, 0);
        return field == "LapsEditBox" ? result.GetLaps() : field == "TimeEditBox" ? result.GetTime() : result.GetBestLap();
    };
    for (const Case& c : std::vector<Case>{{"LapsEditBox", "7", "Tab", 7, "7", 0},
                                           {"LapsEditBox", "", "OK", 0, "0", 0},
                                           {"LapsEditBox", "65540", "Tab", 3, "3", 1},
                                           {"LapsEditBox", "65535", "OK", 65535, "65535", 0},
                                           {"LapsEditBox", "9", "Round", 9, "3", 0},
                                           {"LapsEditBox", "8", "Button", 9, "9", 0},
                                           {"TimeEditBox", "75.5", "Tab", 7550, "75.50", 0},
                                           {"TimeEditBox", "86520.01", "Tab", 9020, "90.20", 1},
                                           {"TimeEditBox", "99", "Esc", 9900, "99.00", 0},
                                           {"FastestLapEditBox", "12.3", "OK", 1230, "12.30", 0},
                                           {"FastestLapEditBox", "28", "Close", 2800, "28.00", 0}}) {
        presenter.Clear();
        // Back to 3 laps, 90.20 and a best lap of 30.00 before each row, so a refused number has a
        // known value to return to.
        gMeeting.GetDriver(1).GetRoundResult(0).Clear();
        AddLaps(1, 0, {3010, 3000, 3010});
        QString shown;
        Modify(1, [&](QDialog* modal) {
            QLineEdit* field = Field(modal, c.field);
            field->setFocus();
            field->clear();
            QTest::keyClicks(field, c.typed);
            // setCurrentIndex() and click() move no focus by themselves, so "Round" and "Button"
            // check that the typed number is stored even without the field being left. With
            // "Round" the 9 goes to round 1 and the field then shows the 3 laps of round 2; with
            // "Button" the 8 is stored first and the added lap makes it 9.
            const std::string how = c.how;
            if (how == "Tab")
                QTest::keyClick(field, Qt::Key_Tab);
            else if (how == "OK")
                QTest::keyClick(field, Qt::Key_Return);
            else if (how == "Esc")
                QTest::keyClick(field, Qt::Key_Escape);
            else if (how == "Close")
                modal->close();
            else if (how == "Round")
                Find<QComboBox>(modal, "RaceSelectBox")->setCurrentIndex(1);
            else
                Find<QPushButton>(modal, "AddOneLapBtn")->click();
            // Read inside the steps, after the action and before the helper presses OK on a dialog
            // that is still open.
            shown = field->text();
        });
        EXPECT_FALSE(dialog.isVisible()) << c.field << " " << c.typed << " " << c.how;
        EXPECT_EQ(stored(c.field), c.stored) << c.field << " " << c.typed << " " << c.how;
        EXPECT_EQ(shown, c.shown) << c.field << " " << c.typed << " " << c.how;
        EXPECT_EQ(Boxes().size(), c.boxes) << c.field << " " << c.typed << " " << c.how;
    }
    // The round chosen after the typing kept its own laps; the button added its lap after the typed 8.
    EXPECT_EQ(ResultOf(1, 1).GetLaps(), 3);
}

TEST_F(ModifyDialog, ChangeDriverTakesOnlyABookedMember)
{
    QString name;
    // Starts on round 2, so that a refused change of driver can be seen to keep the round, and an
    // accepted one to go back to the first.
    Modify(1, [&](QDialog* modal) {
        Find<QComboBox>(modal, "RaceSelectBox")->setCurrentIndex(1);
        const auto choose = [&](const char* typed) {
            // The search dialog opens on top of the correction dialog, so its steps too are set up
            // before the click that opens it.
            WhenModal([typed](QWidget* findDialog) {
                Find<QLineEdit>(findDialog, "SearchEdit")->setText(typed);
                QTest::keyClick(Find<QLineEdit>(findDialog, "SearchEdit"), Qt::Key_Return);
            });
            Find<QPushButton>(modal, "SelectDriverBtn")->click();
        };
        // Member 7 is in the archive but has no booking: one box, and the dialog stays with member
        // 1 and his round 2.
        choose("7");
        EXPECT_EQ(Find<QLabel>(modal, "DriverNameEdit")->text(), "Alan Smith");
        EXPECT_EQ(Find<QComboBox>(modal, "RaceSelectBox")->currentIndex(), 1);
        EXPECT_EQ(Boxes().size(), 1u);
        choose("4");
        name = Find<QLabel>(modal, "DriverNameEdit")->text();
        EXPECT_EQ(Find<QComboBox>(modal, "RaceSelectBox")->currentIndex(), 0);
        EXPECT_EQ(Field(modal, "LapsEditBox")->text(), "3");
        QTest::keyClicks(Field(modal, "LapsEditBox"), "1");  // after the 3 shown
        QTest::keyClick(Field(modal, "LapsEditBox"), Qt::Key_Return);
    });
    EXPECT_EQ(name, "Dave Brown");
    // The edit after the change goes to the new driver, 3 with a 1 typed behind it making 31, and
    // member 1 keeps his 3 laps.
    EXPECT_EQ(ResultOf(4, 0).GetLaps(), 31);
    EXPECT_EQ(ResultOf(1, 0).GetLaps(), 3);
    const std::vector<QString> rounds = {"Round 1", "Round 2", "Final 1"};
    auto* box = Find<QComboBox>(&dialog, "RaceSelectBox");
    // Guards the loop below, which indexes the three expected names: the qualifying rounds first,
    // then the final leg.
    ASSERT_EQ(box->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box->itemText(i), rounds[i]);

    // A booked driver whose member left the archive: the error, and no dialog.
    presenter.Clear();
    gArchive.DeleteMember(3);
    EXPECT_FALSE(OpensADialog([&] { dialog.ShowForDriver(gMeeting.GetDriver(3)); }));
    EXPECT_EQ(Boxes().size(), 1u);
}

// Locking the driver puts him in the state he has during a running heat. The button, the typed
// time and the cell of the times page must each be refused with the same message, leave the result
// as it was and show the stored value again.
TEST_F(ModifyDialog, AResultEditInARunningHeatIsRefusedWithCode30)
{
    gMeeting.GetDriver(1).Lock();
    Modify(1, [&](QDialog* modal) {
        Find<QPushButton>(modal, "AddOneLapBtn")->click();
        Field(modal, "TimeEditBox")->setFocus();
        Field(modal, "TimeEditBox")->setText("12");
        QTest::keyClick(Field(modal, "TimeEditBox"), Qt::Key_Tab);
        EXPECT_EQ(Field(modal, "TimeEditBox")->text(), "90.20");
    });
    EXPECT_EQ(ResultOf(1, 0).GetLaps(), 3);
    EXPECT_EQ(ResultOf(1, 0).GetTime(), 9020u);
    // Two boxes, one for the button and one for the typed time.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(2, "Please stop the race, countdown or practice first."));

    presenter.Clear();
    TTimesScr times(nullptr);
    times.ShowDriver(1);
    auto* grid = Find<TVantrelStringGrid>(&times, "TimesGrid");
    // Column 1 and row 1 are the laps of round 1; row 0 and column 0 hold the headings.
    grid->SetCell(1, 1, "9");
    EXPECT_EQ(ResultOf(1, 0).GetLaps(), 3);
    EXPECT_EQ(grid->Cell(1, 1), "3");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please stop the race, countdown or practice first."});
    // The driver is released again before the fixture goes.
    gMeeting.GetDriver(1).Unlock();
}

// The page with a driver's results by round, alone in a small window. Cells are addressed by
// column first, with the headings counted as row 0 and column 0.
class TimesPage : public ResultsTest {
protected:
    TimesPage()
    {
        gArchive.AddMember(ArchiveMember(7, "Gail Grey", 1, 255, 50, {5}, 255, 255, 0, 0), true);
        window.resize(300, 200);
        page = new TTimesScr(&window);
        page->resize(300, 200);
        Show(&window);
        TVantrelBaseScr::ShowScreen(page);
        grid = Find<TVantrelStringGrid>(page, "TimesGrid");
    }

    // The whole column with its heading, so a comparison also checks the number of rows.
    std::vector<QString> Column(int col)
    {
        std::vector<QString> cells;
        for (int row = 0; row < grid->RowCount(); ++row)
            cells.push_back(grid->Cell(col, row));
        return cells;
    }

    QWidget window;
    TTimesScr* page = nullptr;
    TVantrelStringGrid* grid = nullptr;
};

// A booked driver gets one row for each round, raced or not: two qualifying rounds and one final
// leg. Member 7 is not booked and 0 stands for no member; both must blank the values left by the
// driver before and disable the grid and its label.
TEST_F(TimesPage, ShowsEveryRoundOfABookedDriverAndNothingForOthers)
{
    page->ShowDriver(2);
    EXPECT_EQ(Column(0), std::vector<QString>({"Race", "Round 1", "Round 2", "Final 1"}));
    EXPECT_EQ(Column(1), std::vector<QString>({"Laps", "4", "0", "0"}));
    EXPECT_EQ(Column(2), std::vector<QString>({"Time", "118.20", "0.00", "0.00"}));
    EXPECT_TRUE(grid->isEnabled());
    for (uint16_t member : {7, 0}) {
        page->ShowDriver(member);
        EXPECT_EQ(Column(1), std::vector<QString>({"Laps", "", "", ""})) << member;
        EXPECT_FALSE(grid->isEnabled()) << member;
        EXPECT_FALSE(Find<QLabel>(page, "TimesLabel")->isEnabled()) << member;
    }
    // A meeting without rounds still has one row, empty.
    gMeeting.SetQualifyingRounds(0);
    gMeeting.SetFinalRounds(0);
    page->ShowDriver(2);
    // The heading row and the one empty row.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(Boxes().empty());
}

// The "Race" heading stands in the corner over the round names, in the heading's dark text.
TEST_F(TimesPage, TheCornerShowsItsHeading)
{
    page->ShowDriver(2);
    // The corner of a Qt table view is a button without a name, a direct child of the view, so it
    // is looked up by type alone.
    auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    const QImage image = corner->grab().toImage();
    int dark = 0;
    // Counts the pixels darker than 80 on the grey scale of 0 to 255. A blank corner would have
    // next to none, so more than five mean that text was drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    EXPECT_GT(dark, 5);
}

// Types into a cell and presses Enter, row after row on the same driver, so each row starts from
// what those before it stored: the refused 65540 falls back to the 7 of the first row, and the
// refused 86520.01 to the 7550 just typed. A letter in a number is dropped, so "3x00" becomes 300
// seconds, 30000 in the model.
TEST_F(TimesPage, ACellStoresWhenLeftAndARefusalPutsTheStoredValueBack)
{
    struct Case {
        int col;
        int row;
        const char* typed;
        uint32_t stored;
        const char* shown;
        size_t boxes;
    };
    page->ShowDriver(2);
    for (const Case& c : std::vector<Case>{{1, 1, "7", 7, "7", 0},
                                           {1, 1, "65540", 7, "7", 1},
                                           {1, 2, "12", 12, "12", 0},
                                           {2, 1, "75.5", 7550, "75.50", 0},
                                           {2, 1, "86520.01", 7550, "75.50", 1},
                                           {1, 2, "1.5", 15, "15", 0},  // laps take no point
                                           {2, 3, "3x00", 30000, "300.00", 0}}) {
        presenter.Clear();
        // The table counts its cells without the headings, so the grid's row and column are each
        // one less here.
        QLineEdit* editor = TypeIntoCell(grid, c.row - 1, c.col - 1, c.typed);
        ASSERT_NE(editor, nullptr);
        // Nothing is stored while typing: a refused number leaves no prefix behind.
        EXPECT_EQ(Boxes().size(), 0u) << c.typed;
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor commits after the key
        // Grid row 1 is round index 0, and row 3 is index 2, the final leg.
        const RaceResult& result = ResultOf(2, static_cast<uint8_t>(c.row - 1));
        EXPECT_EQ(c.col == 1 ? result.GetLaps() : result.GetTime(), c.stored) << c.typed;
        EXPECT_EQ(grid->Cell(c.col, c.row), c.shown) << c.typed;
        EXPECT_EQ(Boxes().size(), c.boxes) << c.typed;
    }
}


// The correction as started from the drivers screen, through the action under its unbook button.
// The grid on that screen must show the new lap count as soon as the dialog has closed, without
// the member being looked up again.
TEST_F(ModifyDialog, TheDriversScreenModifiesTheShownMemberAndShowsTheOutcome)
{
    QWidget window;
    window.resize(800, 560);
    auto* screen = new TDriversScr(&window);
    screen->resize(800, 560);
    Show(&window);
    TVantrelBaseScr::ShowScreen(screen);
    auto* grid = Find<TVantrelStringGrid>(screen, "TimesGrid");
    QAction* modify = Find<QWidget>(screen, "UnbookBtn")->findChild<QAction*>("ModifyResults1");
    ASSERT_NE(modify, nullptr);

    // No member shown: no dialog opens.
    EXPECT_FALSE(OpensADialog([&] { modify->trigger(); }));
    EXPECT_TRUE(Boxes().empty());

    auto* search = Find<QLineEdit>(screen, "SearchEdit");
    search->setFocus();
    search->setText("jones");
    // Part of the name in small letters is enough to find member 2, whose 4 laps in round 1 then
    // show in the grid.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(grid->Cell(1, 1), "4");
    EXPECT_TRUE(grid->isEnabled());
    InModal([](QDialog* modal) { Find<QPushButton>(modal, "AddOneLapBtn")->click(); }, [&] { modify->trigger(); });
    EXPECT_EQ(ResultOf(2, 0).GetLaps(), 5);
    EXPECT_EQ(grid->Cell(1, 1), "5");
}

}
