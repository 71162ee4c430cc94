#include "hardware/Reconnector.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/ThreadName.h"
#include "runtime/errors/VantrelException.h"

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

bool Reconnector::Begin(Delays delays, Attempt attempt, Back back) {
    if (trying) return false;
    // The thread of the last attempts is done, or is finishing what follows its success.
    if (thread.joinable()) thread.join();
    trying = true;
    thread = std::jthread([this, delays, attempt = std::move(attempt), back = std::move(back)](std::stop_token stop) {
        Run(stop, delays, attempt, back);
    });
    return true;
}

void Reconnector::Cancel() {
    if (!thread.joinable()) return;
    thread.request_stop();
    thread.join();
    trying = false;
}

void Reconnector::Run(std::stop_token stop, Delays delays, const Attempt& attempt, const Back& back) {
    SetCurrentThreadName(threadName);
    for (int n = 0; WaitUnlessStopped(delays.Before(n), stop); ++n) {
        bool succeeded = false;
        try {
            succeeded = attempt(stop);
        } catch (const VantrelException&) {
            // A refused attempt is a failed one: the next follows after its wait.
        }
        if (succeeded) {
            trying = false;
            back();
            return;
        }
    }
    trying = false;
}
