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
    // True when `threads` device threads have done all that is due at the clock's time: each waits
    // for a time still to come, or at its queue with no request in it.
    static bool Settled(int threads);
    // Kept by the device queues: a thread that waits at an empty queue (+1), or no longer (-1).
    static void IdleAtQueue(int change);

private:
    friend struct DeviceWaits;
    uint64_t interruptions = 0;
};
