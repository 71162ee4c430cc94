#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// A hand-moved millisecond clock for the device threads, installed while it lives. RunUntil moves it
// to the end of each device wait in turn, so that seconds of sounds and lights pass in no time.
class DeviceClock {
public:
    explicit DeviceClock(int32_t start = 1000000);
    ~DeviceClock();
    DeviceClock(const DeviceClock&) = delete;
    DeviceClock& operator=(const DeviceClock&) = delete;

    int32_t Now() const;
    void Advance(int32_t milliseconds);
    // Runs the device waits out until done holds; false when it still does not after 60 s.
    bool RunUntil(const std::function<bool()>& done);
    // Runs the device waits out until none has begun for 50 ms: the device thread has gone idle.
    void RunUntilIdle();
    // Waits, without moving the clock, until a device wait is in progress; false after 60 s.
    bool WaitForDeviceWait();

private:
    void MoveTo(int32_t time);

    std::atomic<int32_t> now;
};
