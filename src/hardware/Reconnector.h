#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

// Takes a lost decoder link up again: on a thread of its own, attempt after attempt with a wait before
// each, until one succeeds or the attempts are cancelled.
class Reconnector {
public:
    // The wait before the first attempt, doubled after each failure up to the longest.
    struct Delays {
        int firstMs;
        int longestMs;
        // The wait before attempt n (0 the first).
        int Before(int attempt) const;
    };
    // One attempt: true when the link is back. Its own waits end when stop is requested.
    using Attempt = std::function<bool(std::stop_token stop)>;
    // What follows a successful attempt.
    using Back = std::function<void()>;

    explicit Reconnector(const char* threadName) : threadName(threadName) {}
    ~Reconnector() { Cancel(); }
    Reconnector(const Reconnector&) = delete;
    Reconnector& operator=(const Reconnector&) = delete;

    // Starts the attempts; false, and nothing changes, while they are under way. `back` runs on their
    // thread once one has succeeded and they are over, so that a loss it meets begins them anew.
    bool Begin(Delays delays, Attempt attempt, Back back);
    // Ends the attempts: returns once none is under way and none will follow.
    void Cancel();
    bool IsTrying() const { return trying; }

private:
    void Run(std::stop_token stop, Delays delays, const Attempt& attempt, const Back& back);

    const char* const threadName;
    std::atomic<bool> trying{false};
    std::jthread thread;
};
