#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/locks/LockEventLog.h"

class Mutex;

// One record of the global lock trace: the lock's handle with its event.
using MutexDatabaseEvent = MutexEvent;

// The registry of every lock with the trace of all their events. Built by the first Mutex, never destroyed.
class MutexDatabase {
public:
    static constexpr int cMaxNoMutexes = 50;

    MutexDatabase();

    // A lock beyond the 50 slots is reported and left unlisted (false).
    bool Register(Mutex* mutex);
    void Unregister(Mutex* mutex);
    void RecordEvent(const MutexDatabaseEvent& event);
    // The list of locks, the global trace and each listed lock's own trace.
    void Dump(FILE* file);

private:
    Mutex* pDatabaseMutex;
    Mutex* mutexes[cMaxNoMutexes] = {};
    LockEventLog<400> events;
};

// The registry, created on first use.
MutexDatabase& GetMutexDatabase();
// The registry when a lock has created it, else null (a dump writes the section only when it exists).
MutexDatabase* ExistingMutexDatabase();
