#pragma once

#include <QImage>
#include <cstdint>
#include <string>

// Shows frames painted on any thread in a frameless full-screen window on one named screen (named as
// ScreenNames names it), which takes no key or click and never keeps the program running. The
// window lives on the user-interface thread; every call only queues work for that thread and never
// waits for it. Without an application, or once the screen is gone, the frames go nowhere.
class ScreenWindow {
public:
    explicit ScreenWindow(std::string screenName);
    // Closes the window.
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // The window is made on the first frame.
    void Show(const QImage& frame);

private:
    uint32_t id;
    std::string screenName;
};
