#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <pthread.h>

#include "runtime/locks/LockEventLog.h"
#include "runtime/trace/EventLog.h"

enum MutexEventType : uint8_t {
    MutexEventType_None,
    MutexEventType_LockTry,
    MutexEventType_LockOk,
    MutexEventType_LockFail,
    MutexEventType_UnlockSkip,
    MutexEventType_UnlockOk,
    MutexEventType_UnlockFail,
};

// "UNUSED", "LK TRY", ... as dumps show the event.
const char* MutexEventText(uint8_t type);

// The program's one lock type: recursive, a bounded wait, traced in its own ring and the registry's.
class Mutex {
public:
    Mutex(const char* name, bool registerInDatabase);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    uint32_t GetHandle() const { return hMutex; }
    const char* GetName() const { return name; }
    // "---- Mutex Trace (<name>) ----" with the last 25 events, oldest first.
    void DumpTrace(FILE* file) const;

private:
    friend int LockMutex(Mutex*);
    friend int UnlockMutex(Mutex*);

    int Lock(const void* caller);
    int Unlock(const void* caller);
    void RecordEvent(uint8_t type, const void* caller, uint32_t time);

    pthread_mutex_t osMutex;
    bool hasOsMutex = false;
    uint32_t hMutex = 0;
    bool registered = false;
    // Written only by the holder; atomic because a foreign UnlockMutex reads them to report.
    std::atomic<uint32_t> owner{0};
    std::atomic<int32_t> lockCount{0};
    char name[50];
    LockEventLog<25> events;
};

// Null when memory is exhausted. Every lock but the registry's own is registered.
Mutex* NewMutex(const char* name, bool registerInDatabase = true);
// A null mutex is ignored.
void DeleteMutex(Mutex* mutex);
// 0 when taken, the wait's error code (ETIMEDOUT after the wait) when not, -1 without an OS lock.
// Not inlined, so that the trace's "Function" column names the caller.
__attribute__((noinline)) int LockMutex(Mutex* mutex);
// 1 when released, 0 when the caller does not hold the lock or the release failed, -1 without an OS lock.
__attribute__((noinline)) int UnlockMutex(Mutex* mutex);

// How long LockMutex waits, 3000 ms unless a test shortens it.
void SetMutexWaitMs(int milliseconds);

// Holds the lock for its scope. After a timed-out wait (already traced and dumped) it waits again,
// so that its scope never runs without the lock. Inlined, so that the trace names the guard's owner.
class MutexGuard {
public:
    __attribute__((always_inline)) explicit MutexGuard(Mutex* mutex) : mutex(mutex)
    {
        int result;
        while ((result = LockMutex(mutex)) == ETIMEDOUT) {
        }
        locked = result == 0;
    }
    __attribute__((always_inline)) ~MutexGuard()
    {
        if (locked)
            UnlockMutex(mutex);
    }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex* mutex;
    bool locked;
};
