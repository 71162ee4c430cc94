#pragma once

#include <cstdint>
#include <stop_token>

// A wait of a device thread, measured on the runtime's millisecond clock, that Interrupt cuts short.
// A test that moves that clock by hand wakes the waits with ClockMoved and finds their ends with
// NextEnd, so that a sequence of ten seconds runs in no time.
class DeviceWait {
public:
    // True when the time has passed; false when interrupted or stopped first.
    bool Wait(int milliseconds, std::stop_token stop = {});
    // Ends the waits in progress at once; a wait that begins later is not affected.
    void Interrupt();

    static void ClockMoved();
    // The earliest end among the waits in progress; false when nothing waits.
    static bool NextEnd(int32_t& end);

private:
    uint64_t interruptions = 0;
};
