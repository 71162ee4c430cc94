/*
 * Keeps a copy of the screens' names and areas, so that Find and Names answer from it under a
 * mutex without touching Qt's screen objects. Follow fills the copy and connects to the
 * application's signals, and each screen added or removed has it read afresh. Until Follow has run
 * with an application, the list is empty.
 */
#include "platform/qt/DisplayScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <mutex>

#include "platform/qt/ScreenNames.h"

namespace {

std::mutex screensMutex;
std::vector<ScreenArea> screens;

void ReadScreens(const QScreen* leaving = nullptr)
{
    std::vector<ScreenArea> now;
    for (const auto& [screen, name] : NamedScreens(leaving)) {
        QRect area = screen->geometry();
        now.push_back({name, area.x(), area.y(), area.width(), area.height()});
    }
    // The new list is built before the lock is taken, so readers wait only for the move and never
    // see half a list.
    std::lock_guard lock(screensMutex);
    screens = std::move(now);
}

}  // namespace

void DisplayScreens::Follow()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    ReadScreens();
    // Later calls still refresh the list but do not connect again, which would repeat the reading
    // for each change.
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(application, &QGuiApplication::screenAdded, application, [] { ReadScreens(); });
    // The leaving screen may still be listed while its signal runs.
    QObject::connect(application, &QGuiApplication::screenRemoved, application,
                     [](QScreen* leaving) { ReadScreens(leaving); });
}

std::optional<ScreenArea> DisplayScreens::Find(const std::string& name)
{
    std::lock_guard lock(screensMutex);
    for (const ScreenArea& screen : screens)
        if (screen.name == name)
            return screen;
    return std::nullopt;
}

std::vector<std::string> DisplayScreens::Names()
{
    std::lock_guard lock(screensMutex);
    std::vector<std::string> names;
    for (const ScreenArea& screen : screens)
        names.push_back(screen.name);
    return names;
}
