#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>

#include "platform/qt/CloseRequestSource.h"
#include "platform/qt/ScreenSaverControl.h"

class DeviceChangeSource;
class Mutex;
class QAction;
class QActionGroup;
class QGridLayout;
class QScrollArea;
class StatusPanel;
class TimingHardwareController;
class TVantrelBaseScr;

// The main window: start-up after the static objects, the nine screens a click or an Alt key
// away, the status bar, the Save All buttons, device changes and the close that never drops a
// running race or unsaved work.
class TMainDlg : public QMainWindow {
public:
    static constexpr int cStatusTextSize = 80;

    // The start-up sequence; arguments are the command line, the program's own path first. The
    // controller is the run's one (tests give their own).
    TMainDlg(std::vector<std::string> arguments, TimingHardwareController& controller);
    ~TMainDlg() override;

    // The one way screens are switched: the old screen commits its edit, the new one is shown
    // before the old one is hidden. Nothing while the window is hidden, for none or the current one.
    void ShowScreen(TVantrelBaseScr* screen);
    TVantrelBaseScr* GetCurrentScreen() const { return currentScreen; }
    // Shows the screen and puts its button down, as the buttons do.
    void ShowScreenWithButton(TVantrelBaseScr* screen);

    // Any thread: the text, cut to 79 characters, goes to status panel 1 (2 for the screen text)
    // on the user-interface thread. Texts are Windows-1252.
    void SetStatusText(const char* text);
    void SetScreenStatusText(const char* text);
    // Any thread: the notice stands in panel 1 whenever the status text is empty, and takes the panel
    // at once; an empty notice withdraws it.
    void SetStatusNotice(const char* text);
    // Any thread: while the status text is still the text shown, as cut to 79 characters, it becomes
    // left (cut alike); an empty text shown matches none.
    void WithdrawStatusText(const char* shown, const char* left);
    void RefreshStatusPanels();
    void SetStatusPanelText(int panelNo, const char* text);
    QString GetStatusPanelText(int panelNo) const;
    // Whether the status text shows whole in panel 1, within its 79 characters and the room the window
    // gives the panel now, beside the screen text whole.
    bool StatusTextFits(const char* text) const;

    // Any thread: the Save All buttons of the five screens follow the unsaved state of the meeting,
    // archive and championship; the meeting's screens follow whether a meeting is loaded.
    void UpdateSaveAllButtons();
    // The meeting button and action take the region's word for a meeting.
    void UpdateRegionTexts();
    void OpenCommandLineFile();
    // A system device came or went (the codes of a device-change message).
    void OnDeviceChange(int eventCode);
    bool SettingsLoadFailed() const { return settingsLoadFailed; }
    // The signal (SIGTERM, SIGHUP, SIGINT) whose close request closed the window; 0 for any other close.
    int ClosedBySignal() const;

    static constexpr int cDeviceArrival = 0x8000;
    static constexpr int cDeviceRemoveComplete = 0x8004;
    static constexpr int cDeviceNodesChanged = 7;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    QAction* AddScreenAction(const char* name, const char* caption, const char* shortcut, bool enabled,
                             const char* buttonName, const char* hint, TVantrelBaseScr** screen);
    // A screen's button or shortcut: leaving the shown screen is a command of it, so that a field there
    // whose value is refused keeps the screen, with its button down.
    void ScreenButtonClick(TVantrelBaseScr* screen);
    void PutCurrentButtonDown();
    void CreateStatusBar();
    void CreateScreens();
    void BringUpDevices();
    // The window and its frame within the screen's work area (the screen less its panels), centred
    // there: as large as the work area leaves, up to the window's size now and down to its least.
    void FitIntoWorkArea();
    // Fits the window again once the window manager's frame, title bar and all, is known.
    void FitOnceFramed();
    // When the window is first shown.
    void FormShow();
    // A close the system asked for (a signal, a log-out); a refusal while timing runs also goes to the
    // status bar and the trace. A race's box waiting for its turn is told in the close's place, and
    // the close is then asked again.
    CloseRequestSource::Outcome CloseAskedBySystem();
    // The close: false when refused (the reason shown).
    bool FormCloseQuery();
    void FormClose();
    void TakeDumpActionItemExecute();

    std::vector<std::string> arguments;
    TimingHardwareController& controller;
    Mutex* pStatusTextMutex = nullptr;
    ScreenSaverControl screenSaver;
    DeviceChangeSource* deviceChanges = nullptr;
    CloseRequestSource* closeRequests = nullptr;
    TVantrelBaseScr* currentScreen = nullptr;
    bool settingsLoadFailed = false;
    bool shownOnce = false;
    // Shown, and not yet framed by the window manager, whose title bar the first fit could not know.
    bool awaitingFrame = false;
    bool closeAskedBySystem = false;
    char statusText[cStatusTextSize] = {};
    char screenStatusText[cStatusTextSize] = {};
    char statusNotice[cStatusTextSize] = {};
    QGridLayout* screenArea = nullptr;
    QScrollArea* screenScroller = nullptr;
    StatusPanel* statusPanels[3] = {};
    QActionGroup* screenActions = nullptr;
    // Each screen with the action of its button.
    std::vector<std::pair<TVantrelBaseScr**, QAction*>> screenButtons;
};

// The one main window, and the nine screens (none until the window made them).
extern TMainDlg* MainDlg;
extern TVantrelBaseScr* MeetingScr;
extern TVantrelBaseScr* DriversScr;
extern TVantrelBaseScr* PracticeScr;
extern TVantrelBaseScr* RaceScr;
extern TVantrelBaseScr* ResultsScr;
extern TVantrelBaseScr* ArchiveScr;
extern TVantrelBaseScr* ChampScr;
extern TVantrelBaseScr* PersonalBestScr;
extern TVantrelBaseScr* SettingsScr;

// Any thread: the status-message sink's callbacks.
void OnStatusMessage(const char* text);
void OnStatusNotice(const char* text);
void OnStatusWithdrawn(const char* shown, const char* left);
// Both status texts emptied; the display manager runs it when a race is selected.
void ClearStatusTexts();
// Saves the archive, the championship and the meeting, in that order; every Save All button.
void SaveAll();
// The window's caption: the application title, with " - " and the text when there is one.
void SetMainCaption(QWidget* control, const char* text);
// Any thread: posted to the user-interface thread, the Drivers screen with the finals sorted, the
// Championship screen with the points added.
void OnSortFinalsNow();
void OnUpdatePointsNow();
