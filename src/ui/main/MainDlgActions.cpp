// The main window's tool bar, status bar and the calls any thread may make.
#include <algorithm>
#include <cstring>
#include <functional>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/RegionStrings.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/helpers/Windows1252.h"
#include "runtime/locks/Mutex.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/championship/TChampScr.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/main/MainDlg.h"
#include "ui/main/ScreenIcons.h"
#include "ui/main/StatusPanel.h"
#include "ui/meeting/TMeetingScr.h"

namespace {

// Model texts are Windows-1252 bytes, so each passes through here before Qt shows or measures it;
// a plain QString conversion would read letters above 127 as UTF-8 and spoil them.
QString FromWindows1252(const std::string& text) { return QString::fromStdString(Windows1252ToUtf8(text)); }

// Runs the call on the user-interface thread while the main window exists.
void PostToMainDlg(void (TMainDlg::*call)())
{
    // MainDlg is tested when the posted call runs, not when it is posted, because the window may
    // be gone by the time the user-interface thread gets to it.
    VisualThread::Post([call] {
        if (MainDlg)
            (MainDlg->*call)();
    });
}

// Stores a null text as an empty one and limits the copy to cStatusTextSize. The lock is held for
// the whole copy, since RefreshStatusPanels reads the same buffers on the user-interface thread.
void CopyStatusText(Mutex* mutex, char* buffer, const char* text)
{
    MutexGuard guard(mutex);
    SafeStrCopy(buffer, text ? text : "", TMainDlg::cStatusTextSize);
}

// A screen button's action, whose key first goes to the screen it shows when that screen is shown,
// which may take it for a command of its own (the race screen's "&Race/Round" shares Alt+R).
class ScreenAction : public QAction {
public:
    ScreenAction(const QIcon& icon, const QString& text, QObject* parent, std::function<bool()> keyTaken)
        : QAction(icon, text, parent), keyTaken(std::move(keyTaken))
    {
    }

protected:
    // Returning true ends the key press here, so no triggered signal follows and the screen does
    // not change. An ambiguous key skips keyTaken and gets QAction's own handling, and a mouse
    // click does not come as a Shortcut event, so it triggers as usual.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous() && keyTaken())
            return true;
        return QAction::event(event);
    }

private:
    // True when the shown screen used the key itself.
    std::function<bool()> keyTaken;
};

}  // namespace

// Builds one action and button per row of a table and records each action with its screen in
// screenButtons, from which PutCurrentButtonDown works. UpdateSaveAllButtons and UpdateRegionTexts
// find the actions again by the object names given here, so a renamed row must be renamed there
// too.
void TMainDlg::CreateActions()
{
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName("ToolBar1");
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(20, 20));
    addToolBar(Qt::LeftToolBarArea, toolBar);
    screenActions = new QActionGroup(this);
    screenActions->setExclusive(true);

    struct Row {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool enabled;
        const char* button;
        const char* hint;
        // Points to the global variable that holds the screen, not to the screen, so the value is
        // read at the click and the table does not depend on the screen existing yet.
        TVantrelBaseScr** screen;
        char initial;
        QColor colour;
    };
    const Row rows[] = {
        {"ShowMeetingScreen", "&Meeting", "Alt+M", true, "MeetingScreenBtn", "Create, load and save Meetings",
         &MeetingScr, 'M', QColor(0x2e, 0x7d, 0x32)},
        {"ShowDriversScreen", "&Drivers", "Alt+D", false, "DriversScreenBtn",
         "Book drivers in, sort races, correct results", &DriversScr, 'D', QColor(0x15, 0x65, 0xc0)},
        {"ShowRaceScreen", "&Race", "Alt+R", false, "RaceScreenBtn", "Run races", &RaceScr, 'R',
         QColor(0xc6, 0x28, 0x28)},
        {"ShowResultsScreen", "R&esults", "Alt+E", false, "ResultsScreenBtn", "Print results, save results as HTML",
         &ResultsScr, 'E', QColor(0x6a, 0x1b, 0x9a)},
        {"ShowArchiveScreen", "Arc&hive", "Alt+H", true, "ArchiveScreenBtn", "Create and modify Archive members",
         &ArchiveScr, 'H', QColor(0x5d, 0x40, 0x37)},
        {"ShowChampScreen", "&Champ", "Alt+C", true, "ChampScreenBtn",
         "Create, load and save Championhsips. View, print and edit championship points", &ChampScr, 'C',
         QColor(0xef, 0x6c, 0x00)},
        {"ShowPbScreen", "PBs", "", true, "PbScreenBtn", "Personal Best Times", &PersonalBestScr, 'P',
         QColor(0x00, 0x83, 0x8f)},
        {"ShowPracticeScreen", "Practice", "", true, "PracticeScreenBtn", "Time free practice", &PracticeScr, 'T',
         QColor(0xad, 0x14, 0x57)},
        {"ShowSettingsScreen", "Sett&ings", "Alt+I", true, "SettingsScreenBtn", "Modify Vantrel settings",
         &SettingsScr, 'S', QColor(0x45, 0x5a, 0x64)},
    };
    for (const Row& row : rows) {
        // Copied out of the row because the lambdas below outlive the local table.
        TVantrelBaseScr** screen = row.screen;
        const auto keyTaken = [this, screen] { return *screen == currentScreen && currentScreen->OnOwnScreenKey(); };
        // An action whose parent is an action group joins that group by itself, so no addAction on
        // the group is needed.
        auto* action = new ScreenAction(ScreenIcon(row.initial, row.colour), row.caption, screenActions, keyTaken);
        action->setObjectName(row.name);
        action->setCheckable(true);
        // An empty text gives an empty key sequence: PBs and Practice have no shortcut.
        action->setShortcut(QKeySequence(row.shortcut));
        // Drivers, Race and Results start disabled and wait for UpdateSaveAllButtons to find a
        // loaded meeting.
        action->setEnabled(row.enabled);
        action->setToolTip(row.hint);
        action->setStatusTip(row.hint);
        screenButtons.emplace_back(screen, action);
        // The triggered signal comes from a click or key but not from setChecked, so
        // PutCurrentButtonDown can set the buttons without changing the screen again.
        connect(action, &QAction::triggered, this, [this, screen] { ScreenButtonClick(*screen); });
        toolBar->addAction(action);
        // The tool button exists only once the action is in the tool bar, hence this order.
        QWidget* button = toolBar->widgetForAction(action);
        button->setObjectName(row.button);
        button->setMinimumWidth(51);
    }

    auto* dump = new QAction("TakeDumpActionItem", this);
    dump->setObjectName("TakeDumpActionItem");
    dump->setShortcut(QKeySequence("Ctrl+Alt+D"));
    connect(dump, &QAction::triggered, this, [this] { TakeDumpActionItemExecute(); });
    // Added to the window itself and to no tool bar: the shortcut works without a button.
    addAction(dump);
}

void TMainDlg::CreateStatusBar()
{
    statusBar()->setObjectName("StatusBar");
    // The status text takes the width it needs, a failure's 79 characters at 800 by 600 too: the screen
    // text's panel, a hint, fills what is left and gives way where both do not fit.
    const int widths[3] = {38, 190, 0};
    const char* names[3] = {"VersionPanel", "StatusPanel", "ScreenStatusPanel"};
    for (int panel = 0; panel < 3; ++panel) {
        statusPanels[panel] = new StatusPanel(this);
        statusPanels[panel]->setObjectName(names[panel]);
        statusPanels[panel]->setMinimumWidth(widths[panel]);
        statusPanels[panel]->setTextFormat(Qt::PlainText);
        // Only the last panel gets a stretch factor, so spare width goes to it.
        statusBar()->addWidget(statusPanels[panel], panel == 2 ? 1 : 0);
    }
    // With an ignored width the screen text's length makes no demand on the layout, so a long hint
    // cannot push the status panel aside or widen the window.
    statusPanels[2]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// For screen changes made by the program. It shows the screen directly, without the RunCommand
// step that ScreenButtonClick takes through the screen being left.
void TMainDlg::ShowScreenWithButton(TVantrelBaseScr* screen)
{
    ShowScreen(screen);
    PutCurrentButtonDown();
}

// Leaving another screen goes through that screen's RunCommand; with no current screen, or with
// the current one clicked again, the screen is shown directly.
void TMainDlg::ScreenButtonClick(TVantrelBaseScr* screen)
{
    if (currentScreen && screen != currentScreen)
        currentScreen->RunCommand([this, screen] { ShowScreen(screen); });
    else
        ShowScreen(screen);
    // The click has already checked the pressed button. Setting the buttons from currentScreen
    // corrects that when the change did not take place.
    PutCurrentButtonDown();
}

void TMainDlg::PutCurrentButtonDown()
{
    for (auto [shown, action] : screenButtons)
        action->setChecked(*shown == currentScreen);
}

// The text is stored at once and the panel follows later on the user-interface thread. When two
// calls come before that refresh runs, the panel goes straight to the second text.
void TMainDlg::SetStatusText(const char* text)
{
    CopyStatusText(pStatusTextMutex, statusText, text);
    PostToMainDlg(&TMainDlg::RefreshStatusPanels);
}

void TMainDlg::SetScreenStatusText(const char* text)
{
    CopyStatusText(pStatusTextMutex, screenStatusText, text);
    PostToMainDlg(&TMainDlg::RefreshStatusPanels);
}

// The notice stands behind the status text: RefreshStatusPanels shows it only while statusText is
// empty. A new notice therefore empties statusText to be seen, while an empty notice withdraws the
// old one and leaves statusText alone.
void TMainDlg::SetStatusNotice(const char* text)
{
    {
        // The lock ends with this block, before the post, because RefreshStatusPanels takes the
        // same mutex.
        MutexGuard guard(pStatusTextMutex);
        SafeStrCopy(statusNotice, text ? text : "", cStatusTextSize);
        if (statusNotice[0] != 0)
            statusText[0] = 0;
    }
    PostToMainDlg(&TMainDlg::RefreshStatusPanels);
}

// Replaces the status text only if it is still the one the caller put there, so a newer message
// from another thread stays. An empty `shown` withdraws nothing.
void TMainDlg::WithdrawStatusText(const char* shown, const char* left)
{
    char held[cStatusTextSize];
    // Cut to the same size as SetStatusText cuts, since a longer text would otherwise differ from
    // its own stored copy and never be withdrawn.
    SafeStrCopy(held, shown, cStatusTextSize);
    {
        MutexGuard guard(pStatusTextMutex);
        if (held[0] != 0 && strcmp(statusText, held) == 0)
            SafeStrCopy(statusText, left, cStatusTextSize);
    }
    PostToMainDlg(&TMainDlg::RefreshStatusPanels);
}

// Runs on the user-interface thread through PostToMainDlg and holds the lock while both panels are
// set, so no text changes halfway through being read.
void TMainDlg::RefreshStatusPanels()
{
    MutexGuard guard(pStatusTextMutex);
    SetStatusPanelText(1, statusText[0] != 0 ? statusText : statusNotice);
    SetStatusPanelText(2, screenStatusText);
}

// Panels are numbered 0 version, 1 status, 2 screen text. Another number is reported by the
// assertion and sets nothing.
void TMainDlg::SetStatusPanelText(int panelNo, const char* text)
{
    if (CheckAssertion(panelNo >= 0 && panelNo < 3, "panelNo < StatusBar->Panels->Count", __FILE__, __LINE__))
        statusPanels[panelNo]->setText(FromWindows1252(text));
}

// Tells whether a status text would show whole. The room is both panels' width less what the
// screen text needs: with 190 and 400 pixels and a screen text of 150, it is 440. The text must
// also leave a byte for its end mark in the buffer.
bool TMainDlg::StatusTextFits(const char* text) const
{
    const StatusPanel& panel = *statusPanels[1];
    const StatusPanel& beside = *statusPanels[2];
    // The two panels share the bar beside the version; the status panel is never narrower than its least.
    const int room = std::max(panel.minimumWidth(),
                              panel.contentsRect().width() + beside.width() - TextWidth(&beside, beside.text()));
    return strlen(text) < cStatusTextSize && TextWidth(&panel, FromWindows1252(text)) <= room;
}

QString TMainDlg::GetStatusPanelText(int panelNo) const
{
    return panelNo >= 0 && panelNo < 3 ? statusPanels[panelNo]->text() : QString();
}

// May be called from another thread: the models are read and the buttons set in the posted call.
// The screens in the list are used without a null test, so they must exist whenever MainDlg is
// set.
void TMainDlg::UpdateSaveAllButtons()
{
    VisualThread::Post([] {
        if (!MainDlg)
            return;
        const bool modified = gMeeting.IsModified() || gArchive.IsModified() || gChampionship.IsModified();
        for (TVantrelBaseScr* screen : {MeetingScr, DriversScr, RaceScr, ArchiveScr, ChampScr})
            for (QWidget* button : screen->findChildren<QWidget*>("SaveAllBtn"))
                button->setEnabled(modified);
        const bool loaded = gMeeting.IsLoaded();
        // These are the object names from the table in CreateActions; the three screens work on a
        // loaded meeting.
        for (const char* name : {"ShowDriversScreen", "ShowRaceScreen", "ShowResultsScreen"})
            MainDlg->findChild<QAction*>(name)->setEnabled(loaded);
    });
}

void TMainDlg::UpdateRegionTexts()
{
    const QString caption = FromWindows1252(GetRegionString(9));
    const QString hint = "Create, load and save " + FromWindows1252(GetRegionString(8));
    auto* action = findChild<QAction*>("ShowMeetingScreen");
    action->setText(caption);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // The shortcut does not follow from the caption's "&" letter, so it is set again with the
    // region's key: a string of "M" gives Alt+M.
    action->setShortcut(QKeySequence("Alt+" + FromWindows1252(GetRegionString(10))));
}

// Saves only what is modified. A screen that exists does the saving, because it can do more than
// the bare model call: the meeting screen asks for a file name when there is none.
void SaveAll()
{
    // Each save shows its own failure, and the next one still runs.
    const auto step = [](const std::function<void()>& save) {
        // Only a VantrelException is kept within its step; another exception would leave SaveAll.
        try {
            save();
        } catch (const VantrelException& error) {
            error.Show();
        }
    };
    step([] {
        if (!gArchive.IsModified())
            return;
        if (pArchiveScreen)
            pArchiveScreen->SaveArchive();
        else
            gArchive.Save();
    });
    step([] {
        if (!gChampionship.IsModified())
            return;
        if (pChampScreen)
            pChampScreen->SaveChampionship();
        else
            gChampionship.Save();
    });
    step([] {
        if (!gMeeting.IsModified())
            return;
        if (pMeetingScreen)
            pMeetingScreen->SaveMeeting();
        else
            MeetingFile::Save(gMeeting);
    });
    if (MainDlg)
        MainDlg->UpdateSaveAllButtons();
}

// A null or empty text leaves the application's name alone; otherwise the title reads as name, " -
// " and text.
void SetMainCaption(QWidget* control, const char* text)
{
    const QString title = QCoreApplication::applicationName();
    control->setWindowTitle(text && *text ? title + " - " + FromWindows1252(text) : title);
}

// The drivers screen is brought to the front first, so the sort runs on the shown screen with its
// button down. Both steps are in one posted call and so keep their order.
void OnSortFinalsNow()
{
    VisualThread::Post([] {
        if (!MainDlg)
            return;
        MainDlg->ShowScreenWithButton(DriversScr);
        static_cast<TDriversScr*>(DriversScr)->SortRaces();
    });
}

// Works as OnSortFinalsNow does, with the championship screen in front before its points are
// added.
void OnUpdatePointsNow()
{
    VisualThread::Post([] {
        if (!MainDlg)
            return;
        MainDlg->ShowScreenWithButton(ChampScr);
        static_cast<TChampScr*>(ChampScr)->AddChampionshipPoints();
    });
}
