#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <thread>

#include "platform/ThreadPriority.h"

// A worker thread of the program, registered by name. Its body sees the stop request through
// its stop_token and returns soon after it; blocking waits must wake on it.
class NamedThread {
public:
    using Body = std::function<void(std::stop_token)>;

    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;

    uint32_t GetHandle() const { return handle; }
    uint32_t GetId() const { return id; }
    // Raises the thread as far as the system grants and traces what was granted; never fails.
    ThreadPriorityGrant RaisePriority(ThreadPriorityLevel level);
    // Asks the body to stop and waits for it to return; nothing when called on the thread itself.
    void Stop();

private:
    friend NamedThread* CreateNamedThread(const char* name, Body body);
    NamedThread() = default;

    std::mutex stopMutex;
    std::jthread thread;
    std::string name;
    uint32_t handle = 0;
    uint32_t id = 0;
    pid_t kernelId = 0;
};

// Starts the body on a new thread named after name (the system shows 15 characters), registers it
// in the thread database and returns it. The thread lives until StopAllThreads or its Stop; its entry
// in the database goes when its body returns.
NamedThread* CreateNamedThread(const char* name, NamedThread::Body body);

// Stops and joins every thread CreateNamedThread made; called before the global objects go.
void StopAllThreads();
