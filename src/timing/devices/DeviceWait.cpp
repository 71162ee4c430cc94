#include "timing/devices/DeviceWait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "runtime/Clock.h"

namespace {

// One lock and wake-up for every device wait: waits are few and short-lived. Never destroyed, as
// device threads may still wait while the globals go.
struct Waits {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<int32_t> ends;
};

Waits& GetWaits()
{
    static Waits* waits = new Waits;
    return *waits;
}

int32_t Remaining(int32_t end) { return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(GetTimeMs())); }

}  // namespace

bool DeviceWait::Wait(int milliseconds, std::stop_token stop)
{
    Waits& waits = GetWaits();
    std::stop_callback wakeOnStop(stop, [&waits] {
        std::lock_guard guard(waits.mutex);
        waits.changed.notify_all();
    });
    std::unique_lock guard(waits.mutex);
    const uint64_t seen = interruptions;
    const int32_t end = static_cast<int32_t>(static_cast<uint32_t>(GetTimeMs()) + static_cast<uint32_t>(milliseconds));
    waits.ends.push_back(end);
    int32_t remaining;
    while ((remaining = Remaining(end)) > 0 && interruptions == seen && !stop.stop_requested())
        waits.changed.wait_for(guard, std::chrono::milliseconds(remaining));
    waits.ends.erase(std::find(waits.ends.begin(), waits.ends.end(), end));
    return remaining <= 0;
}

void DeviceWait::Interrupt()
{
    Waits& waits = GetWaits();
    std::lock_guard guard(waits.mutex);
    ++interruptions;
    waits.changed.notify_all();
}

void DeviceWait::ClockMoved()
{
    Waits& waits = GetWaits();
    std::lock_guard guard(waits.mutex);
    waits.changed.notify_all();
}

bool DeviceWait::NextEnd(int32_t& end)
{
    Waits& waits = GetWaits();
    std::lock_guard guard(waits.mutex);
    if (waits.ends.empty())
        return false;
    end = *std::min_element(waits.ends.begin(), waits.ends.end(),
                            [](int32_t a, int32_t b) { return Remaining(a) < Remaining(b); });
    return true;
}
