#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <pthread.h>
#include <string>

#include "runtime/threads/ThreadId.h"
#include "runtime/trace/CheckAssertion.h"

// The CLOCK_REALTIME time the given milliseconds from now, as pthread_mutex_timedlock takes it.
timespec RealtimeDeadlineAfter(int milliseconds);

// A fixed ring of the N most recent records, with a lock of its own. The lock is a plain mutex,
// not a Mutex, so that lock tracing can keep its events in rings without tracing itself.
template <typename T, int N>
class EventLog {
public:
    static constexpr int capacity = N;

    EventLog() = default;
    ~EventLog() { pthread_mutex_destroy(&lock); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Overwrites the oldest record once N are held.
    void Add(const T& record)
    {
        if (!Acquire(__LINE__))
            return;
        entries[next] = record;
        next = (next + 1) % N;
        pthread_mutex_unlock(&lock);
    }

    // Empties every slot.
    void Clear()
    {
        if (!Acquire(__LINE__))
            return;
        std::fill(std::begin(entries), std::end(entries), T{});
        next = 0;
        pthread_mutex_unlock(&lock);
    }

    // Copies the N slots, oldest first, into out; false when outCount is below N or the lock is not had.
    bool Snapshot(T* out, int outCount) const
    {
        if (outCount < N || !Acquire(__LINE__))
            return false;
        int j = 0;
        for (int i = next; i < N; i++)
            out[j++] = entries[i];
        for (int i = 0; i < next; i++)
            out[j++] = entries[i];
        pthread_mutex_unlock(&lock);
        return true;
    }

private:
    static constexpr int cWaitMs = 3000;

    bool Acquire(int line) const
    {
        // A free lock is taken without working out the wait's deadline.
        int result = pthread_mutex_trylock(&lock);
        if (result == EBUSY) {
            timespec deadline = RealtimeDeadlineAfter(cWaitMs);
            result = pthread_mutex_timedlock(&lock, &deadline);
        }
        if (result == 0)
            return true;
        char text[80];
        snprintf(text, sizeof text, "Wait on EventLog Mutex 0x%08X returned %i", handle, result);
        CheckAssertion(false, "false", __FILE__, line, text);
        return false;
    }

    mutable pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    T entries[N] = {};
    int next = 0;
    uint32_t handle = NextHandleSerial();
};

struct StringEventLogEntry {
    int32_t time = 0;
    char text[252] = {};
};

// A ring of 50 stamped texts, dumped under its name.
class StringEventLog {
public:
    explicit StringEventLog(const char* name);
    // Stamps the formatted text (cut to 249 characters) with GetTimeMs.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "---- <name> Event Log ----" and the entries, oldest first.
    void Dump(FILE* file) const;

private:
    std::string name;
    EventLog<StringEventLogEntry, 50> log;
};
