#include <string>
#include <vector>

#include <QApplication>

#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "platform/qt/QtMessagePresenter.h"
#include "platform/qt/QtSoundPlayer.h"
#include "platform/qt/SystemDevices.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/threads/NamedThread.h"
#include "runtime/trace/DebugTrace.h"
#include "timing/devices/AudioOut.h"
#include "timing/practice/PracticeTimer.h"
#include "ui/kit/AltKeys.h"
#include "ui/main/Dialogs.h"
#include "ui/main/MainDlg.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantrel");
    KeepAltKeysFromTyping();
    // The settings were built before the print system could be asked for its default printer.
    Settings::SetDefaultPrinterProvider(DefaultPrinterName);
    gSettings = Settings();
    QtMessagePresenter presenter;
    SetMessagePresenter(&presenter);

    // The player outlives every sound: it goes after the worker threads.
    std::unique_ptr<SoundPlayer> player = CreateSoundPlayer();
    gAudioOut.SetPlayer(*player);
    TimingHardwareController& controller = GetTimingHardwareController();
    controller.SetSoundQueue([](uint8_t soundKind) { gAudioOut.QueueSound(soundKind); });
    PracticeTimer::FollowModelChanges();
    auto* window = new TMainDlg(std::vector<std::string>(argv, argv + argc), controller);
    CreateDialogs(window);
    window->show();
    int result = QApplication::exec();
    // A close that a signal asked for ends with that signal's exit status: 128 and its number.
    if (const int signal = window->ClosedBySignal())
        result = 128 + signal;

    // The hand-off goes first, then every worker thread, before the window and the globals.
    VisualThreadHandOff::Unbind();
    StopAllThreads();
    DestroyDialogs();
    delete window;
    SetMessagePresenter(nullptr);
    CloseDebugTrace();
    return result;
}
