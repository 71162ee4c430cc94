#pragma once

#include <string>
#include <utility>
#include <vector>

class QScreen;

// The names the program knows the desktop's screens by, in the system's order: each screen's own
// name, and for the second and later screens of a name already given (two X screens of one server
// are both "screen") that name with " #2", " #3" and so on. The first keeps the plain name, so a
// choice stored before still opens the screen it opened.
std::vector<std::string> DistinctScreenNames(const std::vector<std::string>& systemNames);

// The application's screens, but the one leaving, with their distinct names.
std::vector<std::pair<QScreen*, std::string>> NamedScreens(const QScreen* leaving = nullptr);
// Null when no screen has that name.
QScreen* ScreenNamed(const std::string& name);
