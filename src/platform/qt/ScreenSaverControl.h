#pragma once

#include <cstdint>

// Keeps the session's screen saver off while the program runs, through the session bus's
// org.freedesktop.ScreenSaver service. Without a bus or the service, a trace line says so.
class ScreenSaverControl {
public:
    void Inhibit();
    // Gives back the inhibition Inhibit took; nothing when it took none.
    void UnInhibit();
    bool IsInhibited() const { return inhibited; }

private:
    uint32_t cookie = 0;
    bool inhibited = false;
};
