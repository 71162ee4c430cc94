#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "support/MainWindowRun.h"
#include "support/ScreenFixture.h"
#include "timing/race/MeetingProgression.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/main/StatusPanel.h"
#include "ui/personalbests/TMergePersonalBestDlgs.h"
#include "ui/personalbests/TPersonalBestScr.h"

namespace {

struct Entry {
    uint8_t track;
    int meeting;  // 0 or 1
    const char* className;
    const char* driver;
    BasicResult result;  // laps, race time and best lap in hundredths
};

// A store of two tracks, two meetings and two classes, saved where the program keeps it, and the
// main window showing the personal-best screen. The store lies in the data folder below the test's
// home directory.
class PersonalBestScreen : public ScreenTest {
protected:
    PersonalBestScreen()
    {
        std::filesystem::create_directories(gSettings.GetDataDirectory());
        Track home{};
        std::snprintf(home.name, sizeof home.name, "Home Track");
        gSettings.SetTrack(0, home);
        gSettings.Save();  // a settings file, so start-up asks for no region
        gPersonalBestManager.Clear();
        const int16_t meetings[] = {gPersonalBestManager.FindOrAddMeeting("01/11/2026", "November Club Meeting"),
                                    gPersonalBestManager.FindOrAddMeeting("06/12/2026", "December Club Meeting")};
        const std::vector<Entry> entries = {
            {0, 0, "Touring", "Alan Smith", {20, 30100, 1450}}, {0, 1, "Touring", "Alan Smith", {21, 30050, 1420}},
            {0, 0, "Touring", "Bob Jones", {19, 30200, 1500}},  {0, 1, "Buggy", "Dave Brown", {15, 30300, 1900}},
            {1, 1, "Touring", "Bob Jones", {22, 30000, 1300}},
        };
        for (const Entry& e : entries)
            gPersonalBestManager.AddResult(e.track, meetings[e.meeting],
                                           gPersonalBestManager.FindOrAddClass(e.className), e.driver, e.result);
        gPersonalBestManager.Save(gSettings.GetPersonalBestsFileName().c_str());
        run = std::make_unique<MainWindowRun>();
        run->window->ShowScreenWithButton(PersonalBestScr);
        screen = PersonalBestScr;
        best = Find<TVantrelStringGrid>(screen, "BestResultGrid");
        driver = Find<TVantrelStringGrid>(screen, "DriverResultGrid");
        classes = Find<TVantrelStringGrid>(screen, "ClassGrid");
        meetingGrid = Find<TVantrelStringGrid>(screen, "MeetingGrid");
    }
    ~PersonalBestScreen() override
    {
        run.reset();
        gPersonalBestManager.Clear();
    }

    void Click(const char* button) { Find<QPushButton>(screen, button)->click(); }
    static std::vector<QString> Rows(const TVantrelStringGrid* grid, int col)
    {
        std::vector<QString> texts;
        for (int row = 1; row < grid->RowCount(); ++row)
            texts.push_back(grid->Cell(col, row));
        return texts;
    }
    // Driver, track, class and meeting of every result in the store's file.
    static std::vector<std::string> StoredResults()
    {
        CPersonalBestManager stored;
        stored.Load(gSettings.GetPersonalBestsFileName().c_str());
        std::vector<std::string> texts;
        for (const CPersonalBestResult& result : stored.GetResults()) {
            std::string className;
            for (const CPersonalBestClass& pbClass : stored.GetClasses())
                if (pbClass.GetId() == result.GetClassId())
                    className = pbClass.GetName();
            texts.push_back(std::string(result.GetDriverName()) + " " + std::to_string(result.GetTrack()) + " " +
                            className + " " + stored.FindMeeting(result.GetMeetingId())->GetDescription());
        }
        return texts;
    }

    // Alan, Carl and Dave booked into the Winter Cup on Home Track, each with 20 laps in its one round.
    void BookWinterCup()
    {
        MakeClub();
        gMeeting.SetDescription("Winter Cup");
        gMeeting.SetTrackNumber(0);
        gMeeting.SetQualifyingRounds(1);
        Book({1, 3, 4});
        for (uint16_t member : {1, 3, 4}) {
            RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(0);
            result.SetLaps(20);
            result.SetTime(30000 + member);
        }
    }
    static std::vector<std::string> WinterCupResults()
    {
        std::vector<std::string> added;
        for (const std::string& result : StoredResults())
            if (result.find("Winter Cup") != std::string::npos)
                added.push_back(result);
        return added;
    }
    // The Winter Cup as booked, sorted into heats and saved in the file, ends with its last heat: its
    // personal bests are stored, or not, and the meeting is over.
    void EndWinterCup(const std::string& meetingFile)
    {
        gMeeting.SortRaces();
        MeetingFile::SaveAs(gMeeting, meetingFile.c_str());
        const uint8_t lastHeat = static_cast<uint8_t>(gMeeting.GetNoOfRaces() - 1);
        gMeeting.SetCurrentRace(lastHeat);
        MeetingProgression::MoveOnAndSave();
        EXPECT_THROW(MeetingProgression::RaceCompleted(lastHeat, 0, true), MeetingOverException);
        MainWindowRun::Settle();
    }
    void AddResults()
    {
        run->window->ShowScreenWithButton(PersonalBestScr);
        Find<QToolButton>(PersonalBestScr, "AddResultsBtn")->click();
    }
    // The button of the Meeting screen, clicked there; then back to the personal-best screen.
    void OnMeetingScreen(const char* button)
    {
        run->window->ShowScreenWithButton(MeetingScr);
        Find<QToolButton>(MeetingScr, button)->click();
        run->window->ShowScreenWithButton(PersonalBestScr);
    }
    std::string StatusText() const
    {
        MainWindowRun::Settle();
        return run->window->GetStatusPanelText(1).toStdString();
    }
    static std::string AsShown(const std::string& text) { return text.substr(0, TMainDlg::cStatusTextSize - 1); }

    static inline const std::string cWinterCupAdded = "Results added from current meeting";
    static inline const std::string cDavePassedOver =
        "\n\nPersonal bests of archive no. 4 passed over: no longer in the archive.";

    std::unique_ptr<MainWindowRun> run;
    QWidget* screen = nullptr;
    TVantrelStringGrid* best = nullptr;
    TVantrelStringGrid* driver = nullptr;
    TVantrelStringGrid* classes = nullptr;
    TVantrelStringGrid* meetingGrid = nullptr;
};

TEST_F(PersonalBestScreen, ShowsEachDriversBestAndTheChosenDriversResults)
{
    auto* tracks = Find<QComboBox>(screen, "ResultTrackCombo");
    auto* classCombo = Find<QComboBox>(screen, "ResultClassCombo");
    EXPECT_EQ(tracks->count(), 30);
    EXPECT_EQ(tracks->itemText(0), "Home Track");
    EXPECT_EQ(tracks->itemText(29), "");
    EXPECT_EQ(classCombo->currentText(), "Touring");
    EXPECT_EQ(Rows(best, 0), (std::vector<QString>{"Alan Smith", "Bob Jones"}));
    EXPECT_EQ(Rows(best, 1), (std::vector<QString>{"21 / 300.50", "19 / 302.00"}));
    EXPECT_EQ(Rows(best, 2), (std::vector<QString>{"14.20", "15.00"}));
    EXPECT_EQ(Rows(classes, 0), (std::vector<QString>{"Touring", "Buggy"}));
    EXPECT_EQ(Rows(meetingGrid, 1), (std::vector<QString>{"November Club Meeting", "December Club Meeting"}));

    best->SetCurrentCell(0, 1);
    EXPECT_EQ(Rows(driver, 0), (std::vector<QString>{"06/12/2026", "01/11/2026"}));
    EXPECT_EQ(Rows(driver, 1), (std::vector<QString>{"December Club Meeting", "November Club Meeting"}));
    EXPECT_EQ(Rows(driver, 2), (std::vector<QString>{"21 / 300.50", "20 / 301.00"}));

    // Another track: Bob alone; the driver grid is cut back to one empty row.
    tracks->setCurrentIndex(1);
    EXPECT_EQ(Rows(best, 0), std::vector<QString>{"Bob Jones"});
    EXPECT_EQ(Rows(driver, 0), std::vector<QString>{""});
}

TEST_F(PersonalBestScreen, DeletionsAskFirstAndRewriteTheStore)
{
    best->SetCurrentCell(0, 1);
    // Delete Result: No leaves everything, Yes takes Alan's December result from grid and file;
    // the best-results grid keeps its old best until the next refresh.
    driver->SetCurrentCell(0, 1);
    presenter.QueueAnswers({cMessageNo});
    Click("DeleteResultBtn");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "This will delete the selected result.\n\nThis cannot be undone. Are you sure?");
    EXPECT_EQ(Boxes()[0].caption, "Are You Sure?");
    EXPECT_EQ(StoredResults().size(), 5u);
    presenter.QueueAnswers({cMessageYes});
    Click("DeleteResultBtn");
    EXPECT_EQ(Rows(driver, 1), std::vector<QString>{"November Club Meeting"});
    EXPECT_EQ(best->Cell(1, 1), "21 / 300.50");
    EXPECT_EQ(StoredResults(), (std::vector<std::string>{"Alan Smith 0 Touring November Club Meeting",
                                                         "Bob Jones 0 Touring November Club Meeting",
                                                         "Dave Brown 0 Buggy December Club Meeting",
                                                         "Bob Jones 1 Touring December Club Meeting"}));

    // Remove Driver: Alan's row goes and the driver grid follows the row now current.
    best->SetCurrentCell(0, 1);
    presenter.QueueAnswers({cMessageYes});
    Click("DeleteDriverBtn");
    EXPECT_EQ(Boxes().back().text, "This will delete Personal Best times for 'Alan Smith' (for this track and class)\n\n"
                                   "This cannot be undone. Are you sure?");
    EXPECT_EQ(Rows(best, 0), std::vector<QString>{"Bob Jones"});
    EXPECT_EQ(Rows(driver, 1), std::vector<QString>{"November Club Meeting"});
    EXPECT_EQ(StoredResults().size(), 3u);
    // The last driver of the track and class: its row is emptied, and so is the driver grid.
    presenter.QueueAnswers({cMessageYes});
    Click("DeleteDriverBtn");
    EXPECT_EQ(Rows(best, 0), std::vector<QString>{""});
    EXPECT_EQ(Rows(driver, 0), std::vector<QString>{""});
    EXPECT_EQ(StoredResults(), (std::vector<std::string>{"Dave Brown 0 Buggy December Club Meeting",
                                                         "Bob Jones 1 Touring December Club Meeting"}));
    // An empty row is no driver: nothing is asked.
    const size_t asked = Boxes().size();
    Click("DeleteDriverBtn");
    Click("DeleteResultBtn");
    EXPECT_EQ(Boxes().size(), asked);

    // Remove Class and Remove Meeting, on the overview page.
    Find<QTabWidget>(screen, "PageControl")->setCurrentIndex(1);
    classes->SetCurrentCell(0, 2);
    presenter.QueueAnswers({cMessageYes});
    Click("DeleteClassBtn");
    EXPECT_EQ(Boxes().back().text, "This will delete all Personal Best times for 'Buggy'\n\nThis cannot be undone. Are you sure?");
    EXPECT_EQ(Rows(classes, 0), std::vector<QString>{"Touring"});
    EXPECT_EQ(StoredResults(), std::vector<std::string>{"Bob Jones 1 Touring December Club Meeting"});
    meetingGrid->SetCurrentCell(0, 2);
    presenter.QueueAnswers({cMessageYes});
    Click("DeleteMeetingBtn");
    EXPECT_EQ(Boxes().back().text,
              "This will delete all Personal Best times for 'December Club Meeting'\n\nThis cannot be undone. Are you sure?");
    EXPECT_EQ(Rows(meetingGrid, 1), std::vector<QString>{"November Club Meeting"});
    EXPECT_TRUE(StoredResults().empty());
}

TEST_F(PersonalBestScreen, MergesRefuseMissingOrSameChoicesThenMergeAndRewriteTheStore)
{
    struct Step {
        int source, target;  // -1 for none chosen
        const char* refusal;  // null when the dialog merges and closes
    };
    const std::vector<Step> steps = {
        {-1, 1, "Please select a Source and Target class"},
        {0, 0, "Source and Target cannot be the same"},
        {1, 0, nullptr},
    };
    std::vector<std::string> shown;
    bool stayedOpen = true;
    WhenModal([&](QWidget* dialog) {
        auto* source = Find<QComboBox>(dialog, "SourceClassCombo");
        auto* target = Find<QComboBox>(dialog, "TargetClassCombo");
        EXPECT_EQ(source->currentIndex(), -1);
        for (const Step& step : steps) {
            presenter.Clear();
            source->setCurrentIndex(step.source);
            target->setCurrentIndex(step.target);
            Find<QPushButton>(dialog, "OkBtn")->click();
            for (const auto& box : Boxes())
                shown.push_back(box.text);
            if (step.refusal)
                stayedOpen = stayedOpen && dialog->isVisible();
        }
    });
    Click("MergeClassesBtn");
    EXPECT_EQ(shown, (std::vector<std::string>{steps[0].refusal, steps[1].refusal}));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(MergePersonalBestClassDlg->isVisible());
    EXPECT_EQ(Rows(classes, 0), std::vector<QString>{"Touring"});
    EXPECT_EQ(StoredResults()[3], "Dave Brown 0 Touring December Club Meeting");

    // Drivers: Cancel changes nothing; OK gives Bob's results to Alan.
    WhenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    Click("MergeDriversBtn");
    EXPECT_EQ(StoredResults().size(), 5u);
    WhenModal([](QWidget* dialog) {
        auto* source = Find<QComboBox>(dialog, "SourceDriverCombo");
        auto* target = Find<QComboBox>(dialog, "TargetDriverCombo");
        source->setCurrentIndex(source->findText("Bob Jones"));
        target->setCurrentIndex(target->findText("Alan Smith"));
        Find<QPushButton>(dialog, "OkBtn")->click();
    });
    Click("MergeDriversBtn");
    EXPECT_EQ(Rows(best, 0), (std::vector<QString>{"Alan Smith", "Dave Brown"}));
    const std::vector<std::string> stored = StoredResults();
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const std::string& s) { return s.rfind("Alan Smith", 0) == 0; }),
              4);
}

TEST_F(PersonalBestScreen, AddResultsWithoutArchiveOrMeetingChangesNothing)
{
    auto* add = Find<QToolButton>(screen, "AddResultsBtn");
    add->click();
    MakeClub();
    gMeeting.Reset(false);
    add->click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Please load an archive first.");
    // The store raises its own code 33, whose text is the message table's.
    EXPECT_EQ(Boxes()[1].text, "No meeting is loaded");
    EXPECT_EQ(StoredResults().size(), 5u);
    EXPECT_EQ(gPersonalBestManager.GetResults().size(), 5u);
}

TEST_F(PersonalBestScreen, AddResultsCountsFinalsAsTheMeetingsTrackSays)
{
    // Home Track does not count finals: the qualifying result goes in, not the better final.
    Track home = gSettings.GetTrack(0);
    home.countFinalsForPBs = 0;
    gSettings.SetTrack(0, home);
    MakeClub();
    gMeeting.SetDescription("Winter Cup");
    gMeeting.SetTrackNumber(0);
    gMeeting.SetQualifyingRounds(1);
    gMeeting.SetFinalRounds(1);
    Book({1});
    for (auto [round, laps] : {std::pair<uint8_t, uint16_t>{0, 23}, {1, 25}}) {
        RaceResult& result = gMeeting.GetBookedDriver(1).GetRoundResult(round);
        result.SetLaps(laps);
        result.SetTime(30000);
    }
    Find<QToolButton>(screen, "AddResultsBtn")->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Results added from current meeting");
    EXPECT_EQ(Boxes()[0].caption, "Success");
    EXPECT_EQ(StoredResults().back(), "Alan Smith 0 Touring Winter Cup");
    EXPECT_EQ(Rows(best, 1), (std::vector<QString>{"23 / 300.00", "19 / 302.00"}));
    EXPECT_EQ(Rows(meetingGrid, 1).back(), "Winter Cup");
}

// A booked member deleted from the archive since: the others' results go in all the same, and the
// box says who was passed over.
TEST_F(PersonalBestScreen, AddResultsPassesOverADriverNoLongerInTheArchive)
{
    BookWinterCup();
    gArchive.DeleteMember(4);
    Find<QToolButton>(screen, "AddResultsBtn")->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cWinterCupAdded + cDavePassedOver});
    EXPECT_EQ(WinterCupResults(), (std::vector<std::string>{"Alan Smith 0 Touring Winter Cup", "Carl Smithers 0 Touring Winter Cup"}));
    EXPECT_EQ(Rows(meetingGrid, 1).back(), "Winter Cup");
}

// Dave, a guest, is deleted from the archive once the Winter Cup's results are stored; they are added
// again after Alan's result is corrected: Dave's best stays, Alan's and Carl's are replaced.
TEST_F(PersonalBestScreen, ASecondAddKeepsTheBestOfADriverDeletedSince)
{
    BookWinterCup();
    auto* add = Find<QToolButton>(screen, "AddResultsBtn");
    add->click();
    gArchive.DeleteMember(4);
    gMeeting.GetBookedDriver(1).GetRoundResult(0).SetLaps(21);
    add->click();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cWinterCupAdded, cWinterCupAdded + cDavePassedOver}));
    EXPECT_EQ(WinterCupResults(), (std::vector<std::string>{"Dave Brown 0 Buggy Winter Cup", "Alan Smith 0 Touring Winter Cup",
                                                            "Carl Smithers 0 Touring Winter Cup"}));
    EXPECT_EQ(Rows(best, 1).front(), "21 / 300.01");
}

// A folder stands where the store goes when the Winter Cup's last heat ends: the status bar says the
// personal bests are not saved until the store is saved or another meeting is opened, and a text
// shown since is not taken for it.
TEST_F(PersonalBestScreen, TheStatusTextOfPersonalBestsNotSavedGoesWithItsCause)
{
    const std::string store = gSettings.GetPersonalBestsFileName();
    const std::string meetingFile = home.File("winter.kmt");
    const std::string notSaved = AsShown("Personal bests not saved: Could not save to '" + store +
                                         "'. File may be read-only or on a write-protected disk.");
    ScriptedChooser chooser;
    auto unblock = [&] { std::filesystem::remove(store); };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string left;
    };
    for (const Case& c : std::vector<Case>{
             {"Add Results", [&] { unblock(); AddResults(); }, ""},
             {"Add Results refused again", [&] { AddResults(); }, notSaved},
             {"New", [&] { OnMeetingScreen("NewMeetingBtn"); }, ""},
             {"Load", [&] {
                  chooser.answers = {meetingFile};
                  OnMeetingScreen("LoadMeetingBtn");
              }, ""},
             {"a text shown since", [&] {
                  StatusMessageSink::Show("Printed on Office.");
                  unblock();
                  AddResults();
              },
              "Printed on Office."}}) {
        BookWinterCup();
        gSettings.SetPrintHeatsCopies(0);
        gSettings.SetPrintOverallCopies(0);
        std::filesystem::remove(store);
        std::filesystem::create_directories(store);
        EndWinterCup(meetingFile);
        ASSERT_EQ(StatusText(), notSaved) << c.name;
        c.act();
        EXPECT_EQ(StatusText(), c.left) << c.name;
        std::filesystem::remove_all(store);
        presenter.Clear();
    }
}

// The Winter Cup's last heat is not printed: the status bar tells that with the personal bests' text
// of the meeting's end, before it. Once that text no longer holds, the printout's failure stays.
TEST_F(PersonalBestScreen, APrintoutsFailureToldWithThePersonalBestsTextStaysWhenThatTextGoes)
{
    const std::string store = gSettings.GetPersonalBestsFileName();
    const std::string meetingFile = home.File("winter.kmt");
    const std::string notSaved = "personal bests not saved: Could not save to '" + store +
                                 "'. File may be read-only or on a write-protected disk.";
    const std::string passedOver = "personal bests of archive no. 4 passed over: no longer in the archive";
    const std::string notPrinted = "Automatic printout failed: No printer chosen (Settings screen, \"Printing\" tab).";
    ScriptedChooser chooser;
    struct Case {
        const char* name;
        bool storeBlocked;  // else Dave is deleted from the archive
        std::function<void()> act;
    };
    for (const Case& c : std::vector<Case>{
             {"the store saved by Add Results", true, [&] {
                  std::filesystem::remove(store);
                  AddResults();
              }},
             {"New after the store failed", true, [&] { OnMeetingScreen("NewMeetingBtn"); }},
             {"Add Results after a driver passed over", false, [&] { AddResults(); }},
             {"Load after a driver passed over", false, [&] {
                  chooser.answers = {meetingFile};
                  OnMeetingScreen("LoadMeetingBtn");
              }}}) {
        BookWinterCup();
        gSettings.SetPrinterName("");
        gSettings.SetPrintHeatsCopies(1);
        gSettings.SetPrintOverallCopies(0);
        std::filesystem::remove(store);
        if (c.storeBlocked)
            std::filesystem::create_directories(store);
        else
            gArchive.DeleteMember(4);
        EndWinterCup(meetingFile);
        ASSERT_EQ(StatusText(), AsShown(notPrinted + "; " + (c.storeBlocked ? notSaved : passedOver))) << c.name;
        c.act();
        EXPECT_EQ(StatusText(), notPrinted) << c.name;
        std::filesystem::remove_all(store);
        presenter.Clear();
    }
}

// The Winter Cup ends with two of its drivers deleted from the archive and its last heat not printed: the
// printout's failure, which the operator must act on, shows whole in the status bar at the window's
// largest size and at its smallest, the drivers passed over after it.
TEST_F(PersonalBestScreen, TheAutomaticPrintoutsFailureShowsWholeBesideTheDriversPassedOver)
{
    const QString notPrinted = "Automatic printout failed: No printer chosen (Settings screen, \"Printing\" tab).";
    BookWinterCup();
    gSettings.SetPrinterName("");
    gSettings.SetPrintHeatsCopies(1);
    gSettings.SetPrintOverallCopies(0);
    gArchive.DeleteMember(3);
    gArchive.DeleteMember(4);
    EndWinterCup(home.File("winter.kmt"));
    auto* panel = run->window->findChild<StatusPanel*>("StatusPanel");
    ASSERT_NE(panel, nullptr);
    for (const QSize size : {QSize(800, 600), QSize(652, 400)}) {
        run->window->resize(size);
        MainWindowRun::Settle();
        ASSERT_EQ(run->window->size(), size);
        EXPECT_TRUE(panel->ShownText().startsWith(notPrinted))
            << size.width() << ": " << panel->ShownText().toStdString();
    }
}

// A store that cannot be read at start-up is set aside, and the status bar says so; that stays true
// and stays told through a meeting named on the command line, New, Load and Add Results.
TEST_F(PersonalBestScreen, TheStartUpTextOfAStoreThatCouldNotBeReadStaysWhileItHolds)
{
    run.reset();
    const std::string store = gSettings.GetPersonalBestsFileName();
    const std::string meetingFile = home.File("winter.kmt");
    BookWinterCup();
    gArchive.SaveAs(home.File("club.kar").c_str());  // the meeting's file names it
    MeetingFile::SaveAs(gMeeting, meetingFile.c_str());
    std::ofstream(store) << "not a store";
    run = std::make_unique<MainWindowRun>(std::vector<std::string>{"vantrel", meetingFile});
    ASSERT_TRUE(gMeeting.IsLoaded());
    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(gSettings.GetDataDirectory()))
        if (entry.path().filename().string().starts_with("PersonalBests-"))
            aside = entry.path().string();
    const std::string told = AsShown("Personal bests could not be read; the file was kept as '" + aside + "'.");
    ScriptedChooser chooser;
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    for (const Case& c : std::vector<Case>{
             {"the meeting named on the command line", [] {}},
             {"Add Results", [&] { AddResults(); }},
             {"Load", [&] {
                  chooser.answers = {meetingFile};
                  OnMeetingScreen("LoadMeetingBtn");
              }},
             {"New", [&] { OnMeetingScreen("NewMeetingBtn"); }}}) {
        c.act();
        EXPECT_EQ(StatusText(), told) << c.name;
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cWinterCupAdded});
}

TEST_F(PersonalBestScreen, SaveAsWebWritesEveryListToTheChosenPage)
{
    std::vector<FileChooserRequest> asked;
    const std::string page = home.File("bests.htm");
    SetFileChooserScript([&](const FileChooserRequest& request) {
        asked.push_back(request);
        return asked.size() == 1 ? std::string() : page;
    });
    Find<QToolButton>(screen, "SaveAsHtmlBtn")->click();
    EXPECT_FALSE(std::filesystem::exists(page)) << "cancelled";
    Find<QToolButton>(screen, "SaveAsHtmlBtn")->click();
    SetFileChooserScript(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Save As Web");
    EXPECT_EQ(asked[0].filter, "Web Page (*.htm; *.html)|*.htm;*.html");
    EXPECT_EQ(asked[0].defaultSuffix, "htm");
    EXPECT_EQ(asked[0].startFolder, gSettings.GetWebOutputDirectory());
    std::ifstream file(page);
    const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* text : {"Home Track", "Touring", "Buggy", "Alan Smith", "Dave Brown"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
}

}  // namespace
