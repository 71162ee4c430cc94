/*
 * Holds the thread list as a fixed array whose first count entries are in use, with a mutex around
 * each change and each dump. Threads add and remove themselves by id. The single instance is built
 * on demand, and a dump can ask for it without building it.
 */
#include "runtime/threads/ThreadDatabase.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "runtime/locks/Mutex.h"
#include "runtime/trace/CheckAssertion.h"

namespace {
// Atomic because ExistingThreadDatabase reads it without passing the once flag.
std::atomic<ThreadDatabase*> gThreadDatabase{nullptr};
}  // namespace

ThreadDatabase::ThreadDatabase() : pMutex(NewMutex("ThreadDatabaseMutex")) {}

ThreadDatabase::~ThreadDatabase()
{
    DeleteMutex(pMutex);
}

void ThreadDatabase::Register(const char* name, uint32_t handle, uint32_t id)
{
    MutexGuard guard(pMutex);
    int newThreadNo = count;
    if (!VANTREL_CHECK(newThreadNo < cMaxNoThreads))
        return;
    Entry& entry = entries[newThreadNo];
    // snprintf cuts a longer name to 19 characters and still ends it with a null.
    snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.handle = handle;
    entry.id = id;
    count++;
}

void ThreadDatabase::Unregister(uint32_t id)
{
    MutexGuard guard(pMutex);
    Entry* end = entries + count;
    Entry* gone = std::find_if(entries, end, [id](const Entry& entry) { return entry.id == id; });
    // A thread that found the table full has no entry to remove.
    if (gone == end)
        return;
    // Closes the gap in order: with 4 entries, removing index 1 moves 2 and 3 down to 1 and 2, and
    // count becomes 3.
    std::move(gone + 1, end, gone);
    count--;
}

void ThreadDatabase::Dump(FILE* file) const
{
    if (!file)
        return;
    MutexGuard guard(pMutex);
    fprintf(file, "\n---- Thread Database ----\n\n");
    for (int i = 0; i < count; i++)
        fprintf(file, "   Thread ID 0x%08X. %s.\n", entries[i].id, entries[i].name);
    fprintf(file, "\n");
}

ThreadDatabase& GetThreadDatabase()
{
    // Never destroyed: threads may still report to it while the program's globals go.
    static std::once_flag created;
    std::call_once(created, [] { gThreadDatabase = new ThreadDatabase; });
    return *gThreadDatabase;
}

ThreadDatabase* ExistingThreadDatabase()
{
    return gThreadDatabase;
}
