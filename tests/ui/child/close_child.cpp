// The main window as the program runs it, with the meeting named by argument 1 loaded, its description
// typed in and confirmed and its archive's member 1 given ability 77, neither saved; "practice" after it
// holds the decoder for practice, "display" shows the spectator display's test screen on the first
// screen, that of the main window, and "race box" has a race's end leave its question ("Sort the finals
// now?") waiting behind a display that never answers. It says "ready" on its output, then the text of each message box as it
// opens ("box <text>"), and answers the open box with each line it reads ("yes", "no", "ok"); after an
// "ok" it says "answered" once what showed the box has run to its end, back in the main event loop.
// "ask" has it ask a question of its own ("Go on?"), as a screen would.
// Once the window has closed it says "closed by signal <n>" (0 for another close).
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "display/DisplayManager.h"
#include "display/RaceDisplayController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "platform/qt/QtMessagePresenter.h"
#include "platform/qt/DisplayScreens.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"
#include "support/Gate.h"
#include "support/MainWindowRun.h"

namespace {

bool DisplayShown()
{
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "SpectatorDisplay" && widget->isVisible())
            return true;
    return false;
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Tells of each box shown and presses the answer's button on the open one.
class BoxAnswers : public QObject {
public:
    BoxAnswers() : answers(STDIN_FILENO, QSocketNotifier::Read)
    {
        qApp->installEventFilter(this);
        connect(&answers, &QSocketNotifier::activated, this, &BoxAnswers::ReadAnswers);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(object); box && event->type() == QEvent::Show)
            Say("box " + box->text().toStdString());
        return false;
    }

private:
    void ReadAnswers()
    {
        char text[256];
        const ssize_t length = read(STDIN_FILENO, text, sizeof text);
        if (length <= 0) {
            answers.setEnabled(false);
            return;
        }
        pending.append(text, static_cast<size_t>(length));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            Answer(pending.substr(0, end));
    }

    static void Answer(const std::string& answer)
    {
        if (answer == "ask") {
            QTimer::singleShot(0, [] { ShowMessage("Go on?", "Confirm", MessageButtons_YesNo, MessageIcon_Question); });
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const QMessageBox::StandardButton button = answer == "yes" ? QMessageBox::Yes
                                                   : answer == "no" ? QMessageBox::No
                                                                    : QMessageBox::Ok;
        QAbstractButton* pressed = box ? box->button(button) : nullptr;
        if (!pressed) {
            Say("no box to answer " + answer);
            return;
        }
        pressed->click();
        if (button == QMessageBox::Ok)
            SayWhenBackInMainLoop("answered");
    }

    static void SayWhenBackInMainLoop(const std::string& line)
    {
        QTimer::singleShot(0, [line] {
            if (QThread::currentThread()->loopLevel() > 1)
                SayWhenBackInMainLoop(line);
            else
                Say(line);
        });
    }

    QSocketNotifier answers;
    std::string pending;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtMessagePresenter presenter;
    SetMessagePresenter(&presenter);
    BoxAnswers answers;
    int closedBy = 0;
    std::promise<void> displayAnswers;
    {
        MainWindowRun run({"vantrel", argc > 1 ? argv[1] : ""});
        const std::string option = argc > 2 ? argv[2] : "";
        if (option == "practice")
            run.controller.Reserve(TimingHardwareControllerClient_Practice);
        if (option == "display") {
            gRaceDisplayController.SelectDisplay(DisplayScreens::Names().front().c_str());
            gRaceDisplayController.ShowTestScreen();
            if (!QTest::qWaitFor(DisplayShown))
                Say("no display");
        }
        if (option == "race box") {
            gDisplayManager.Post(std::make_unique<Gate>(displayAnswers.get_future().share()));
            gDisplayManager.PostRaceOutcome(
                std::make_exception_ptr(VantrelQuestion(MessageCode_SortFinalsQuestion, [] { Say("sorting"); })));
        }
        auto* description = run.window->findChild<QLineEdit*>("DescriptionEdit");
        description->setText("Edited at the track");
        QTest::keyClick(description, Qt::Key_Return);
        gArchive.GetMember(1).SetAbility(77);
        Say(gMeeting.IsModified() && gArchive.IsModified() ? "ready" : "nothing to save");
        QApplication::exec();
        displayAnswers.set_value();
        closedBy = run.window->ClosedBySignal();
    }
    Say("closed by signal " + std::to_string(closedBy));
    SetMessagePresenter(nullptr);
    return 0;
}
