#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QRect>

struct xcb_connection_t;

// A window manager on an X server, for what only a desktop gives a window: the work area, which leaves
// out a panel's strip along the screen's bottom edge, and a title bar of the height given over each
// window it maps, told to the window as its frame extents. As window managers do, it leaves a window
// where the window puts itself until it maps it; from then on a place asked is the frame's, the window
// below its title bar, unless the window's gravity is static, which asks the window's own place with
// the title bar above it. It runs on a thread of its own until it goes.
class XWindowManager {
public:
    XWindowManager(const std::string& display, int panelHeight, int titleBarHeight);
    ~XWindowManager();
    XWindowManager(const XWindowManager&) = delete;
    XWindowManager& operator=(const XWindowManager&) = delete;

    const QRect& WorkArea() const { return workArea; }
    // The frame, title bar included, of each window of that title shown now.
    std::vector<QRect> Frames(const std::string& title);

private:
    uint32_t Atom(const char* name);
    void Manage();
    // Whether the window's gravity says that the places it asks are its own, not its frame's.
    bool PlacesItself(uint32_t window);
    void Map(uint32_t window);
    void Configure(uint32_t window, uint16_t mask, int x, int y, int width, int height);
    std::string Title(uint32_t window);

    xcb_connection_t* connection = nullptr;
    uint32_t root = 0;
    int titleBarHeight;
    QRect workArea;
    uint32_t frameExtents = 0;
    // The windows mapped once, which stand below their title bars: on the manager's thread only.
    std::set<uint32_t> framed;
    std::thread manager;
};
