#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

#include "runtime/locks/Mutex.h"
#include "timing/devices/DeviceWait.h"

// The request queue of a device thread (announcements, start lights): at most 100 requests under a
// named lock, with a count of waiting requests that the thread waits on. Dropping empties both at once.
template <typename Request>
class DeviceQueue {
public:
    static constexpr size_t cMaxRequests = 100;

    explicit DeviceQueue(const char* lockName) : mutex(NewMutex(lockName)) {}
    ~DeviceQueue() { DeleteMutex(mutex); }
    DeviceQueue(const DeviceQueue&) = delete;
    DeviceQueue& operator=(const DeviceQueue&) = delete;

    // A request beyond the 100 waiting ones is dropped without a message.
    void Post(const Request& request)
    {
        MutexGuard guard(mutex);
        if (requests.size() >= cMaxRequests)
            return;
        requests.push_back(request);
        std::lock_guard countGuard(countMutex);
        ++waiting;
        KeepIdleMark();
        counted.notify_one();
    }

    // Waits for a request; none once stopped.
    std::optional<Request> Take(std::stop_token stop)
    {
        while (TakeCount(stop)) {
            MutexGuard guard(mutex);
            if (!requests.empty()) {
                Request first = requests.front();
                requests.pop_front();
                return first;
            }
        }
        return std::nullopt;
    }

    // Under the lock: the count back to 0, the queue emptied, then whatever else must happen with them.
    template <typename Also>
    void Drop(Also alsoUnderLock)
    {
        MutexGuard guard(mutex);
        {
            std::lock_guard countGuard(countMutex);
            waiting = 0;
            KeepIdleMark();
        }
        requests.clear();
        alsoUnderLock();
    }
    void Drop()
    {
        Drop([] {});
    }

    // The queue's lock, which its owner may also take around its own changes (it is recursive).
    Mutex* GetMutex() const { return mutex; }

private:
    // Takes one from the count of waiting requests, waiting while it is 0; false when stopped.
    bool TakeCount(std::stop_token stop)
    {
        std::unique_lock guard(countMutex);
        atQueue = true;
        KeepIdleMark();
        const bool taken = counted.wait(guard, stop, [&] { return waiting > 0; });
        atQueue = false;
        KeepIdleMark();
        if (!taken)
            return false;
        --waiting;
        return true;
    }

    // Under the count's lock: tells the device waits whether the thread now waits at an empty queue.
    void KeepIdleMark()
    {
        const bool idle = atQueue && waiting == 0;
        if (idle != markedIdle)
            DeviceWait::IdleAtQueue(idle ? 1 : -1);
        markedIdle = idle;
    }

    Mutex* mutex;
    std::deque<Request> requests;
    // The counting semaphore: requests posted and not yet taken.
    std::mutex countMutex;
    std::condition_variable_any counted;
    size_t waiting = 0;
    bool atQueue = false;
    bool markedIdle = false;
};
