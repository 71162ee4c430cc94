/*
 * Lets device threads sleep on the runtime's millisecond clock and be woken early. Wait puts an
 * entry in one shared list and sleeps on one shared condition variable; interrupts, stops and
 * clock moves wake every sleeper, and each then rechecks its own end and interruption count.
 * NextEnd and Settled read the same list. One mutex guards all of this, including the interruption
 * counts.
 */
#include "timing/devices/DeviceWait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "runtime/system/Clock.h"

// One lock and wake-up for every device wait: waits are few and short-lived. Never destroyed, as
// device threads may still wait while the globals go.
struct DeviceWaits {
    struct Entry {
        int32_t end;
        const DeviceWait* wait;
        uint64_t interruptionsSeen;
    };
    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<Entry> entries;
    int idleAtQueues = 0;
};

namespace {

using Waits = DeviceWaits;

Waits& GetWaits()
{
    static Waits* waits = new Waits;
    return *waits;
}

// Subtracts as unsigned, so an end beyond the clock's wrap still gives the right distance: 20 ms
// after 2147483640 is stored as -2147483636 and reads as 20 left.
int32_t Remaining(int32_t end) { return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(GetTimeMs())); }

}  // namespace

bool DeviceWait::Wait(int milliseconds, std::stop_token stop)
{
    Waits& waits = GetWaits();
    // Built before the lock is taken: with a token already stopped, the callback runs right here
    // and locks the mutex itself, which would deadlock if this thread held it.
    std::stop_callback wakeOnStop(stop, [&waits] {
        std::lock_guard guard(waits.mutex);
        waits.changed.notify_all();
    });
    std::unique_lock guard(waits.mutex);
    const uint64_t seen = interruptions;
    const int32_t end = static_cast<int32_t>(static_cast<uint32_t>(GetTimeMs()) + static_cast<uint32_t>(milliseconds));
    waits.entries.push_back({end, this, seen});
    int32_t remaining;
    while ((remaining = Remaining(end)) > 0 && interruptions == seen && !stop.stop_requested())
        waits.changed.wait_for(guard, std::chrono::milliseconds(remaining));
    waits.entries.erase(std::find_if(waits.entries.begin(), waits.entries.end(),
                                     [this, end](const Waits::Entry& entry) { return entry.wait == this && entry.end == end; }));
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
    if (waits.entries.empty())
        return false;
    // Compared by time left, not by raw value, since an end past the wrap is negative yet may lie
    // later.
    end = std::min_element(waits.entries.begin(), waits.entries.end(),
                           [](const Waits::Entry& a, const Waits::Entry& b) { return Remaining(a.end) < Remaining(b.end); })
              ->end;
    return true;
}

bool DeviceWait::Settled(int threads)
{
    Waits& waits = GetWaits();
    std::lock_guard guard(waits.mutex);
    int waiting = 0;
    // An entry that is due or interrupted belongs to a thread with work to do that has not yet
    // woken to remove it, so it does not count as settled.
    for (const Waits::Entry& entry : waits.entries)
        waiting += Remaining(entry.end) > 0 && entry.wait->interruptions == entry.interruptionsSeen;
    return waiting + waits.idleAtQueues == threads;
}

void DeviceWait::IdleAtQueue(int change)
{
    Waits& waits = GetWaits();
    std::lock_guard guard(waits.mutex);
    waits.idleAtQueues += change;
}
