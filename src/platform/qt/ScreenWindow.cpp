#include "platform/qt/ScreenWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <map>

namespace {

class FrameWidget : public QWidget {
public:
    FrameWidget(QScreen* screen) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName("SpectatorDisplay");
        setScreen(screen);
        setGeometry(screen->geometry());
        setAttribute(Qt::WA_OpaquePaintEvent);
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

QScreen* FindScreen(const std::string& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name().toStdString() == name)
            return screen;
    return nullptr;
}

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
            QScreen* screen = FindScreen(name);
            if (!screen)
                return;
            auto* window = new FrameWidget(screen);
            found = windows.emplace(id, window).first;
            // An unplugged screen takes its window with it; Qt would move it to another screen.
            QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, window, [id, screen](QScreen* leaving) {
                if (leaving == screen)
                    CloseWindow(id);
            });
            window->showFullScreen();
        }
        if (found->second)
            found->second->SetFrame(frame);
    });
}
