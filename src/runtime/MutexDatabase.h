#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/EventLog.h"

class Mutex;

// One record of the global lock trace; type 0 is empty. The caller is a raw return address, as in
// MutexEvent.
struct MutexDatabaseEvent {
    uint32_t handle = 0;
    uint8_t type = 0;
    uint32_t thread = 0;
    const void* caller = nullptr;
    uint32_t time = 0;
};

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
    EventLog<MutexDatabaseEvent, 400> events;
};

// The registry, created on first use.
MutexDatabase& GetMutexDatabase();
// The registry when a lock has created it, else null (a dump writes the section only when it exists).
MutexDatabase* ExistingMutexDatabase();
