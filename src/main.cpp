#include <string>
#include <vector>

#include <QApplication>

#include "hardware/TimingHardwareController.h"
#include "platform/qt/QtMessagePresenter.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "runtime/DebugTrace.h"
#include "runtime/MessageBox.h"
#include "runtime/NamedThread.h"
#include "ui/main/Dialogs.h"
#include "ui/main/MainDlg.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantrel");
    QtMessagePresenter presenter;
    SetMessagePresenter(&presenter);

    TimingHardwareController& controller = GetTimingHardwareController();
    auto* window = new TMainDlg(std::vector<std::string>(argv, argv + argc), controller);
    CreateDialogs(window);
    window->show();
    const int result = QApplication::exec();

    // The hand-off goes first, then every worker thread, before the window and the globals.
    VisualThreadHandOff::Unbind();
    StopAllThreads();
    DestroyDialogs();
    delete window;
    SetMessagePresenter(nullptr);
    CloseDebugTrace();
    return result;
}
