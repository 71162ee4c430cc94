#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One screen of the desktop: its name and where it lies, in pixels.
struct ScreenArea {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The desktop's screens as the user-interface thread last saw them, so that any thread can look a
// screen up by name without waiting for that thread.
class DisplayScreens {
public:
    // On the user-interface thread, with the application made: reads the screens now and again
    // whenever one is added or removed.
    static void Follow();
    static std::optional<ScreenArea> Find(const std::string& name);
    static std::vector<std::string> Names();
};
