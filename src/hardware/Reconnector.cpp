#include "hardware/Reconnector.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/ThreadName.h"
#include "runtime/VantrelException.h"

namespace {

// False when the stop came first.
bool WaitUnlessStopped(int milliseconds, std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any stopped;
    std::unique_lock guard(lock);
    stopped.wait_for(guard, stop, std::chrono::milliseconds(milliseconds), [] { return false; });
    return !stop.stop_requested();
}

}  // namespace

int Reconnector::Delays::Before(int attempt) const {
    long long wait = firstMs;
    for (int doubled = 0; doubled < attempt && wait < longestMs; ++doubled) wait *= 2;
    return static_cast<int>(std::min<long long>(wait, longestMs));
}

bool Reconnector::Begin(Delays delays, Attempt attempt) {
    if (trying) return false;
    // The thread of the last attempts has ended, or is about to, once it cleared the flag.
    if (thread.joinable()) thread.join();
    trying = true;
    thread = std::jthread([this, delays, attempt = std::move(attempt)](std::stop_token stop) {
        Run(stop, delays, attempt);
    });
    return true;
}

void Reconnector::Cancel() {
    if (!thread.joinable()) return;
    thread.request_stop();
    thread.join();
    trying = false;
}

void Reconnector::Run(std::stop_token stop, Delays delays, const Attempt& attempt) {
    SetCurrentThreadName(threadName);
    for (int n = 0; WaitUnlessStopped(delays.Before(n), stop); ++n) {
        try {
            if (attempt(stop)) break;
        } catch (const VantrelException&) {
            // A refused attempt is a failed one: the next follows after its wait.
        }
    }
    trying = false;
}
