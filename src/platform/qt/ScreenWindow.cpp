#include "platform/qt/ScreenWindow.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <map>

#include "platform/qt/ScreenNames.h"

namespace {

// True when a window of the program's own, the main window or a question, is shown on the screen.
bool ProgramShownOn(const QScreen* screen)
{
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() != "SpectatorDisplay" && widget->screen() == screen)
            return true;
    return false;
}

// The spectators' window takes no key and no click, and never stays over the program's own windows:
// on the screen the operator works at it lies beneath them, elsewhere it is kept above the rest.
class FrameWidget : public QWidget {
public:
    FrameWidget(QScreen* screen, bool besideTheProgram)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                               (besideTheProgram ? Qt::WindowFlags() : Qt::WindowStaysOnTopHint))
    {
        setObjectName("SpectatorDisplay");
        setScreen(screen);
        setGeometry(screen->geometry());
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Once the main window has closed, this one keeps the program running no longer.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    void SetFrame(const QImage& image)
    {
        frame = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, frame); }

private:
    QImage frame;
};

// Only the user-interface thread touches the windows.
std::map<uint32_t, QPointer<FrameWidget>> windows;
std::atomic<uint32_t> nextId{1};

void CloseWindow(uint32_t id)
{
    auto found = windows.find(id);
    if (found == windows.end())
        return;
    if (found->second) {
        found->second->hide();
        found->second->deleteLater();
    }
    windows.erase(found);
}

// Beneath the program's windows on the screen go the spectators' windows there, each older one
// beneath the newer, so that the table shown last stays in front.
void LowerOnto(const QScreen* screen)
{
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if (window->second && window->second->screen() == screen)
            window->second->lower();
}

template <typename Call>
void OnUserInterfaceThread(Call call)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

}  // namespace

ScreenWindow::ScreenWindow(std::string screenName) : id(nextId++), screenName(std::move(screenName)) {}

ScreenWindow::~ScreenWindow()
{
    OnUserInterfaceThread([id = id] { CloseWindow(id); });
}

void ScreenWindow::Show(const QImage& frame)
{
    OnUserInterfaceThread([id = id, name = screenName, frame] {
        auto found = windows.find(id);
        if (found == windows.end()) {
            QScreen* screen = ScreenNamed(name);
            if (!screen)
                return;
            const bool besideTheProgram = ProgramShownOn(screen);
            auto* window = new FrameWidget(screen, besideTheProgram);
            found = windows.emplace(id, window).first;
            // An unplugged screen takes its window with it; Qt would move it to another screen.
            QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, window, [id, screen](QScreen* leaving) {
                if (leaving == screen)
                    CloseWindow(id);
            });
            // Not showFullScreen, which would ask for the keyboard.
            window->setWindowState(Qt::WindowFullScreen);
            window->show();
            if (besideTheProgram)
                LowerOnto(screen);
        }
        if (found->second)
            found->second->SetFrame(frame);
    });
}
