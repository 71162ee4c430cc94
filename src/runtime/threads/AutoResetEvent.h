#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

// An event that one waiter takes: Set wakes a wait, and the wait that sees it clears it again.
class AutoResetEvent {
public:
    void Set();
    void Reset();
    // True when set within milliseconds (and clears it); false on a time-out or a stop request.
    bool Wait(int milliseconds, std::stop_token stop = {});

private:
    std::mutex lock;
    std::condition_variable_any changed;
    bool set = false;
};
