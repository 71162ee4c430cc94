#pragma once

#include <functional>

// Puts a short text into the main window's status bar without knowing the window.
class StatusMessageSink {
public:
    // The callbacks run on the thread that calls Show or ShowNotice.
    static void SetCallback(std::function<void(const char*)> callback);
    static void SetNoticeCallback(std::function<void(const char*)> callback);
    static void SetWithdrawCallback(std::function<void(const char* shown, const char* left)> callback);
    // Nothing until a callback is set.
    static void Show(const char* text);
    // A notice stands under the passing texts while its cause lasts (a heat's results held only in
    // memory): it takes the status bar at once and again each time the status text is emptied, until
    // an empty notice withdraws it.
    static void ShowNotice(const char* text);
    // A text whose cause has gone leaves: while the status text is still the text shown (as far as
    // the status bar holds it), it becomes left, what of it still holds (empty when nothing does);
    // any text shown since stays.
    static void Withdraw(const char* shown, const char* left);
    // "!!! AMB DISCONNECTED !!!" for 0, "AMB Reconnected" for 1, an empty text otherwise.
    static void ShowAmbConnection(int n);
};
