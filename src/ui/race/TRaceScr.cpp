/*
 * Builds the race screen's tool bar and shortcuts, passes the operator's commands to gRaceTimer
 * and takes in what the display manager reports. The sink methods write into reported under
 * reportedMutex and post a member call; ShowSelectedRace, ShowRaceStatus and DrawRace then work on
 * the user-interface thread from a copy. A changed meeting goes to the race timer first, and the
 * screen is emptied if the timer throws. Widgets and lock must exist before the screen registers
 * as the race view, and the destructor unregisters before it gives up the lock.
 */
#include "ui/race/TRaceScr.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "display/DisplayManager.h"
#include "model/meeting/Meeting.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "timing/race/PendingRaceOutcome.h"
#include "timing/race/RaceTimer.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/main/ScreenIcons.h"
#include "ui/race/RaceDriverTexts.h"
#include "ui/race/TCrystalFindDlg.h"
#include "ui/race/TRaceDetailsScr.h"
#include "ui/race/TRaceSelectDlg.h"

TRaceScr* pRaceScreen = nullptr;

// The lock is made in the initialiser list, ahead of everything that could report to the screen.
// The tool bar comes before the shortcuts because these are handed its buttons, and the grids come
// before the layout that places them.
TRaceScr::TRaceScr(QWidget* owner) : TVantrelBaseScr(owner), reportedMutex(NewMutex("RaceScreenMutex"))
{
    setObjectName("RaceScr");
    // The array has no initialiser of its own in Reported; 255 marks each slot as empty until a
    // race is selected.
    std::fill(std::begin(reported.startOrder), std::end(reported.startOrder), uint8_t{255});
    MakeToolBar();
    RaceDetailsScr = new TRaceDetailsScr(this);
    MakeGrids();
    MakeShortcuts();
    auto* grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(CarsGrid);
    grids->addWidget(AuxGrid);
    grids->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(RaceDetailsScr);
    layout->addLayout(grids, 1);
    ToolBar1->setEnabled(false);
    pRaceScreen = this;
    // A function's static is initialised once, so a second screen adds no second listener. The
    // listener looks up pRaceScreen at each call instead of capturing this, so it does nothing
    // between two screens and serves the newer one afterwards.
    static const bool listening = [] {
        gMeeting.AddListener([] {
            if (pRaceScreen)
                pRaceScreen->OnMeetingChanged();
        });
        return true;
    }();
    (void)listening;
    // Comes last: from here on the display manager's thread may call the sink, which needs the
    // lock and posts calls that use the widgets made above.
    DisplayViews::RegisterRaceView(this);
}

TRaceScr::~TRaceScr()
{
    // If a newer screen has already taken over pRaceScreen, its registration is left as it is.
    if (pRaceScreen == this) {
        DisplayViews::RegisterRaceView(nullptr);
        pRaceScreen = nullptr;
    }
    // A call the display manager made just before the screen left its sink may still be running.
    VANTREL_CHECK(gDisplayManager.WaitForQueue(std::chrono::seconds(3)));
    // The lock goes only after the wait, because a sink call still running would take it.
    DeleteMutex(reportedMutex);
}

void TRaceScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    const auto button = [this](const char* name, const char* caption, const char* hint) {
        QToolButton* made = MakeButton(ToolBar1, name, caption, hint);
        made->setMinimumWidth(48);
        return made;
    };
    SaveAllBtn = button("SaveAllBtn", "&Save All", "Saves all unsaved data");
    SaveAllBtn->setEnabled(false);
    ToolBar1->addSeparator();
    StopBtn = button("StopBtn", "S&top", "Stops the race or countdown");
    StopBtn->setEnabled(false);
    StartBtn = button("StartBtn", "&Go", "Starts the countdown to the next race");
    StartOrderBtn = button("StartOrderBtn", "&30s", "Moves the countdown to 30 seconds");
    StartBeepsBtn = button("StartBeepsBtn", "&10s", "Moves the countdown to 10 seconds");
    ToolBar1->addSeparator();
    MarshallsBtn = button("MarshallsBtn", "M&arsh", "Displays a list of marshalls for this race");
    PredictionsBtn = button("PredictionsBtn", "&Pred", "Displays predicted results for each driver");
    GapsBtn = button("GapsBtn", "Gaps", "Displays gaps between cars");
    // A button group is exclusive unless told otherwise, so checking one view's button releases
    // the other two.
    auto* views = new QButtonGroup(this);
    for (QToolButton* view : {MarshallsBtn, PredictionsBtn, GapsBtn}) {
        view->setCheckable(true);
        views->addButton(view);
    }
    // Matches the view that ShowSelectedRace opens for each newly selected race; auxGridMode
    // itself stays at none until then.
    MarshallsBtn->setChecked(true);
    ToolBar1->addSeparator();

    SetRaceBtn = new TToolListButton(ToolBar1, "SetRaceBtn");
    SetRaceBtn->setText("&Race/Round");
    // Its Alt+R is the main window's key of this screen, which passes it on here.
    SetRaceBtn->setShortcut(QKeySequence());
    SetRaceBtn->setToolTip("Changes the next race to be run");
    SetRaceBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetRaceBtn->SetIcons(ScreenIcon('R', QColor(0x31, 0xD6, 0x31)), ScreenIcon('R', QColor(0x80, 0x80, 0x80)));
    RaceRoundMenu = new QMenu(SetRaceBtn);
    RaceRoundMenu->setObjectName("RaceRoundMenu");
    RaceRoundMenuItem = RaceRoundMenu->addAction("&Race/Round");
    RaceRoundMenuItem->setObjectName("RaceRoundMenuItem");
    RaceRoundMenuItem->setToolTip("Changes the next race to be run");
    CrystalFinderMenuItem = RaceRoundMenu->addAction("&Frequency Finder");
    CrystalFinderMenuItem->setObjectName("CrystalFinderMenuItem");
    CrystalFinderMenuItem->setToolTip("Finds all drivers who are using a particular radio frequency");
    SetRaceBtn->setMenu(RaceRoundMenu);
    ToolBar1->addWidget(SetRaceBtn);

    ConnectCommand(SaveAllBtn, [this] { SaveAllBtnClick(); });
    ConnectCommand(StopBtn, [this] { StopBtnClick(); });
    ConnectCommand(StartBtn, [this] { StartBtnClick(); });
    // The two buttons and their shortcuts share SetCountdown, and the argument is the number of
    // seconds the countdown moves to.
    ConnectCommand(StartOrderBtn, [this] { SetCountdown(30); });
    ConnectCommand(StartBeepsBtn, [this] { SetCountdown(10); });
    ConnectCommand(MarshallsBtn, [this] { ShowingErrors([this] { SetAuxGridMode(AuxGridMode_Marshalls); }); });
    ConnectCommand(PredictionsBtn, [this] { ShowingErrors([this] { SetAuxGridMode(AuxGridMode_Predictions); }); });
    ConnectCommand(GapsBtn, [this] { ShowingErrors([this] { SetAuxGridMode(AuxGridMode_Gaps); }); });
    SetRaceBtn->SetClickHandler([this] { RunCommand([this] { SetRaceBtnClick(); }); });
    ConnectCommand(RaceRoundMenuItem, [this] { SetRaceBtnClick(); });
    ConnectCommand(CrystalFinderMenuItem, [this] { CrystalFinderMenuItemClick(); });
}

// Each key runs the same handler as its button, so a command's checks belong in the handler and
// not in the button's connection. MakeToolBar must have run, since the button pointers are passed
// by value here.
void TRaceScr::MakeShortcuts()
{
    AddShortcut("Go1", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { StartBtnClick(); }, StartBtn);
    AddShortcut("Stop1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { StopBtnClick(); }, StopBtn);
    AddShortcut("N30s1", QKeySequence(Qt::CTRL | Qt::Key_3), [this] { SetCountdown(30); }, StartOrderBtn);
    AddShortcut("N10s1", QKeySequence(Qt::CTRL | Qt::Key_1), [this] { SetCountdown(10); }, StartBeepsBtn);
    AddShortcut("SelectRaceRound1", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { SetRaceBtnClick(); }, SetRaceBtn);
    AddShortcut("CrystalFinder1", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { CrystalFinderMenuItemClick(); });
    AddShortcut("ShowMarshalls1", QKeySequence(Qt::CTRL | Qt::Key_A),
                [this] { ShowingErrors([this] { SetAuxGridMode(AuxGridMode_Marshalls); }); }, MarshallsBtn);
    AddShortcut("ShowPredictions1", QKeySequence(Qt::CTRL | Qt::Key_P),
                [this] { ShowingErrors([this] { SetAuxGridMode(AuxGridMode_Predictions); }); }, PredictionsBtn);
    AddShortcut("SaveAll1", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveAllBtnClick(); }, SaveAllBtn);
    AddShortcut("TopDrivers", QKeySequence(Qt::Key_Up), [this] { TopDrivers(); });
    AddShortcut("BottomDrivers1", QKeySequence(Qt::Key_Down), [this] { BottomDrivers(); });
}

// Brings the screen up to date with what happened while it was hidden. The buttons are set from
// the last reported state, since enabling the tool bar does not decide which of them apply.
void TRaceScr::OnScreenShown()
{
    ToolBar1->setEnabled(true);
    UpdateButtons(TakeReported().raceDisplayState);
    RaceDetailsScr->ShowRoundCount();
    // A change on another screen (an unbooking, a move) that left the next race as it was selects no
    // race again, and the marshals would still be the previous heat's drivers as they were.
    RefreshMarshalls();
    FitLayout();
    // Digits typed on the screen count laps by hand only while this widget has the focus, because
    // eventFilter watches its key presses.
    if (isVisible() && ManualLapsEdit->isVisible() && ManualLapsEdit->isEnabled())
        ManualLapsEdit->setFocus();
}

void TRaceScr::OnScreenHidden() { ToolBar1->setEnabled(false); }

bool TRaceScr::OnOwnScreenKey()
{
    SetRaceBtn->click();
    return true;
}

// ---- the race sink, on the display manager's thread

TRaceScr::Reported TRaceScr::TakeReported() const
{
    MutexGuard guard(reportedMutex);
    return reported;
}

// Called from both threads: by the sink for a passing car or a race's end, and by ShowSelectedRace
// to drop the previous race's car.
void TRaceScr::SetHighlightedCar(std::shared_ptr<const DriverRaceData> car)
{
    MutexGuard guard(reportedMutex);
    reported.pHighlightedCar = std::move(car);
}

void TRaceScr::Post(void (TRaceScr::*call)())
{
    // The pointer is tested when the call runs, not when it is posted. QPointer turns null once
    // the screen is destroyed, so a call still queued by then does nothing.
    VisualThread::Post([screen = QPointer<TRaceScr>(this), call] {
        if (screen)
            (screen->*call)();
    });
}

// The start order is copied before returning, so the caller's array need not outlive the call; it
// must hold RaceTimer::cStartOrderSize entries. The lock is released before the drawing is posted.
void TRaceScr::RaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder)
{
    {
        MutexGuard guard(reportedMutex);
        reported.raceNo = race;
        reported.roundNo = round;
        std::copy(startOrder, startOrder + RaceTimer::cStartOrderSize, reported.startOrder);
    }
    Post(&TRaceScr::ShowSelectedRace);
}

// State and seconds change under one lock, so a reader gets them as a pair. If second 31 is stored
// before the call posted for second 30 runs, that call shows 31 on the clock but still carries
// thirtySecondsIn as true and switches the side view.
void TRaceScr::RaceStatusChanged(RaceDisplayState state, int32_t seconds)
{
    {
        MutexGuard guard(reportedMutex);
        reported.raceDisplayState = state;
        reported.raceSeconds = seconds;
    }
    // The side view's switch belongs to this one report: a later report drawn by the same posted
    // call must not hide the thirtieth second.
    const bool thirtySecondsIn = state == RaceDisplayState_Racing && seconds == 30;
    VisualThread::Post([screen = QPointer<TRaceScr>(this), thirtySecondsIn] {
        if (screen)
            screen->ShowRaceStatus(thirtySecondsIn);
    });
}

// The car is stored before the drawing is posted, so that DrawRace finds it and can highlight its
// row.
void TRaceScr::CarPassed(std::shared_ptr<const DriverRaceData> car)
{
    SetHighlightedCar(std::move(car));
    RefreshRace();
}

void TRaceScr::RaceEnded()
{
    SetHighlightedCar(nullptr);
    RefreshRace();
}

// Carries no data: DrawRace fetches the running order when it runs. ShowSelectedRace uses it too,
// which puts the drawing after its own work instead of in the middle of it.
void TRaceScr::RefreshRace() { Post(&TRaceScr::DrawRace); }

// ---- posted to the user-interface thread

void TRaceScr::ShowSelectedRace()
{
    const Reported now = TakeReported();
    // The selection emptied the status text.
    heldResultsText.clear();
    TellHeldResults(now.raceDisplayState);
    ShowingErrors([&] {
        RaceDetailsScr->ShowRace(now.raceNo, now.roundNo, now.startOrder);
        ClearCarsGrid();
        CarsGrid->ClearHighlightedRow();
        SetHighlightedCar(nullptr);
        TopDrivers();
        RefreshRace();
        // SetAuxGridMode returns at once when the mode is unchanged. Forced differs from
        // Marshalls, so the marshals are drawn anew even if the previous race was left in that
        // view.
        auxGridMode = AuxGridMode_Forced;
        SetAuxGridMode(AuxGridMode_Marshalls);
    });
}

// The switch of view has its own try block, so that a failure there does not keep the clock, the
// lamps and the buttons from being updated. Qualifying turns to the predictions and other phases
// to the gaps; the operator can choose another view afterwards, as later seconds do not switch
// again.
void TRaceScr::ShowRaceStatus(bool thirtySecondsIn)
{
    const Reported now = TakeReported();
    try {
        if (thirtySecondsIn)
            SetAuxGridMode(gMeeting.GetPhase() == MeetingPhase_Qualifying ? AuxGridMode_Predictions : AuxGridMode_Gaps);
    } catch (const VantrelException&) {
    }
    RaceDetailsScr->ShowClock(now.raceDisplayState, now.raceSeconds);
    UpdateButtons(now.raceDisplayState);
    TellHeldResults(now.raceDisplayState);
}

// The next race is the meeting's current one; a countdown after a heat's end starts by itself, so
// the operator is told in passing, with no box.
void TRaceScr::TellHeldResults(RaceDisplayState state)
{
    // Stays empty while the race is running or finishing, and also when the meeting throws; either
    // way the comparison below then takes back a text shown earlier.
    std::string text;
    try {
        if (state != RaceDisplayState_Racing && state != RaceDisplayState_Finishing)
            text = HeldResultsText(gMeeting.GetCurrentRace(), [](const std::string& told) {
                return MainDlg ? MainDlg->StatusTextFits(told.c_str()) : told.size() < TMainDlg::cStatusTextSize;
            });
    } catch (const VantrelException&) {
    }
    if (text == heldResultsText)
        return;
    // The old text must be withdrawn before heldResultsText is overwritten, since the withdrawal
    // names it.
    StatusMessageSink::Withdraw(heldResultsText.c_str(), "");
    heldResultsText = text;
    if (!text.empty())
        StatusMessageSink::Show(text.c_str());
}

// The range test relies on the enum running from Stopped to Finishing without foreign values
// between. Every condition includes known, so a state outside the range enables nothing. Stop is
// available in each known state but Stopped, a countdown included; Go, 30s and 10s are available
// until the race runs. In Finishing, for example, Stop is on and those three are off.
void TRaceScr::UpdateButtons(RaceDisplayState state)
{
    const bool known = state >= RaceDisplayState_Stopped && state <= RaceDisplayState_Finishing;
    VANTREL_CHECK(known);
    const bool racing = state == RaceDisplayState_Racing || state == RaceDisplayState_Finishing;
    StopBtn->setEnabled(known && state != RaceDisplayState_Stopped);
    for (QToolButton* button : {StartBtn, StartOrderBtn, StartBeepsBtn})
        button->setEnabled(known && !racing);
    RaceRoundMenuItem->setEnabled(known && !racing);
    known && !racing ? SetRaceBtn->Ungrey() : SetRaceBtn->Grey();
}

// The race timer is told first. If it throws, the details and grids still show a race that no
// longer applies, so they are emptied here.
void TRaceScr::OnMeetingChanged()
{
    try {
        gRaceTimer.RaceNoChanged();
    } catch (const VantrelException&) {
        ClearRaceScreen();
        // No race is selected to take the held results' text away.
        TellHeldResults(RaceDisplayState_Stopped);
    }
}

// The side view's mode and headings are kept and just its cells are emptied; the next selected
// race forces that view to be set up again.
void TRaceScr::ClearRaceScreen()
{
    ShowingErrors([this] {
        ClearCarsGrid();
        ClearAuxGrid();
        RaceDetailsScr->Reset();
    });
}

// ---- the operator's commands

void TRaceScr::StartBtnClick()
{
    // When TellFirst returns true, this press is spent on the pending outcome and no countdown
    // starts; the operator has to press again.
    if (!PendingRaceOutcome::TellFirst())
        ShowingErrors([] { gRaceTimer.Start(); });
}

void TRaceScr::StopBtnClick()
{
    // The question is about the race running now: answered once it has ended, it stops nothing.
    const uint32_t asked = gRaceTimer.GetRacesStarted();
    try {
        // Asked without force first. A running race answers with MessageCode_RaceInProgress, which
        // leads to the question below; other errors are shown and end the command.
        gRaceTimer.Stop(false);
    } catch (const VantrelException& e) {
        if (e.GetType() != MessageCode_RaceInProgress) {
            e.Show();
            return;
        }
        if (ShowMessage("Are you sure you want to stop the race?", "Confirm", MessageButtons_YesNo,
                        MessageIcon_Question, cMessageNo) == cMessageYes)
            StopRace(asked);
    }
}

// What the race's end raises (the end of a phase, a next race that cannot be loaded) is shown once
// the screen has drawn the race as it ended and was stored.
void TRaceScr::StopRace(uint32_t asked)
{
    try {
        gRaceTimer.StopRace(asked);
    } catch (const VantrelException&) {
        // The exception pointer keeps the exception alive beyond this handler, so it can be shown
        // later.
        gDisplayManager.PostRaceOutcome(std::current_exception());
    }
}

void TRaceScr::SetCountdown(int32_t seconds)
{
    if (!PendingRaceOutcome::TellFirst())
        ShowingErrors([seconds] { gRaceTimer.SetCountdown(seconds); });
}

void TRaceScr::SetRaceBtnClick()
{
    // The dialog is tested first, so without one a pending outcome is not taken up here.
    if (RaceSelectDlg && !PendingRaceOutcome::TellFirst())
        RaceSelectDlg->exec();
}

void TRaceScr::CrystalFinderMenuItemClick()
{
    if (CrystalFindDlg)
        CrystalFindDlg->ShowForRace(TakeReported().raceNo);
}

void TRaceScr::SaveAllBtnClick() { SaveAll(); }

// Key 1 counts a lap for slot 0, key 9 for slot 8 and key 0 for slot 9. Keys without a single
// character of text are ignored. isDigit also accepts digits of other scripts, which lie above '9'
// and would give a wrong slot, hence the second test.
void TRaceScr::ManualLapsEditKeyPress(const QString& key)
{
    if (key.size() != 1 || !key[0].isDigit() || key[0].unicode() > '9')
        return;
    const char digit = static_cast<char>(key[0].unicode());
    const uint8_t slot = digit == '0' ? 9 : static_cast<uint8_t>(digit - '1');
    ShowingErrors([slot] { gRaceTimer.ManualLap(slot); });
}

// A resize of the cars grid is noted and then passed on to the base class. Key presses are handled
// just for ManualLapsEdit.
bool TRaceScr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CarsGrid && event->type() == QEvent::Resize)
        FitLayout();
    if (watched != ManualLapsEdit || event->type() != QEvent::KeyPress)
        return TVantrelBaseScr::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning false lets Tab move the focus and leaves Ctrl and Alt combinations to their usual
    // handling. Other keys are consumed below, even those that count no lap.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    ManualLapsEditKeyPress(key->text());
    return true;
}
