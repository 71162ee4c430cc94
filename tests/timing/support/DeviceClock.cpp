/*
 * Replaces the program's millisecond time source with an atomic counter that moves only on
 * request, and tells DeviceWait of each move. The steady clock serves apart from it, to bound how
 * long the caller really waits.
 */
#include "support/DeviceClock.h"

#include <chrono>
#include <thread>

#include "runtime/system/Clock.h"
#include "timing/devices/DeviceWait.h"

namespace {

using Steady = std::chrono::steady_clock;
// Only a guard against a hang: a loaded machine may take seconds over a few hundred sounds.
constexpr auto cPatience = std::chrono::seconds(60);
constexpr auto cIdleAfter = std::chrono::milliseconds(50);

void Yield() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

}  // namespace

DeviceClock::DeviceClock(int32_t start) : now(start)
{
    SetTimeMsSource([this] { return now.load(); });
}

DeviceClock::~DeviceClock()
{
    // The source captures this, so it is taken out before the counter goes.
    SetTimeMsSource({});
}

int32_t DeviceClock::Now() const
{
    return now;
}

void DeviceClock::Advance(int32_t milliseconds)
{
    MoveTo(now + milliseconds);
}

void DeviceClock::MoveTo(int32_t time)
{
    now = time;
    DeviceWait::ClockMoved();
}

bool DeviceClock::RunUntil(const std::function<bool()>& done)
{
    const auto giveUp = Steady::now() + cPatience;
    while (!done()) {
        if (Steady::now() > giveUp)
            return false;
        int32_t end;
        // A wait whose end is already reached needs no further move, only time for its thread to
        // finish.
        if (DeviceWait::NextEnd(end) && end - now > 0)
            MoveTo(end);
        else
            Yield();
    }
    return true;
}

void DeviceClock::RunUntilIdle()
{
    auto lastWait = Steady::now();
    RunUntil([&] {
        int32_t end;
        if (DeviceWait::NextEnd(end))
            lastWait = Steady::now();
        // Each poll that sees a wait renews lastWait, so only 50 ms without one count as idle.
        return Steady::now() - lastWait > cIdleAfter;
    });
}

bool DeviceClock::WaitForDeviceWait()
{
    const auto giveUp = Steady::now() + cPatience;
    int32_t end;
    while (!DeviceWait::NextEnd(end)) {
        if (Steady::now() > giveUp)
            return false;
        Yield();
    }
    return true;
}
