#pragma once

#include <functional>

// Puts a short text into the main window's status bar without knowing the window.
class StatusMessageSink {
public:
    // The callback runs on the thread that calls Show.
    static void SetCallback(std::function<void(const char*)> callback);
    // Nothing until a callback is set.
    static void Show(const char* text);
    // "!!! AMB DISCONNECTED !!!" for 0, "AMB Reconnected" for 1, an empty text otherwise.
    static void ShowAmbConnection(int n);
};
