#include "ui/main/MainDlg.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include "display/DisplayViews.h"
#include "display/RaceDisplayController.h"
#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "platform/ProcessSetup.h"
#include "platform/qt/CloseRequestSource.h"
#include "platform/qt/DeviceChangeSource.h"
#include "platform/qt/DisplayScreens.h"
#include "platform/qt/RealtimeKit.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"
#include "timing/devices/AudioOut.h"
#include "timing/devices/HeatBoard.h"
#include "timing/devices/LightsControl.h"
#include "timing/practice/PracticeTimer.h"
#include "timing/race/MeetingProgression.h"
#include "timing/race/PendingRaceOutcome.h"
#include "timing/race/RaceTimer.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/championship/TChampScr.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/main/RegionChangeDlg.h"
#include "ui/main/ScreenIcons.h"
#include "ui/meeting/TMeetingScr.h"
#include "ui/personalbests/TPersonalBestScr.h"
#include "ui/practice/TPracticeScr.h"
#include "ui/race/TRaceScr.h"
#include "ui/results/TResultsScr.h"
#include "ui/settings/TSettingsScr.h"

TMainDlg* MainDlg = nullptr;
TVantrelBaseScr* MeetingScr = nullptr;
TVantrelBaseScr* DriversScr = nullptr;
TVantrelBaseScr* PracticeScr = nullptr;
TVantrelBaseScr* RaceScr = nullptr;
TVantrelBaseScr* ResultsScr = nullptr;
TVantrelBaseScr* ArchiveScr = nullptr;
TVantrelBaseScr* ChampScr = nullptr;
TVantrelBaseScr* PersonalBestScr = nullptr;
TVantrelBaseScr* SettingsScr = nullptr;

namespace {

// The window's smallest size, where the work area leaves room for it.
constexpr QSize cSmallestSize(652, 400);

// The window worker threads may reach: MainDlg itself belongs to the user-interface thread.
std::atomic<TMainDlg*> statusTarget{nullptr};

bool OnVisualThread()
{
    return CheckAssertion(VisualThread::AmOnVisualThread(), "pVisualThread && pVisualThread->AmOnVisualThread()",
                          __FILE__, __LINE__);
}

// The display manager's way to the status panels. Never destroyed: the display thread may be in a
// call while the window goes, and then finds no window.
class MainStatusTexts : public StatusTexts {
public:
    void ClearStatusTexts() override { ::ClearStatusTexts(); }
    void ShowStatusText(const char* text) override { OnStatusMessage(text); }
};

StatusTexts& StatusPanels()
{
    static auto* texts = new MainStatusTexts;
    return *texts;
}

// A start-up step whose failure only means its device or file is not in use.
template <typename Step>
void Guarded(Step step)
{
    try {
        step();
    } catch (const VantrelException&) {
    }
}

// On a busy PC the laps, the cues and the lights keep their time: every thread of the process runs
// raised, and the race clock and the announcements as high as the desktop's real-time service or the
// process' own privileges allow. The service stays known for the network decoder's readers, which
// take the process' priority as each connection opens; like the threads, it is never destroyed.
void RaiseTimingThreads()
{
    static auto* realtimeKit = new RealtimeKit(QDBusConnection::systemBus());
    SetRealtimeService(realtimeKit);
    DebugTrace("Process priority: %s", GetThreadPriorityGrantText(RaiseProcessPriority()));
    gRaceTimer.GetClock().RaisePriority();
    gAudioOut.RaisePriority();
}

// The held box of a round or phase that the operator's change ended opens once his command is done:
// once no dialog of it is open, never over the sort's progress or a box of its own. While one is, it
// looks again now and then rather than at every turn of that dialog's loop.
void TellOnceNoDialogOpen(QObject* window, std::function<void()> tell, int delay = 0)
{
    constexpr int cDialogCheckMilliseconds = 50;
    if (!tell)
        return;
    QTimer::singleShot(delay, window, [window, tell = std::move(tell)] {
        if (QApplication::activeModalWidget())
            TellOnceNoDialogOpen(window, tell, cDialogCheckMilliseconds);
        else
            tell();
    });
}

}  // namespace

TMainDlg::TMainDlg(std::vector<std::string> arguments, TimingHardwareController& controller)
    : arguments(std::move(arguments)), controller(controller)
{
    setObjectName("MainDlg");
    PrepareProcess();
    std::set_new_handler(nullptr);
    pStatusTextMutex = NewMutex("MainFormStatusTextMutex");
    VisualThreadHandOff::Bind();
    MainDlg = this;
    statusTarget = this;
    StatusMessageSink::SetCallback(OnStatusMessage);
    StatusMessageSink::SetNoticeCallback(OnStatusNotice);
    StatusMessageSink::SetWithdrawCallback(OnStatusWithdrawn);
    DisplayViews::RegisterStatusTexts(&StatusPanels());
    gMeeting.SetSortFinalsCallback(OnSortFinalsNow);
    gMeeting.SetUpdatePointsCallback(OnUpdatePointsNow);
    gMeeting.SetReachedCallback([this](const Meeting::Reached& reached) {
        TellOnceNoDialogOpen(this, MeetingProgression::TellChangeReached(reached));
    });

    OpenDebugTrace();
    // After the trace is open, so that a missing screen-saver service is written down.
    screenSaver.Inhibit();
    RaiseTimingThreads();
    SystemInfo::Detect();
    PerformanceInfo::SetSource(SystemInfo::GetOsVersion());

    setWindowTitle(QCoreApplication::applicationName());
    setWindowIcon(VantrelIcon());
    resize(800, 600);
    setMinimumSize(cSmallestSize);
    setMaximumSize(800, 600);
    CreateActions();
    CreateStatusBar();
    SetStatusPanelText(0, ApplicationInfo::GetVersionText().c_str());
    CreateScreens();
    deviceChanges = new DeviceChangeSource([this](int eventCode) { OnDeviceChange(eventCode); });
    deviceChanges->setParent(this);
    // A log-out, a shutdown or the terminal's end takes the close button's way, questions and all.
    closeRequests = new CloseRequestSource([this] { return CloseAskedBySystem(); }, this);

    try {
        gSettings.Load();
    } catch (const VantrelException&) {
        settingsLoadFailed = true;
        SetStatusText("Using default settings");
    }
    BringUpDevices();
}

TMainDlg::~TMainDlg()
{
    VisualThreadHandOff::Unbind();
    StatusMessageSink::SetCallback(nullptr);
    StatusMessageSink::SetNoticeCallback(nullptr);
    StatusMessageSink::SetWithdrawCallback(nullptr);
    gMeeting.SetSortFinalsCallback(nullptr);
    gMeeting.SetUpdatePointsCallback(nullptr);
    gMeeting.SetReachedCallback(nullptr);
    statusTarget = nullptr;
    MainDlg = nullptr;
    CloseDebugTrace();
    for (TVantrelBaseScr** screen : {&MeetingScr, &DriversScr, &PracticeScr, &RaceScr, &ResultsScr, &ArchiveScr,
                                     &ChampScr, &PersonalBestScr, &SettingsScr}) {
        delete *screen;
        *screen = nullptr;
    }
    DeleteMutex(pStatusTextMutex);
}

void TMainDlg::CreateScreens()
{
    auto* area = new QWidget;
    area->setObjectName("ScreenArea");
    screenArea = new QGridLayout(area);
    screenArea->setContentsMargins(0, 0, 0, 0);
    // A screen that needs more room than the window has, as on a screen of 800 by 600 at a font
    // resolution of 120 dpi, where Qt draws everything larger, scrolls rather than being squeezed
    // with its fields over one another.
    screenScroller = new QScrollArea(this);
    screenScroller->setObjectName("ScreenScroller");
    screenScroller->setFrameShape(QFrame::NoFrame);
    screenScroller->setWidgetResizable(true);
    // The keys stay with the screen's fields and commands.
    screenScroller->setFocusPolicy(Qt::NoFocus);
    screenScroller->setWidget(area);
    setCentralWidget(screenScroller);
    try {
        MeetingScr = new TMeetingScr(area);
        DriversScr = new TDriversScr(area);
        PracticeScr = new TPracticeScr(area);
        RaceScr = new TRaceScr(area);
        ResultsScr = new TResultsScr(area);
        ArchiveScr = new TArchiveScr(area);
        ChampScr = new TChampScr(area);
        PersonalBestScr = new TPersonalBestScr(area);
        SettingsScr = new TSettingsScr(area, controller);
    } catch (const std::bad_alloc&) {
        ShowMessage("Insufficient Memory", "Error", MessageButtons_Ok, MessageIcon_Error);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    // Every screen shares the one cell; only the shown one is enabled.
    for (TVantrelBaseScr* screen : {MeetingScr, DriversScr, PracticeScr, RaceScr, ResultsScr, ArchiveScr, ChampScr,
                                    PersonalBestScr, SettingsScr}) {
        screenArea->addWidget(screen, 0, 0);
        screen->setEnabled(false);
    }
}

void TMainDlg::BringUpDevices()
{
    Guarded([] { gPracticeTimer.LoadSettings(); });
    Guarded([] { gHeatBoard.ApplySettings(); });
    Guarded([] { gLightsControl.ApplySettings(); });
    Guarded([] { gAudioOut.LoadSounds(); });
    Guarded([] { gCrystalDatabase.SelectRegionFromSettings(); });
    DisplayScreens::Follow();
    Guarded([] { gRaceDisplayController.Open(); });
    Guarded([] { gPersonalBestManager.Open(gSettings.GetPersonalBestsFileName().c_str()); });
}

void TMainDlg::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce)
        return;
    shownOnce = true;
    awaitingFrame = true;
    windowHandle()->installEventFilter(this);
    FitIntoWorkArea();
    // After the show has finished, so the region dialog opens over a window that is there.
    QTimer::singleShot(0, this, &TMainDlg::FormShow);
}

void TMainDlg::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FitOnceFramed();
}

bool TMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        FitOnceFramed();
    return QMainWindow::eventFilter(watched, event);
}

void TMainDlg::FitOnceFramed()
{
    // A window manager frames the window before it shows it, or moves it into the frame. The window's
    // own margins, as the platform has them now: the widget's copy follows only its next move.
    if (!awaitingFrame || windowHandle()->frameMargins().isNull())
        return;
    awaitingFrame = false;
    windowHandle()->removeEventFilter(this);
    FitIntoWorkArea();
}

void TMainDlg::FitIntoWorkArea()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = windowHandle()->frameMargins();
    const QSize room = area.size().shrunkBy(frame);
    // On a work area smaller than the window's smallest size the window keeps within it, and its
    // screens scroll.
    setMinimumSize(cSmallestSize.boundedTo(room));
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSize());
    QRect placed(QPoint(), fitted.grownBy(frame));
    placed.moveCenter(area.center());
    // A window that cannot be as small as the work area keeps its title bar in it.
    placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
    setGeometry(QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), fitted));
}

void TMainDlg::FormShow()
{
    ShowScreenWithButton(MeetingScr);
    UpdateRegionTexts();
    if (settingsLoadFailed && RegionChangeDlg)
        RegionChangeDlg->exec();
    try {
        OpenCommandLineFile();
    } catch (const VantrelException& error) {
        error.Show();
    }
}

void TMainDlg::ShowScreen(TVantrelBaseScr* screen)
{
    if (!OnVisualThread() || !isVisible() || !screen || screen == currentScreen)
        return;
    if (currentScreen)
        currentScreen->CommitEdit();
    SetScreenStatusText("");
    screen->setEnabled(true);
    TVantrelBaseScr::ShowScreen(screen);
    if (currentScreen) {
        TVantrelBaseScr::HideScreen(currentScreen);
        currentScreen->setEnabled(false);
    }
    currentScreen = screen;
    // Its tool bar in view, wherever the screen before was scrolled to.
    screenScroller->ensureVisible(0, 0);
}

void TMainDlg::OpenCommandLineFile()
{
    if (!OnVisualThread())
        return;
    for (size_t i = 0; i < arguments.size(); ++i)
        DebugTrace("Arg %i is %s", static_cast<int>(i), arguments[i].c_str());
    if (arguments.size() < 2)
        return;
    const std::string& file = arguments[1];
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return;
    const std::string extension = file.substr(dot + 1);
    if (extension == "kmt" || extension == "ktp") {
        ShowScreenWithButton(MeetingScr);
        static_cast<TMeetingScr*>(MeetingScr)->LoadFile(file);
    } else if (extension == "kar") {
        ShowScreenWithButton(ArchiveScr);
        static_cast<TArchiveScr*>(ArchiveScr)->LoadArchive(file);
    } else if (extension == "kch") {
        ShowScreenWithButton(ChampScr);
        static_cast<TChampScr*>(ChampScr)->LoadChampionship(file);
    }
    UpdateSaveAllButtons();
}

void TMainDlg::OnDeviceChange(int eventCode)
{
    if (eventCode == cDeviceArrival || eventCode == cDeviceRemoveComplete || eventCode == cDeviceNodesChanged)
        controller.Poll();
}

int TMainDlg::ClosedBySignal() const { return closeRequests->ClosedBySignal(); }

void TMainDlg::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

CloseRequestSource::Outcome TMainDlg::CloseAskedBySystem()
{
    using Outcome = CloseRequestSource::Outcome;
    if (PendingRaceOutcome::TellFirst())
        return Outcome::AskAgain;
    closeAskedBySystem = true;
    const bool closed = close();
    closeAskedBySystem = false;
    return closed ? Outcome::Closed : Outcome::Refused;
}

bool TMainDlg::FormCloseQuery()
{
    if (PendingRaceOutcome::TellFirst())
        return false;
    if (currentScreen)
        currentScreen->CommitEdit();
    try {
        if (!controller.IsFree()) {
            // Whoever asked from outside may not be at the window when the box comes.
            if (closeAskedBySystem) {
                DebugTrace("Close refused: %s", MessageText(MessageCode_TimingRunning));
                StatusMessageSink::Show(MessageText(MessageCode_TimingRunning));
            }
            throw VantrelException(MessageCode_TimingRunning);
        }
        gMeeting.Close(false);
        gChampionship.Close(true);
        gArchive.Close(true);
    } catch (const VantrelException& error) {
        error.Show();
        return false;
    }
    return true;
}

void TMainDlg::FormClose()
{
    // A settings file that cannot be written is reported; the close goes on.
    try {
        gSettings.Save();
    } catch (const VantrelException& error) {
        error.Show();
    }
    screenSaver.UnInhibit();
}

void OnStatusMessage(const char* text)
{
    if (TMainDlg* window = statusTarget.load(); window && text)
        window->SetStatusText(text);
}

void OnStatusNotice(const char* text)
{
    if (TMainDlg* window = statusTarget.load(); window && text)
        window->SetStatusNotice(text);
}

void OnStatusWithdrawn(const char* shown, const char* left)
{
    if (TMainDlg* window = statusTarget.load(); window && shown && left)
        window->WithdrawStatusText(shown, left);
}

void ClearStatusTexts()
{
    if (TMainDlg* window = statusTarget.load()) {
        window->SetStatusText("");
        window->SetScreenStatusText("");
    }
}

void TMainDlg::TakeDumpActionItemExecute() { WriteDebugDump("MainForm", 535, "", "Forced Dump", false); }
