/*
 * Keeps one flag under a lock, which a wait consumes as it returns.
 */
#include "runtime/threads/AutoResetEvent.h"

#include <chrono>

void AutoResetEvent::Set()
{
    {
        std::lock_guard guard(lock);
        set = true;
    }
    // Every waiter wakes, but the first to retake the lock clears the flag; the others wait on.
    changed.notify_all();
}

void AutoResetEvent::Reset()
{
    std::lock_guard guard(lock);
    set = false;
}

bool AutoResetEvent::Wait(int milliseconds, std::stop_token stop)
{
    std::unique_lock guard(lock);
    bool signalled = changed.wait_for(guard, stop, std::chrono::milliseconds(milliseconds), [this] { return set; });
    set = false;
    return signalled;
}
