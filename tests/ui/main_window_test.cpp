/*
 * Drives the program's main window through gtest: its commands and shortcuts, screen switching,
 * status texts, file choosers, start-up with and without command-line files, and closing. A test
 * usually prepares the global settings, meeting, archive and championship, then builds a
 * MainWindowRun, after which MainDlg and the screen pointers can be used. Input comes as key
 * presses, clicks, signals or calls from other threads, and MainWindowRun::Settle lets its effects
 * arrive before the panels, boxes or globals are checked. Modal dialogs block their caller, so
 * their answers are set up before the step that opens them. Those globals and the message
 * presenter are shared by the whole process, which is why tests reset them and clear the recorded
 * boxes.
 */
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/DisplayViews.h"
#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "platform/ThreadPriority.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"
#include "support/AmbRcSimulator.h"
#include "support/DumpAllowance.h"
#include "support/FakeUsbTree.h"
#include "support/KindFiles.h"
#include "support/MainWindowRun.h"
#include "ui/main/StatusPanel.h"
#include "support/ScreenChild.h"
#include "support/ScreenFixture.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "support/UiApp.h"
#include "support/XServer.h"
#include "support/XWindowManager.h"
#include "timing/devices/AudioOut.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/meeting/TMeetingScr.h"

namespace {

// A fresh home with a settings file, so no region question comes; boxes recorded.
class MainWindow : public UiApp {
protected:
    // The home member is constructed before this body runs, so the default settings are saved with
    // the temporary home already in place. Boxes are cleared because the presenter is shared, and
    // one recorded by an earlier test would spoil the exact comparisons made through BoxTexts.
    MainWindow()
    {
        gSettings = Settings();
        gSettings.Save();
        DefaultMessagePresenter().Clear();
    }
    // Puts the defaults back in memory, so that a region or port a test has set does not reach the
    // next one. The body runs before home is destroyed.
    ~MainWindow() override { gSettings = Settings(); }

    // Copies the recorded texts in the order the boxes came, so a comparison with a whole vector
    // checks number, order and wording at once.
    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : DefaultMessagePresenter().GetBoxes())
            texts.push_back(box.text);
        return texts;
    }

    TempHome home;
    DumpAllowance allowance;
};

// Worker threads reaching the window. Not a *Concurrency suite: the window starts Qt's own threads
// (the session bus), which the thread sanitizer cannot follow; the hand-off's races are in the
// platform's HandOffConcurrency.
using MainWindowThreads = MainWindow;

// Reads the global pointers at the time of the call and returns them by value. Call it while a run
// exists, and do not keep the list for a later run.
std::vector<TVantrelBaseScr*> AllScreens()
{
    return {MeetingScr, DriversScr, PracticeScr, RaceScr, ResultsScr, ArchiveScr, ChampScr, PersonalBestScr, SettingsScr};
}

// Adds one for each visible screen. Qt reports a child of a hidden window as not visible, so the
// count says something only while the main window is shown.
int VisibleScreens()
{
    int visible = 0;
    for (TVantrelBaseScr* screen : AllScreens())
        visible += screen->isVisible();
    return visible;
}

// Searches the window's whole tree and gives null when the name is not there. Several screens have
// actions of the same name, such as SaveAll1, so this suits only names that belong to the window
// itself.
QAction* Action(const char* name) { return MainDlg->findChild<QAction*>(name); }

}  // namespace

TEST_F(MainWindow, ActionsAndButtonsAreAsTheTableHasThem)
{
    MainWindowRun run;
    // One command as its action has it, with the tool button that stands for it. The button is
    // checked by its default action alone, since Qt takes a tool button's text, hint and enabled
    // state from that action.
    struct Row {
        const char* action;
        const char* caption;
        const char* shortcut;
        bool enabled;
        const char* button;
        const char* hint;
    };
    const std::vector<Row> rows = {
        {"ShowMeetingScreen", "&Meeting", "Alt+M", true, "MeetingScreenBtn", "Create, load and save Meetings"},
        {"ShowDriversScreen", "&Drivers", "Alt+D", false, "DriversScreenBtn",
         "Book drivers in, sort races, correct results"},
        {"ShowRaceScreen", "&Race", "Alt+R", false, "RaceScreenBtn", "Run races"},
        {"ShowResultsScreen", "R&esults", "Alt+E", false, "ResultsScreenBtn", "Print results, save results as HTML"},
        {"ShowArchiveScreen", "Arc&hive", "Alt+H", true, "ArchiveScreenBtn", "Create and modify Archive members"},
        {"ShowChampScreen", "&Champ", "Alt+C", true, "ChampScreenBtn",
         "Create, load and save Championhsips. View, print and edit championship points"},
        {"ShowPbScreen", "PBs", "", true, "PbScreenBtn", "Personal Best Times"},
        {"ShowPracticeScreen", "Practice", "", true, "PracticeScreenBtn", "Time free practice"},
        {"ShowSettingsScreen", "Sett&ings", "Alt+I", true, "SettingsScreenBtn", "Modify Vantrel settings"},
    };
    for (const Row& row : rows) {
        QAction* action = Action(row.action);
        ASSERT_NE(action, nullptr) << row.action;
        EXPECT_EQ(action->text(), row.caption);
        // An empty shortcut makes an empty QKeySequence, which equals that of an action without a
        // key. The rows for PBs and Practice therefore prove that these two have none.
        EXPECT_EQ(action->shortcut(), QKeySequence(row.shortcut)) << row.action;
        EXPECT_EQ(action->isEnabled(), row.enabled) << row.action;
        EXPECT_EQ(action->toolTip(), row.hint);
        auto* button = MainDlg->findChild<QToolButton*>(row.button);
        ASSERT_NE(button, nullptr) << row.button;
        EXPECT_EQ(button->defaultAction(), action);
    }
    QAction* dump = Action("TakeDumpActionItem");
    EXPECT_EQ(dump->shortcut(), QKeySequence("Ctrl+Alt+D"));
    EXPECT_TRUE(dump->associatedObjects().contains(MainDlg)) << "a window action";
    // The screens have tool bars of their own.
    // The dialogs are windows of their own (a tab bar's scroll buttons are tool buttons too).
    const QList<QToolButton*> buttons = MainDlg->findChildren<QToolButton*>();
    const auto onScreens = std::count_if(buttons.begin(), buttons.end(), [](QToolButton* button) {
        return button->window() != MainDlg || MainDlg->centralWidget()->isAncestorOf(button);
    });
    EXPECT_EQ(buttons.size() - onScreens, 9 + 1) << "nine buttons and the tool bar's extension";
    EXPECT_EQ(MainDlg->GetStatusPanelText(0).toStdString(), "v1.0");
    EXPECT_EQ(MainDlg->windowTitle(), QApplication::applicationName());

    // The number is compared with what it was before, not with zero, so dumps counted earlier do
    // not matter. Two presses must add two: the second is not dropped as a repeat.
    const int before = DumpsWritten();
    QTest::keyClick(MainDlg, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(MainDlg, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(DumpsWritten(), before + 2);
}

TEST_F(MainWindow, OneScreenIsShownAtATimeWithItsButtonDown)
{
    MainWindowRun run;
    EXPECT_EQ(MainDlg->GetCurrentScreen(), MeetingScr);
    EXPECT_TRUE(Action("ShowMeetingScreen")->isChecked());
    EXPECT_EQ(VisibleScreens(), 1);

    // Panel 2 holds the screen's own text. Showing the screen that is already current has to be no
    // switch at all, as a switch would empty this panel, which the Archive step further down
    // checks.
    MainDlg->SetScreenStatusText("Drag a class to order it");
    MainDlg->ShowScreenWithButton(MeetingScr);
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), "Drag a class to order it") << "the screen already shown";

    QTest::keyClick(MainDlg, Qt::Key_H, Qt::AltModifier);
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetCurrentScreen(), ArchiveScr);
    EXPECT_TRUE(Action("ShowArchiveScreen")->isChecked());
    EXPECT_FALSE(Action("ShowMeetingScreen")->isChecked());
    EXPECT_EQ(VisibleScreens(), 1);
    EXPECT_TRUE(ArchiveScr->isEnabled());
    EXPECT_FALSE(MeetingScr->isEnabled());
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), "") << "a switch clears the screen text";

    QTest::keyClick(MainDlg, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(MainDlg->GetCurrentScreen(), ArchiveScr) << "no meeting, no Drivers screen";
    // A stand-alone button with the object name the window looks for, put on the screen before the
    // update. The test can so see UpdateSaveAllButtons reach a button by its name.
    auto* saveAll = new QToolButton(MeetingScr);
    saveAll->setObjectName("SaveAllBtn");
    gMeeting.New(false);
    MainDlg->UpdateSaveAllButtons();
    MainWindowRun::Settle();
    // The Archive screen is current here, so MeetingScr is disabled and isEnabled() would be false
    // for everything on it. isEnabledTo asks only about the widgets below MeetingScr, which gives
    // the button's own state.
    EXPECT_TRUE(saveAll->isEnabledTo(MeetingScr));
    for (const char* name : {"ShowDriversScreen", "ShowRaceScreen", "ShowResultsScreen"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    QTest::keyClick(MainDlg, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(MainDlg->GetCurrentScreen(), DriversScr);

    // ShowScreen is called directly, past the action, so it is the call itself that must do
    // nothing. The meeting is loaded by now, so the hidden window is the one thing that can hold
    // the race screen back.
    MainDlg->hide();
    MainDlg->ShowScreen(RaceScr);
    EXPECT_EQ(MainDlg->GetCurrentScreen(), DriversScr) << "nothing while the window is hidden";
}

// Swallows the shortcut events that reach the actions it watches, noting each, so that a key is seen
// to reach its command without the command running.
class ShortcutProbe : public QObject {
public:
    // The probe must live as long as its watching is wanted; Qt drops an event filter when the
    // filter object is destroyed. An action created after this call is not watched.
    void Watch(QAction* action) { action->installEventFilter(this); }
    std::vector<QObject*> reached;

protected:
    // Returning true ends the event's delivery, so the action does not trigger and no dialog or
    // screen switch follows. Events of other types pass on unchanged, which keeps the actions'
    // enabled states and texts working.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached.push_back(watched);
        return true;
    }
};

// Every key of a screen's commands and of the main window, pressed inside a field of the screen (the
// race screen has none: its cars grid): each reaches its one command, none is taken by the field. The
// key of a greyed command (with no member shown Book, Unbook, Add and Delete, with nothing running
// Stop, off the points page Insert) reaches none.
TEST_F(MainWindow, EveryKeyOfAScreenReachesItsCommandFromInsideItsFields)
{
    MainWindowRun run;
    gArchive.New();
    gMeeting.New(true);
    gChampionship.New();
    MainDlg->UpdateSaveAllButtons();
    MainDlg->ShowScreen(SettingsScr);  // each screen below is shown anew, with the meeting
    MainWindowRun::Settle();
    ShortcutProbe probe;
    // findChildren goes down through the screens as well, so one probe sees the window's commands
    // and every screen's. A key taken by the wrong action is then noted, not missed.
    for (QAction* action : MainDlg->findChildren<QAction*>())
        probe.Watch(action);

    struct Key {
        const char* action;
        const char* key;
        bool greyed = false;
    };
    // The field is given as a function because it is looked up only once its screen is shown; the
    // screen pointer itself is copied when the table is built.
    struct Screen {
        TVantrelBaseScr* screen;
        std::function<QWidget*()> field;
        std::vector<Key> keys;
    };
    // The inner lambda outlives this call, yet its reference stays good: it is bound to the global
    // screen pointer passed in, not to a local. The field's name is captured by value and points
    // to a string literal.
    const auto named = [](TVantrelBaseScr*& screen, const char* name) {
        return [&screen, name]() -> QWidget* { return Find<QWidget>(screen, name); };
    };
    // These are pressed on each screen in addition to its own keys, which shows that no screen's
    // command or field takes a key of the window. PBs and Practice are left out, having no
    // shortcut.
    const std::vector<Key> windowKeys = {{"ShowMeetingScreen", "Alt+M"}, {"ShowDriversScreen", "Alt+D"},
                                         {"ShowRaceScreen", "Alt+R"},    {"ShowResultsScreen", "Alt+E"},
                                         {"ShowArchiveScreen", "Alt+H"}, {"ShowChampScreen", "Alt+C"},
                                         {"ShowSettingsScreen", "Alt+I"}, {"TakeDumpActionItem", "Ctrl+Alt+D"}};
    const std::vector<Screen> screens = {
        {MeetingScr, named(MeetingScr, "DescriptionEdit"),
         {{"New1", "Ctrl+N"}, {"NewfromTemplate1", "Ctrl+T"}, {"Load1", "Ctrl+L"}, {"SaveAll1", "Ctrl+S"}}},
        {DriversScr, named(DriversScr, "SearchEdit"),
         {{"Cancel1", "Esc"}, {"BookDriverIn1", "Ctrl+B", true}, {"UnbookDriver1", "Ctrl+U", true},
          {"NewArchiveNo1", "Ctrl+N"}, {"List1", "Ctrl+L"}, {"Table1", "Ctrl+T"}, {"Sort1", "Ctrl+O"},
          {"Print1", "Ctrl+P"}, {"SaveAll1", "Ctrl+S"}}},
        {RaceScr, named(RaceScr, "CarsGrid"),
         {{"Go1", "Ctrl+G"}, {"Stop1", "Ctrl+T", true}, {"N30s1", "Ctrl+3"}, {"N10s1", "Ctrl+1"},
          {"SelectRaceRound1", "Ctrl+R"}, {"CrystalFinder1", "Ctrl+F"}, {"ShowMarshalls1", "Ctrl+A"},
          {"ShowPredictions1", "Ctrl+P"}, {"SaveAll1", "Ctrl+S"}, {"TopDrivers", "Up"}, {"BottomDrivers1", "Down"}}},
        {ResultsScr, named(ResultsScr, "RaceEdit"), {{"Print1", "Ctrl+P"}, {"SaveAsWeb1", "Ctrl+W"}}},
        {ArchiveScr, named(ArchiveScr, "SearchEdit"),
         {{"New1", "Ctrl+W"}, {"Load1", "Ctrl+L"}, {"SaveAll1", "Ctrl+S"}, {"Cancel1", "Esc"},
          {"NewArchiveNo1", "Ctrl+N"}, {"AddToArchive1", "Ctrl+A", true}, {"DeleteFromArchive1", "Ctrl+T", true},
          {"PrintMemberList", "Ctrl+P"}}},
        {ChampScr, named(ChampScr, "DescriptionEdit"),
         {{"NewChampionship1", "Ctrl+W"}, {"LoadChampionship1", "Ctrl+L"}, {"AddPoints1", "Ctrl+A"},
          {"ChampionshipDetails1", "Ctrl+T"}, {"ChampionshipPoints1", "Ctrl+O"}, {"PrintPoints1", "Ctrl+P"},
          {"SaveAll1", "Ctrl+S"}, {"InsertMember1", "Ctrl+N", true}}},
        {PracticeScr, named(PracticeScr, "MinLapBox"),
         {{"Stop1", "Ctrl+T", true}, {"Go1", "Ctrl+G"}, {"Print1", "Ctrl+P"}, {"Clear1", "Ctrl+L"}}},
    };
    for (const Screen& s : screens) {
        MainDlg->ShowScreen(s.screen);
        MainWindowRun::Settle();
        QWidget* field = s.field();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field) << field->objectName().toStdString();
        // Null for the race screen's grid, where the text checks are skipped. For a line edit, the
        // text "5" is the marker: a key that the field handled itself would leave a selection or
        // another text behind.
        auto* edit = qobject_cast<QLineEdit*>(field);
        if (edit)
            edit->setText("5");
        std::vector<Key> keys = s.keys;
        keys.insert(keys.end(), windowKeys.begin(), windowKeys.end());
        for (const Key& k : keys) {
            // The screen's direct children are searched first because names such as New1, SaveAll1
            // and Print1 exist on several screens, and a search of the whole window could return
            // another screen's action. The window's own keys are not found there and fall to the
            // second search.
            QAction* action = s.screen->findChild<QAction*>(k.action, Qt::FindDirectChildrenOnly);
            if (!action)
                action = MainDlg->findChild<QAction*>(k.action);
            ASSERT_NE(action, nullptr) << k.action;
            EXPECT_EQ(action->shortcut(), QKeySequence(k.key)) << k.action;
            probe.reached.clear();
            QTest::keySequence(field, QKeySequence(k.key));
            // A disabled action takes no shortcut, so the key goes on to the field. On the Drivers
            // screen Ctrl+U then empties the edit, and without setting "5" again the next key's
            // text check would fail for the wrong reason.
            if (k.greyed) {
                EXPECT_TRUE(probe.reached.empty()) << field->objectName().toStdString() << " " << k.key;
                if (edit)
                    edit->setText("5");  // the field's own key (Ctrl+A selects, Ctrl+U deletes)
                continue;
            }
            // The whole list is compared, so the right action reached twice, or a second action
            // reached as well, fails just as a missing one does.
            EXPECT_EQ(probe.reached, std::vector<QObject*>{action}) << field->objectName().toStdString() << " " << k.key;
            if (edit) {
                EXPECT_FALSE(edit->hasSelectedText()) << k.key;
                EXPECT_EQ(edit->text(), "5") << field->objectName().toStdString() << " " << k.key;
            }
        }
    }

    // A cell of the Drivers screen's race table: the page's own keys and its screen's.
    MainDlg->ShowScreen(DriversScr);
    // The race grid is on the table page, so that page has to be in front before a cell editor is
    // opened in it and given the focus.
    static_cast<TDriversScr*>(DriversScr)->ShowTablePage();
    QLineEdit* cell = OpenCellEditor(Find<QTableWidget>(DriversScr, "RaceGrid"), 0, 0);
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    // InsertSpace1 and DeleteSpace1 are the page's commands and List1 the screen's. Reaching all
    // three from the cell shows that neither level hides the other. The size is asserted first
    // because the name is read from the first entry.
    for (const Key& k : std::vector<Key>{{"InsertSpace1", "Ctrl+F9"}, {"DeleteSpace1", "Ctrl+F10"}, {"List1", "Ctrl+L"}}) {
        probe.reached.clear();
        QTest::keySequence(cell, QKeySequence(k.key));
        ASSERT_EQ(probe.reached.size(), 1u) << k.key;
        EXPECT_EQ(probe.reached[0]->objectName().toStdString(), k.action);
    }
}

// Every file chooser of the screens (the settings' folder chooser has no title of its own), with the web
// folder missing as on a new PC, then the data folder too: each starts in the nearest folder that exists,
// the home folder when none of them does, never the working directory.
TEST_F(MainWindow, EveryChooserStartsInTheNearestFolderThatExists)
{
    MainWindowRun run;
    gArchive.New();
    gMeeting.New(true);
    gChampionship.New();
    gSettings.SetEnableAutoWebOutput(true);  // the web folder can be chosen
    MainDlg->UpdateSaveAllButtons();
    MainDlg->ShowScreen(SettingsScr);  // each screen below is shown anew, with the meeting
    MainWindowRun::Settle();
    // These two pin what the test rests on: the data folder lies directly in the home and the web
    // folder inside the data folder. The expected folders below are built from that.
    ASSERT_EQ(std::string(gSettings.GetDataDirectory()), home.File("Race Data/"));
    ASSERT_EQ(std::string(gSettings.GetWebOutputDirectory()), home.File("Race Data/Web"));

    const auto button = [](TVantrelBaseScr*& screen, const char* name) {
        return [&screen, name] { Find<QAbstractButton>(screen, name)->click(); };
    };
    const auto item = [](TVantrelBaseScr*& screen, const char* name, const char* text) {
        return [&screen, name, text] { MenuAction(Find<QToolButton>(screen, name), text)->trigger(); };
    };
    // One way to open a chooser: the screen to show first, the click or menu item, and the
    // expected title. An empty title means that the title is not compared, only the folder.
    struct Chooser {
        TVantrelBaseScr* screen;
        std::function<void()> open;
        const char* title;
    };
    const std::vector<Chooser> choosers = {
        {MeetingScr, button(MeetingScr, "SelectArchiveBtn"), "Load Archive"},
        {MeetingScr, button(MeetingScr, "SelectChampBtn"), "Load Championship"},
        {MeetingScr, button(MeetingScr, "LoadMeetingBtn"), "Load Meeting"},
        {MeetingScr, item(MeetingScr, "TemplateBtn", "New from &Template"), "Load Meeting"},
        {MeetingScr, item(MeetingScr, "SaveMeetingBtn", "Save &As"), "Save Meeting"},
        {MeetingScr, item(MeetingScr, "TemplateBtn", "Save as Template"), "Save Meeting"},
        {ArchiveScr, button(ArchiveScr, "LoadArchiveBtn"), "Load Archive"},
        {ArchiveScr, button(ArchiveScr, "MergeArchiveBtn"), "Load Archive"},
        {ArchiveScr, item(ArchiveScr, "SaveArchiveBtn", "Save &As"), "Save Archive"},
        {ArchiveScr, item(ArchiveScr, "SaveArchiveBtn", "Save As CSV"), "Save Archive as CSV"},
        {ChampScr, button(ChampScr, "LoadChampBtn"), "Load Championship"},
        {ChampScr, item(ChampScr, "SaveChampBtn", "Save &As"), "Save Championship"},
        {ChampScr, item(ChampScr, "SaveChampBtn", "Save As &Web"), "Save As Web"},
        {ChampScr, item(ChampScr, "SaveChampBtn", "Save As CSV"), "Save As CSV"},
        {ChampScr, button(ChampScr, "SelectArchiveBtn"), "Load Archive"},
        {ResultsScr, button(ResultsScr, "HTMLBtn"), "Save As Web"},
        {ResultsScr, button(ResultsScr, "CSVButton"), "Save As CSV"},
        {PersonalBestScr, button(PersonalBestScr, "SaveAsHtmlBtn"), "Save As Web"},
        {SettingsScr, button(SettingsScr, "ChangeWebOutputDirBtn"), ""},
    };
    // Start-up made the data folder but not its web folder; then the data folder is gone as well.
    const std::string top = home.Path().substr(0, home.Path().size() - 1);
    std::string title;
    std::string folder;
    // The round with the data folder has to come first, as the folder is removed for the second
    // and not made again.
    for (bool withData : {true, false}) {
        if (!withData)
            std::filesystem::remove_all(home.File("Race Data"));
        // Guards each round's premise: with the folder unexpectedly back, the second round would
        // expect the home folder where the data folder is the nearest one.
        ASSERT_EQ(std::filesystem::is_directory(home.File("Race Data")), withData);
        const std::string dataStart = withData ? home.File("Race Data") : top;
        for (const Chooser& c : choosers) {
            MainDlg->ShowScreen(c.screen);
            MainWindowRun::Settle();
            // Both are reset before each chooser, so that one which never opens cannot pass on the
            // values of the one before. Its title would read "none" and its folder would be empty.
            title = "none";
            folder.clear();
            // Has to be set up before c.open(), which does not come back until the modal dialog is
            // closed. The handler notes title and folder and rejects, so nothing is loaded or
            // saved and the next chooser finds the screens as they were.
            WhenModal([&](QWidget* dialog) {
                title = dialog->windowTitle().toStdString();
                folder = static_cast<QFileDialog*>(dialog)->directory().absolutePath().toStdString();
                static_cast<QDialog*>(dialog)->reject();
            });
            c.open();
            if (*c.title) {
                EXPECT_EQ(title, c.title);
            }
            EXPECT_EQ(folder, dataStart) << c.title << (withData ? " with the data folder" : "");
        }
    }
    // gtest evaluates the streamed message only when the check fails, so front() is called only
    // when there is a box.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

TEST_F(MainWindow, MeetingButtonTakesTheRegionsWords)
{
    MainWindowRun run;
    struct Case {
        int region;
        const char* caption;
        const char* hint;
        const char* shortcut;
    };
    // The USA region comes first, as the run starts with the default words. The last row goes from
    // region 2 to 0 and expects the same words for both.
    for (const Case& c : std::vector<Case>{{1, "E&vent", "Create, load and save Events", "Alt+V"},
                                           {2, "&Meeting", "Create, load and save Meetings", "Alt+M"},
                                           {0, "&Meeting", "Create, load and save Meetings", "Alt+M"}}) {
        gSettings.SetRegion(c.region);
        MainDlg->UpdateRegionTexts();
        QAction* action = Action("ShowMeetingScreen");
        EXPECT_EQ(action->text(), c.caption) << c.region;
        EXPECT_EQ(action->toolTip(), c.hint) << c.region;
        EXPECT_EQ(action->shortcut(), QKeySequence(c.shortcut)) << c.region;
        // iconText() is the action's text without its mnemonic sign unless it is set apart, so for
        // region 1 the action says "E&vent" and the button "Event".
        EXPECT_EQ(MainDlg->findChild<QToolButton*>("MeetingScreenBtn")->text(), action->iconText());
    }
}

TEST_F(MainWindowThreads, StatusTextsAreCutAndTheLaterWins)
{
    MainWindowRun run;
    // A text of 100 characters arrives as its first 79, so the cut keeps the start. Panel 1 holds
    // the status messages, panel 2 the screen's text.
    const std::string longText(100, 'x');
    OnStatusMessage(longText.c_str());
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), std::string(79, 'x'));

    std::thread worker([] {
        OnStatusMessage("Race 3 selected");
        OnStatusMessage("!!! AMB DISCONNECTED !!!");
        MainDlg->SetScreenStatusText("Use the arrow keys to scroll");
    });
    // Joined before Settle, so both messages are already handed over when the window first handles
    // them. Panel 1 must then end with the second, while the screen text goes to its own panel and
    // displaces neither.
    worker.join();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1), "!!! AMB DISCONNECTED !!!");
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), "Use the arrow keys to scroll");

    std::thread display([] {
        DisplayViews::Status().ShowStatusText("Heat 2 selected");
        // Panel 2 still holds the scroll hint from the step before, so finding it empty afterwards
        // shows that the clear covers both panels, not only the one just written.
        DisplayViews::Status().ClearStatusTexts();
    });
    display.join();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1), "");
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), "");
}

namespace {

// How the panel shows the text: "whole", "cut" where it ends in "…", or else what it shows.
std::string AsShown(const StatusPanel* panel, const QString& text)
{
    const QString shown = panel->ShownText();
    if (shown == text)
        return "whole";
    if (shown.endsWith(QChar(0x2026)) && text.startsWith(shown.chopped(1)))
        return "cut";
    return shown.toStdString();
}

}  // namespace

// A status text of 79 characters wider than the whole status bar ends in "…" where it is cut, and a text
// that fits shows whole.
TEST_F(MainWindowThreads, AStatusTextTooLongForItsPanelEndsInAnEllipsis)
{
    MainWindowRun run;
    run.window->resize(800, 600);
    auto* panel = run.window->findChild<StatusPanel*>("StatusPanel");
    ASSERT_NE(panel, nullptr);
    const QString wide(79, 'W');
    // toLatin1() makes a temporary array that lives to the end of the statement, so the pointer is
    // good for the duration of the call.
    OnStatusMessage(wide.toLatin1().constData());
    MainWindowRun::Settle();
    // Makes sure the premise holds with the font in use: if 79 letters fitted the panel, there
    // would be nothing to cut.
    ASSERT_GT(panel->fontMetrics().horizontalAdvance(wide), panel->contentsRect().width());
    EXPECT_EQ(AsShown(panel, wide), "cut");

    OnStatusMessage("Printed on Office.");
    MainWindowRun::Settle();
    EXPECT_EQ(panel->ShownText(), "Printed on Office.");
}

// A status text takes the width it needs, a failure's 79 characters whole at the window's largest size
// and at its smallest; the screen text beside it fills what is left, and gives way, ending in "…", where
// both do not fit. A status text is told to fit (as the held results are made to) only beside the
// screen text whole.
TEST_F(MainWindowThreads, TheStatusTextShowsWholeAndTheScreenTextBesideItGivesWay)
{
    MainWindowRun run;
    auto* status = run.window->findChild<StatusPanel*>("StatusPanel");
    auto* screen = run.window->findChild<StatusPanel*>("ScreenStatusPanel");
    const QString failure = "Automatic printout failed: No printer chosen (Settings screen, \"Printing\" tab).";
    const QString hint = "Use the Up and Down arrow keys to view more drivers";
    struct Case {
        QSize size;
        QString status, screen;
        const char* screenShown;
    };
    // The rows run through the mix of lengths: the long failure alone at both sizes, the failure
    // beside the hint, where the hint is cut at 800 wide, and a short status text that leaves room
    // for the whole hint even at 652.
    for (const Case& c : std::vector<Case>{{{800, 600}, failure, "", "whole"},
                                           {{652, 400}, failure, "", "whole"},
                                           {{800, 600}, failure, hint, "cut"},
                                           {{652, 400}, "Heat 2 selected", hint, "whole"}}) {
        run.window->resize(c.size);
        OnStatusMessage(c.status.toLatin1().constData());
        run.window->SetScreenStatusText(c.screen.toLatin1().constData());
        MainWindowRun::Settle();
        // A resize below the window's minimum would be raised to it, and the row would then test
        // another width than it names.
        ASSERT_EQ(run.window->size(), c.size);
        EXPECT_EQ(AsShown(status, c.status), "whole") << c.size.width() << " " << c.screen.toStdString();
        EXPECT_EQ(AsShown(screen, c.screen), c.screenShown) << c.size.width() << " " << c.screen.toStdString();
        // The expected answer follows from the row: in the third, the hint is cut, so the failure
        // must be reported as not fitting although it is itself shown whole. In the other three
        // the screen text is whole and the answer is yes.
        EXPECT_EQ(run.window->StatusTextFits(c.status.toLatin1().constData()), c.screenShown == std::string("whole"))
            << c.size.width() << " " << c.screen.toStdString();
    }
}

namespace {

// The frames as "800x600 at 0,0; ".
std::string Described(const std::vector<QRect>& frames)
{
    std::string described;
    for (const QRect& frame : frames)
        described += std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " at " +
                     std::to_string(frame.x()) + "," + std::to_string(frame.y()) + "; ";
    return described;
}

}  // namespace

// On an X screen with a window manager, the window opens with its title bar within the work area, the
// screen less the desktop's panel, centred there and as high as it leaves: on a screen of 800 by 600,
// where the window and its title bar are higher than the screen; on the 1024 by 600 of a small laptop
// with a panel; and at its own size on a larger screen. At a font resolution of 120 dpi, where Qt
// draws everything a quarter larger, the window on a screen of 800 by 600 is narrower than its
// smallest size and fills the screen too, its close button on it.
TEST_F(MainWindow, TheWindowOpensWithinTheWorkAreaOfTheScreen)
{
    constexpr int cTitleBar = 24;
    struct Case {
        QSize screen;
        int panel;
        QSize frame;  // the window's with its title bar, in the screen's pixels
        const char* fontDpi = nullptr;
    };
    // With the panel of 30, a height of 600 leaves 570 for frame and title bar. On 1280 by 1024
    // the window keeps 600 and the title bar makes it 624. At 120 dpi everything is 120 / 96 =
    // 1.25 times as large, so 800 becomes 1000, while 750 and the title bar would exceed 768 - 30
    // = 738, so the height stops there.
    for (const Case& c : std::vector<Case>{{{800, 600}, 0, {800, 600}},
                                           {{1024, 600}, 30, {800, 570}},
                                           {{1280, 1024}, 30, {800, 600 + cTitleBar}},
                                           {{800, 600}, 0, {800, 600}, "120"},
                                           {{1024, 768}, 30, {1000, 738}, "120"}}) {
        // The order matters: the window manager needs the server, and has to be there before the
        // child opens its window, to frame it from the start. Destruction goes the other way, so
        // the child ends before the manager and the server.
        XServer x(c.screen.width(), c.screen.height());
        ASSERT_FALSE(x.Display().empty());
        XWindowManager manager(x.Display(), c.panel, cTitleBar);
        ScreenChild child(VANTREL_SCREEN_CHILD, x.Display(), c.fontDpi);
        // Waits for the child's word that its window is shown; before that there is no frame to
        // look for.
        ASSERT_EQ(child.ReadLine(), "shown") << c.screen.width();
        const QRect area = manager.WorkArea();
        std::vector<QRect> frames;
        // Asks the manager anew at each call and keeps the result in frames, so the failure
        // message prints the last state seen. The size test comes first and protects frames[0].
        // The centres may differ by 2 pixels in all, which leaves room for halves lost when an odd
        // space is divided.
        const auto placed = [&] {
            frames = manager.Frames("Vantrel");
            return frames.size() == 1 && frames[0].size() == c.frame && area.contains(frames[0]) &&
                   (frames[0].center() - area.center()).manhattanLength() <= 2;
        };
        // One wait in all: a window left out of place stays so.
        ASSERT_TRUE(QTest::qWaitFor(placed, cStateWait.count()))
            << c.screen.width() << "x" << c.screen.height() << " at " << (c.fontDpi ? c.fontDpi : "96") << " dpi: "
            << Described(frames);
    }
}

// A screen that needs more room than the window has scrolls in it rather than being squeezed, and the
// next screen shown, as high, opens at its top left, its tool bar in view.
TEST_F(MainWindow, AScreenLargerThanTheWindowScrollsAndTheNextOpensAtItsTop)
{
    MainWindowRun run;
    run.window->resize(652, 400);
    run.window->ShowScreenWithButton(DriversScr);
    MainWindowRun::Settle();
    auto* scroller = run.window->findChild<QScrollArea*>("ScreenScroller");
    ASSERT_NE(scroller, nullptr);
    // The screen keeps at least the height it asks for although the window is lower; a squeezed
    // one would fall below its minimumSizeHint.
    EXPECT_GE(DriversScr->height(), DriversScr->minimumSizeHint().height());
    QScrollBar* down = scroller->verticalScrollBar();
    // Without a range to scroll, setting the maximum would leave the bar at 0 and the later checks
    // would hold with nothing having been moved.
    ASSERT_GT(down->maximum(), 0);
    down->setValue(down->maximum());
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    run.window->ShowScreenWithButton(ArchiveScr);
    MainWindowRun::Settle();
    // The next screen must need scrolling too. Otherwise the range would be empty and the value 0
    // by force, which says nothing about the window returning to the top.
    ASSERT_GT(down->maximum(), 0);
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(scroller->horizontalScrollBar()->value(), 0);
}

TEST_F(MainWindow, CommandLineOpensFilesByTheirExactExtension)
{
    // The files are made with the objects the program itself uses, and each object is reset after
    // saving, so that anything loaded later can come only from the command line.
    gMeeting.New(false);
    MeetingFile::SaveAs(gMeeting, home.File("club.kmt").c_str());
    MeetingFile::SaveAs(gMeeting, home.File("club.ktp").c_str());
    gMeeting.Reset(false);
    gArchive.New();
    gArchive.SaveAs(home.File("members.kar").c_str());
    gArchive.Reset(false);
    gChampionship.New();
    gChampionship.SaveAs(home.File("summer.kch").c_str());
    gChampionship.Reset(false);
    // The same bytes under an upper-case name, so only the extension's letter case can make the
    // difference. This needs a file system that tells the two names apart.
    std::filesystem::copy_file(home.File("club.kmt"), home.File("CLUB.KMT"));

    struct Case {
        std::vector<std::string> arguments;
        // A pointer to the global pointer, read only after the run has been built, since the
        // screens are made with the window and the table is filled before that.
        TVantrelBaseScr** screen;
        bool meeting, archive, championship;
    };
    const std::vector<Case> cases = {
        {{"vantrel", home.File("club.kmt")}, &MeetingScr, true, false, false},
        {{"vantrel", home.File("club.ktp")}, &MeetingScr, true, false, false},
        {{"vantrel", home.File("members.kar")}, &ArchiveScr, false, true, false},
        {{"vantrel", home.File("summer.kch")}, &ChampScr, false, false, true},
        {{"vantrel", home.File("CLUB.KMT")}, &MeetingScr, false, false, false},
        {{"vantrel", home.File("club")}, &MeetingScr, false, false, false},
        {{"vantrel"}, &MeetingScr, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.back();
        // The run lives for one pass of the loop. The next row expects the kinds it does not name
        // to be unloaded, so nothing opened by the row before may be left.
        MainWindowRun run(c.arguments);
        EXPECT_EQ(MainDlg->GetCurrentScreen(), *c.screen) << name;
        EXPECT_EQ(gMeeting.IsLoaded(), c.meeting) << name;
        EXPECT_EQ(gArchive.IsLoaded(), c.archive) << name;
        EXPECT_EQ(gChampionship.IsLoaded(), c.championship) << name;
        EXPECT_EQ(Action("ShowDriversScreen")->isEnabled(), c.meeting) << name;
    }
    EXPECT_TRUE(BoxTexts().empty());

    // The extension is known but there is no such file: exactly one box is expected, where the
    // unknown extensions above were passed over silently.
    MainWindowRun broken({"vantrel", home.File("missing.kmt")});
    EXPECT_EQ(BoxTexts().size(), 1u) << "a file that fails to load is shown";
}

TEST_F(MainWindow, AMeetingLoadedAndLeftAloneClosesWithoutAQuestion)
{
    // The meeting names the championship and the archive, and the championship names the archive too.
    gArchive.New();
    gArchive.SaveAs(home.File("members.kar").c_str());
    gChampionship.New();
    gChampionship.SaveAs(home.File("summer.kch").c_str());
    // The archive and the championship are saved before the meeting names them, and the meeting is
    // saved last, so that the file holds both names. Resetting all three afterwards means the run
    // has to load them through that one file.
    gMeeting.New(true);
    gMeeting.SetArchiveFileName(home.File("members.kar").c_str());
    gMeeting.SetChampionshipFileName(home.File("summer.kch").c_str());
    MeetingFile::SaveAs(gMeeting, home.File("club.kmt").c_str());
    gMeeting.Reset(false);
    gChampionship.Reset(false);
    gArchive.Reset(false);

    MainWindowRun run({"vantrel", home.File("club.kmt")});
    ASSERT_TRUE(gMeeting.IsLoaded() && gChampionship.IsLoaded() && gArchive.IsLoaded());
    // Loading sets names and links in all three objects. If any of this counted as a change, the
    // close would ask whether to save, and a box would be recorded.
    EXPECT_TRUE(MainDlg->close());
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

TEST_F(MainWindow, TheClassGridsHintStaysWhileTheGridOrItsCellEditorHasTheFocus)
{
    MainWindowRun run;
    // The class is put into the archive before the meeting is made, and UpdateAll then brings the
    // screen up to date with both, since they were changed behind its back.
    gArchive.New();
    gArchive.GetClass(0).Set("Touring");
    gMeeting.New(true);
    pMeetingScreen->UpdateAll();
    MainWindowRun::Settle();
    const QString hint = "Press Ctrl+Tab to move to Final Lengths";
    auto* grid = pMeetingScreen->findChild<QTableWidget*>("ClassesGrid");
    grid->setFocus();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), hint);
    QLineEdit* editor = OpenCellEditor(grid, 0, 1);
    ASSERT_NE(editor, nullptr);
    // The focus goes from the grid to the editor inside it, so the grid itself loses it. The hint
    // must not take that for leaving, while the description edit afterwards is outside the grid
    // and clears it.
    editor->setFocus();
    MainWindowRun::Settle();
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), hint) << "the grid's own editor";
    pMeetingScreen->findChild<QWidget*>("DescriptionEdit")->setFocus();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(2), "") << "the grid left";
}

TEST_F(MainWindow, CommandLineFilesOfAnotherKindAreRefusedAndNothingIsLoaded)
{
    gArchive.New();
    gArchive.AddMember(ArchiveMember(7, "Ann Lee", 0, 255, 0, {}, 255, 255, 0, 0), true);
    gMeeting.New(true);
    gMeeting.SetDescription("Club Cup");
    gChampionship.New();
    // The three objects are filled before the files are written and reset after, so in the runs
    // below a loaded object could come only from a file that was wrongly accepted.
    const std::vector<KindFile> files = FilesOfEveryKind(home.Path());
    gMeeting.Reset(false);
    gChampionship.Reset(false);
    gArchive.Reset(false);
    // What the program takes a file for by its extension, and the one kind that really belongs
    // under it. That pairing is left out of the loop, since it would load.
    struct Opened {
        const char* extension;
        const char* ownKind;
        TVantrelBaseScr** screen;
    };
    const Opened opened[] = {
        {".kmt", "meeting", &MeetingScr}, {".ktp", "template", &MeetingScr},
        {".kar", "archive", &ArchiveScr}, {".kch", "championship", &ChampScr}};
    for (const Opened& o : opened) {
        for (const KindFile& file : files) {
            if (file.kind == std::string(o.ownKind))
                continue;
            const std::string renamed = CopyAs(file.path, o.extension);
            const std::string what = std::string(file.kind) + " as " + o.extension;
            DefaultMessagePresenter().Clear();
            MainWindowRun run({"vantrel", renamed});
            // The extension alone chooses the screen, even though the content is refused: an
            // archive renamed to .kmt still leads to the Meeting screen, with one box and nothing
            // loaded.
            EXPECT_EQ(MainDlg->GetCurrentScreen(), *o.screen) << what;
            const std::string refusal = "Could not load '" + renamed + "'.\nFile is damaged or missing.";
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{refusal})
                << what;
            EXPECT_FALSE(gMeeting.IsLoaded() || gArchive.IsLoaded() || gChampionship.IsLoaded()) << what;
            EXPECT_FALSE(Action("ShowDriversScreen")->isEnabled()) << what;
        }
    }
}

TEST_F(MainWindow, AStoreOfAnotherKindIsSetAsideAtStartUpAndNotSavedOver)
{
    gArchive.New();
    gArchive.AddMember(ArchiveMember(7, "Ann Lee", 0, 255, 0, {}, 255, 255, 0, 0), true);
    gMeeting.New(true);
    gChampionship.New();
    const std::vector<KindFile> files = FilesOfEveryKind(home.Path());
    gMeeting.Reset(false);
    gChampionship.Reset(false);
    gArchive.Reset(false);
    const std::filesystem::path store = gSettings.GetPersonalBestsFileName();
    // The store's folder may not exist yet, because no run has been started in this home.
    std::filesystem::create_directories(store.parent_path());
    for (const KindFile& file : files) {
        if (file.kind == std::string("personal bests"))
            continue;
        // copy_file fails when the target exists, so each round relies on the round before having
        // left no file under the store's name.
        std::filesystem::copy_file(file.path, store);
        {
            // The run must be over before the store is looked for: a store written on the way out
            // would appear only then, and the checks below are about what is on disk at the end.
            MainWindowRun run;
            EXPECT_TRUE(gPersonalBestManager.GetResults().empty() && gPersonalBestManager.GetClasses().empty())
                << file.kind;
            EXPECT_TRUE(BoxTexts().empty()) << file.kind;
        }
        EXPECT_FALSE(std::filesystem::exists(store)) << file.kind;
        // Kept aside with its bytes, under a name of its own.
        auto bytes = [](const std::filesystem::path& path) {
            std::ostringstream text;
            text << std::ifstream(path, std::ios::binary).rdbuf();
            return text.str();
        };
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(store.parent_path()))
            aside.push_back(entry.path());
        // Exactly one file may be in the folder. That also shows that no new store was written
        // beside the one set aside, and the removal below restores the empty folder for the next
        // kind.
        ASSERT_EQ(aside.size(), 1u) << file.kind;
        EXPECT_EQ(bytes(aside[0]), bytes(file.path)) << file.kind;
        std::filesystem::remove(aside[0]);
    }
}

TEST_F(MainWindow, CloseIsRefusedWhileTheDecoderIsHeld)
{
    MainWindowRun run;
    gArchive.New();
    // Holding the controller as the practice client is enough to stand for a running practice; no
    // decoder is connected.
    run.controller.Reserve(TimingHardwareControllerClient_Practice);
    EXPECT_FALSE(MainDlg->close());
    EXPECT_TRUE(MainDlg->isVisible());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please stop the race, countdown or practice first."}));
    EXPECT_TRUE(gArchive.IsLoaded()) << "everything stays open";

    run.controller.Unreserve(TimingHardwareControllerClient_Practice);
    // The settings file is deleted first, so that finding it after the close proves this close
    // wrote it, not the fixture's constructor.
    std::filesystem::remove(Settings::GetFileName());
    EXPECT_TRUE(MainDlg->close());
    EXPECT_FALSE(gArchive.IsLoaded());
    EXPECT_TRUE(std::filesystem::exists(Settings::GetFileName())) << "the settings are written";
}

// A signal's close may come from someone away from the window (a log-out, a terminal closed): its
// refusal stays in the status bar and the trace besides its box.
TEST_F(MainWindow, ACloseAskedByASignalWhileTheDecoderIsHeldSaysWhyInTheStatusBarAndTheTrace)
{
    MainWindowRun run;
    run.controller.Reserve(TimingHardwareControllerClient_Practice);
    const std::string refusal = "Please stop the race, countdown or practice first.";
    // raise() returns once the signal has been handled, but the box comes later, when the event
    // loop runs. Hence the wait for it before anything is checked.
    raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !BoxTexts().empty(); }, cStateWait.count()));
    MainWindowRun::Settle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{refusal});
    EXPECT_TRUE(MainDlg->isVisible());
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), refusal);
    // The trace has to be flushed before it is read back, or the last lines might not be in the
    // file yet. SIGTERM is signal 15, the number expected in the first line.
    FlushDebugTrace();
    std::ifstream file(DebugTraceFileName());
    const std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(trace.find("Close asked by signal 15\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Close refused: " + refusal + "\n"), std::string::npos) << trace;
    // Given back before the run ends, so that its own closing is not refused like the one above.
    run.controller.Unreserve(TimingHardwareControllerClient_Practice);
}

TEST_F(MainWindow, ASettingsFileThatCannotBeWrittenIsShownAndTheCloseGoesOn)
{
    MainWindowRun run;
    // A folder in the file's place: no writer replaces it, whoever runs the test.
    std::filesystem::remove(Settings::GetFileName());
    // create_directory cannot take the place of an existing file, so the file saved by the fixture
    // is removed first. The close then meets an error that does not depend on the user's rights.
    std::filesystem::create_directory(Settings::GetFileName());
    EXPECT_TRUE(MainDlg->close());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("Vantrel.ini"), std::string::npos) << BoxTexts()[0];
    EXPECT_FALSE(MainDlg->isVisible());
}

TEST_F(MainWindow, StartUpGoesOnPastMissingDevicesAndAnUnreadableStore)
{
    // No "Sounds" folder in this home; heat board and lights on a port that is not there; a
    // spectator display on a screen the machine does not have.
    setenv("VANTREL_COM3", home.File("no-such-port").c_str(), 1);
    gSettings.SetRaceDisplayName("NO-SUCH-SCREEN");
    gSettings.SetHeatBoardType(1);
    gSettings.SetHeatBoardPort(3);
    gSettings.SetLightsType(1);
    gSettings.SetLightsPort(3);
    // Saved again because start-up reads the settings from the file, which so far holds the
    // fixture's defaults. Port 3 of the heat board and the lights goes with the VANTREL_COM3
    // variable set above.
    gSettings.Save();
    std::filesystem::create_directories(std::filesystem::path(gSettings.GetPersonalBestsFileName()).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the run opens the store.
    std::ofstream(gSettings.GetPersonalBestsFileName()) << "not a store";
    {
        MainWindowRun run;
        EXPECT_EQ(MainDlg->GetCurrentScreen(), MeetingScr);
        EXPECT_FALSE(MainDlg->SettingsLoadFailed());
        EXPECT_FALSE(gAudioOut.IsLoaded());
        EXPECT_TRUE(BoxTexts().empty()) << "no message";
    }
    unsetenv("VANTREL_COM3");
}

TEST_F(MainWindowThreads, MeetingQuestionsOpenTheirScreensOnTheGuiThread)
{
    MainWindowRun run;
    // Fetches the meeting's callback and calls it from a thread that is not the GUI's. The GUI
    // thread sits in join() meanwhile, so a callback that waited for the window would never
    // return: it may only hand the request over.
    std::thread raceTimer([] { gMeeting.GetSortFinalsCallback()(); });
    raceTimer.join();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetCurrentScreen(), DriversScr);
    EXPECT_TRUE(Action("ShowDriversScreen")->isChecked());
    // The points are added through the championship screen's Add Points dialog.
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "ChampSelectDlg");
        static_cast<QDialog*>(dialog)->reject();
    });
    std::thread lastRace([] { gMeeting.GetUpdatePointsCallback()(); });
    lastRace.join();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetCurrentScreen(), ChampScr);
}

TEST_F(MainWindow, SaveAllSavesWhatIsModified)
{
    MainWindowRun run;
    gArchive.New();
    gArchive.SaveAs(home.File("members.kar").c_str());
    // The archive and the meeting are each saved once under a name and then marked as modified, so
    // SaveAll has a file name for both and need not ask for one.
    gArchive.MarkModified();
    gMeeting.New(false);
    MeetingFile::SaveAs(gMeeting, home.File("club.kmt").c_str());
    gMeeting.SetModified();
    SaveAll();
    EXPECT_FALSE(gArchive.IsModified());
    EXPECT_FALSE(gMeeting.IsModified());
    EXPECT_FALSE(gChampionship.IsLoaded()) << "nothing to save, nothing made";
}

// A meeting without a file yet, the day's driver booked, is closed four ways; "Save the current
// Meeting?" is answered Yes and a template is named in the real chooser (its filter picked, or its
// extension typed under the meeting's). The template is written, but the meeting is not saved: it
// stays whole and modified, the operator is told, and the close, New or Load does not go on.
TEST_F(MainWindow, ATemplateNamedForASaveFirstYesIsNotTheMeetingSavedAndTheCloseStops)
{
    // Only the name is captured and the button is looked up at the click, because the table
    // outlives each run and MeetingScr belongs to the run of the moment.
    const auto button = [](const char* name) { return [name] { Find<QToolButton>(MeetingScr, name)->click(); }; };
    struct Case {
        const char* what;
        std::vector<ChooserAnswer> answers;  // the load's chooser first, where there is one
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"the program's close", {{2, "Day"}}, [] { EXPECT_FALSE(MainDlg->close()); }},
        {"New", {{0, "Day.ktp"}}, button("NewMeetingBtn")},
        {"Load", {{0, "other.kmt"}, {2, "Day"}}, button("LoadMeetingBtn")},
        {"New from Template",
         {{0, "club.ktp"}, {2, "Day"}},
         [] { MenuAction(Find<QToolButton>(MeetingScr, "TemplateBtn"), "New from &Template")->trigger(); }},
    };
    for (const Case& c : cases) {
        MainWindowRun run;
        const std::string data = gSettings.GetDataDirectory();
        // The archive, another meeting and a template are written as files for the Load and New
        // from Template rows to choose.
        gArchive.New();
        gArchive.AddMember(ArchiveMember(1, "Alan Smith", 0, 255, 40, {}, 255, 255, 0, 0), true);
        gArchive.SaveAs((data + "club.kar").c_str());
        gMeeting.New(true);
        MeetingFile::SaveAs(gMeeting, (data + "other.kmt").c_str());
        MeetingFile::SaveAs(gMeeting, (data + "club.ktp").c_str());
        // A second New is needed because SaveAs has given the meeting a file name. Only a meeting
        // without one makes the Yes lead to a chooser.
        gMeeting.New(true);
        gMeeting.AddDriver(Driver(1, false, 255, 255, 255, 0));
        gMeeting.SetDescription("Club Day");
        pMeetingScreen->UpdateAll();
        // Boxes from the preparation are dropped, then the one Yes is queued and the chooser
        // answers follow. All of this must stand before c.close(), which runs through question and
        // choosers before it returns.
        DefaultMessagePresenter().Clear();
        DefaultMessagePresenter().QueueAnswers({cMessageYes});
        AnswerChoosers(c.answers);
        c.close();
        MainWindowRun::Settle();
        EXPECT_TRUE(MainDlg->isVisible()) << c.what;
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save the current Meeting?",
                                                        "The template is saved, but not the Meeting: a template "
                                                        "keeps no drivers, races or results."}))
            << c.what;
        EXPECT_EQ(KindOfMeetingFile(data + "Day.ktp"), "template") << c.what;
        // "Day" typed with the template filter picked becomes Day.ktp, and "Day.ktp" typed in full
        // stays so. In neither case may a Day.kmt appear, which would mean that the meeting had
        // been saved after all.
        EXPECT_FALSE(std::filesystem::exists(data + "Day.kmt")) << c.what;
        EXPECT_EQ(gMeeting.GetNoOfDrivers(), 1) << c.what;
        EXPECT_STREQ(gMeeting.GetDescription(), "Club Day") << c.what;
        EXPECT_TRUE(gMeeting.IsModified()) << c.what;
        EXPECT_FALSE(gMeeting.HasFileName()) << c.what;
        EXPECT_TRUE(gArchive.IsLoaded()) << c.what;
        // Removed so that the next row's check of Day.ktp proves the file was written by that row.
        std::filesystem::remove(data + "Day.ktp");
    }
}

TEST_F(MainWindow, NoSettingsFileBringsTheRegionDialog)
{
    std::filesystem::remove(Settings::GetFileName());
    bool asked = false;
    QTimer answer;
    // The dialog opens while MainWindowRun is being constructed and holds it there, so nothing
    // after that line could answer it. The timer fires in the dialog's own event loop, returns
    // while no dialog or another one is active, and stops itself before the click so that it
    // answers once.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "RegionChangeDlg")
            return;
        asked = true;
        answer.stop();
        dialog->findChild<QComboBox*>("RegionBox")->setCurrentIndex(1);
        dialog->findChild<QPushButton*>("OkBtn")->click();
    });
    answer.start(10);
    MainWindowRun run;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(MainDlg->SettingsLoadFailed());
    EXPECT_EQ(MainDlg->GetStatusPanelText(1), "Using default settings");
    EXPECT_EQ(gSettings.GetRegion(), 1);
    EXPECT_EQ(gSettings.GetDefaultRulesType(), RulesType_ROAR);
    EXPECT_EQ(gCrystalDatabase.GetTableFlag(), 0) << "the USA table";
    EXPECT_EQ(Action("ShowMeetingScreen")->text(), "E&vent");
    EXPECT_EQ(Action("ShowMeetingScreen")->shortcut(), QKeySequence("Alt+V"));
    // The fixture resets gSettings but not the crystal database, so the region chosen here is
    // taken back by hand for the tests that follow.
    gCrystalDatabase.SelectRegion(0);
}

TEST_F(MainWindowThreads, DeviceChangesPollTheDecodersUsbBox)
{
    // The tree and the simulator are declared before the run, so they outlive it: the controller
    // may use the device until the run is gone.
    FakeUsbTree usb;
    AmbRcSimulator decoder;
    TimingHardwareSetup setup;
    setup.ambrcWaits = AMBrcWaits{200, 1000};
    setup.usbRoots = usb.Roots();
    usb.Plug("1-2", "AMB Decoder USB", "ttyUSB0", decoder.DevicePath());
    MainWindowRun run({"vantrel"}, setup);
    gSettings.SetLapCounterType(LapCounterType_AMBrc);
    gSettings.SetLapCounterPort(cLapCounterPortUsb);
    // The callback takes any arguments and ignores them, as the test looks only at the status
    // panel.
    run.controller.Connect(TimingHardwareControllerClient_LapCounter, [](auto...) {});
    run.controller.Start(TimingHardwareControllerClient_LapCounter);

    struct Step {
        const char* plug;  // "in", "out" or ""
        int code;
        const char* statusText;
    };
    // The code only starts a look at the box, and the box's state decides the text. With it
    // already out, 0x8001 and 0x0018 report nothing, and the remove code then reports the loss.
    // The nodes-changed code finds it back, and the arrival code reports a loss because the box
    // was pulled just before.
    const std::vector<Step> steps = {
        {"out", 0x8001, ""},
        {"", 0x0018, ""},
        {"", TMainDlg::cDeviceRemoveComplete, "!!! AMB DISCONNECTED !!!"},
        {"in", TMainDlg::cDeviceNodesChanged, "AMB Reconnected"},
        {"out", TMainDlg::cDeviceArrival, "!!! AMB DISCONNECTED !!!"},
    };
    for (const Step& step : steps) {
        if (std::string(step.plug) == "in")
            usb.Plug("1-2", "AMB Decoder USB", "ttyUSB0", decoder.DevicePath());
        else if (std::string(step.plug) == "out")
            usb.Unplug("1-2", "ttyUSB0");
        // Emptied before each step, so that an empty panel afterwards means the change was passed
        // over, not that an older text was left standing.
        MainDlg->SetStatusText("");
        MainDlg->OnDeviceChange(step.code);
        MainWindowRun::Settle();
        EXPECT_EQ(MainDlg->GetStatusPanelText(1), step.statusText) << std::hex << step.code;
    }
    run.controller.Stop(TimingHardwareControllerClient_LapCounter);
    run.controller.Disconnect(TimingHardwareControllerClient_LapCounter);
}

// The process, the race clock and the announcements are raised at start-up, each saying in the
// trace what the system granted; no system bus only means the desktop's service cannot be asked.
TEST_F(MainWindow, StartUpTracesThePriorityGrantedToTheClockAndTheAnnouncements)
{
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + home.File("no-system-bus")).c_str(), 1);
    {
        // The run is in a block of its own so that it has ended before the variable is unset;
        // while it lives, its threads see the address with no bus behind it.
        MainWindowRun run;
        EXPECT_EQ(MainDlg->GetCurrentScreen(), MeetingScr);
        FlushDebugTrace();
        std::ifstream file(DebugTraceFileName());
        const std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const std::string thread : {"Process", "RaceTimerClockThread", "AudioThread"}) {
            const size_t at = trace.find(thread + " priority: ");
            ASSERT_NE(at, std::string::npos) << trace;
            // Cuts out the rest of the line from the thread's name on. Should the last line have
            // no line break, find gives npos and substr stops at the end of the text.
            const std::string line = trace.substr(at, trace.find('\n', at) - at);
            bool known = false;
            // The grant depends on the machine, so any wording from the first value up to
            // ThreadPriorityGrant_None will do. The loop relies on the values running from 0
            // without a gap and on None being the last of them.
            for (int grant = 0; grant <= ThreadPriorityGrant_None; ++grant)
                known |= line == thread + " priority: " + GetThreadPriorityGrantText(ThreadPriorityGrant(grant));
            EXPECT_TRUE(known) << line;
        }
    }
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
