#pragma once

#include <cstdint>
#include <cstdio>

class Mutex;

// The registry of the program's running threads, listed in dumps in registration order. Built by the
// first named thread, never destroyed.
class ThreadDatabase {
public:
    static constexpr int cMaxNoThreads = 20;
    static constexpr int cMaxNameLength = 19;

    ThreadDatabase();
    ~ThreadDatabase();
    ThreadDatabase(const ThreadDatabase&) = delete;
    ThreadDatabase& operator=(const ThreadDatabase&) = delete;

    // Keeps at most 19 characters of the name; handle 0 for a thread the program did not create.
    // A 21st thread is reported and left unlisted.
    void Register(const char* name, uint32_t handle, uint32_t id);
    // Takes out the entry of the thread with this id, when it has one, so that its slot serves a
    // later thread; the others keep their order.
    void Unregister(uint32_t id);
    // "---- Thread Database ----" with one line per thread.
    void Dump(FILE* file) const;

private:
    struct Entry {
        char name[cMaxNameLength + 1];
        uint32_t handle;
        uint32_t id;
    };

    Mutex* pMutex;
    int32_t count = 0;
    Entry entries[cMaxNoThreads] = {};
};

// The registry, created on first use.
ThreadDatabase& GetThreadDatabase();
// The registry when a named thread has created it, else null.
ThreadDatabase* ExistingThreadDatabase();
