#pragma once

#include <string>
#include <sys/types.h>

// An X server of the test's own (Xvfb) with one screen of the size given, for what only the X platform
// does: the font resolution it is told, the work area a desktop's panel leaves, a window manager's
// title bars. Gone, it ends the server.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":n", once the server takes connections; empty when it did not start (a failure is added).
    const std::string& Display() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
};
