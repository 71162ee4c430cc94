#pragma once

#include <string>
#include <sys/types.h>

// A program of the test's (the screen child, tests/ui/child/screen_child.cpp) run on the X server of
// the display given, the platform told the font resolution given (none: the server's own), with the
// file and the mode given as its arguments; read line by line. Gone, it ends the child's input and
// waits for it to end.
class ScreenChild {
public:
    ScreenChild(const char* program, const std::string& display, const char* fontDpi, const std::string& file = "",
                const std::string& mode = "");
    ~ScreenChild();
    ScreenChild(const ScreenChild&) = delete;
    ScreenChild& operator=(const ScreenChild&) = delete;

    // The child's next line; empty when it ends or says nothing within the state wait.
    std::string ReadLine();

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
};
