#pragma once

#include <cstdint>

class RaceClock;

// The millisecond clock, moved only by hand while it lives. The race clock it is given follows it:
// each move wakes the clock's thread to look at the time again.
class HandClock {
public:
    explicit HandClock(RaceClock& clock, int32_t start = 100000);
    ~HandClock();
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;

    int32_t Now() const;
    void Move(int32_t milliseconds);
    // Waits until the clock's thread has run `count` more ticks (false after ten seconds).
    bool WaitTicks(uint64_t count = 1);
    // A second on, and that second's tick run.
    bool NextTick() {
        Move(1000);
        return WaitTicks();
    }

private:
    RaceClock& clock;
    uint64_t ticksSeen;
};
