/*
 * Pairs the application's screens with distinct names and finds a screen by such a name.
 * ScreenNamed searches the list NamedScreens makes, so a name from that list leads back to its
 * screen while the screens stay the same.
 */
#include "platform/qt/ScreenNames.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

std::vector<std::string> DistinctScreenNames(const std::vector<std::string>& systemNames)
{
    std::vector<std::string> names;
    for (auto name = systemNames.begin(); name != systemNames.end(); ++name) {
        // Counts the same name before this entry: in "A", "B", "A" the third finds 1 and becomes
        // "A #2".
        const auto earlier = std::count(systemNames.begin(), name, *name);
        names.push_back(earlier == 0 ? *name : *name + " #" + std::to_string(earlier + 1));
    }
    return names;
}

std::vector<std::pair<QScreen*, std::string>> NamedScreens(const QScreen* leaving)
{
    std::vector<QScreen*> screens;
    std::vector<std::string> systemNames;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != leaving) {
            screens.push_back(screen);
            systemNames.push_back(screen->name().toStdString());
        }
    // Numbered without the leaving screen, so a later namesake may move up.
    const std::vector<std::string> names = DistinctScreenNames(systemNames);
    std::vector<std::pair<QScreen*, std::string>> named;
    for (size_t i = 0; i < screens.size(); ++i)
        named.emplace_back(screens[i], names[i]);
    return named;
}

QScreen* ScreenNamed(const std::string& name)
{
    for (const auto& [screen, screenName] : NamedScreens())
        if (screenName == name)
            return screen;
    return nullptr;
}
