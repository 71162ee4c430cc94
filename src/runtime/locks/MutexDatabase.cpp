/*
 * Keeps a table of registered locks and a shared log of lock events, and prints both. The first
 * call of GetMutexDatabase builds the registry and publishes the pointer that event recording
 * looks up. Register, Unregister and Dump hold the registry's own lock while they use the table;
 * RecordEvent adds to the log without it.
 */
#include "runtime/locks/MutexDatabase.h"

#include <atomic>
#include <vector>

#include "runtime/locks/Mutex.h"
#include "runtime/system/StackTrace.h"

namespace {
std::atomic<MutexDatabase*> existingDatabase{nullptr};
}

MutexDatabase& GetMutexDatabase()
{
    // Built once and never destroyed: locks of other globals may outlive any static object.
    static MutexDatabase* database = [] {
        auto* created = new MutexDatabase;
        // Published only after the constructor has finished, so ExistingMutexDatabase gives null
        // or a complete registry.
        existingDatabase = created;
        return created;
    }();
    return *database;
}

MutexDatabase* ExistingMutexDatabase() { return existingDatabase; }

// Not registered itself: registering would call GetMutexDatabase again while its static is still
// being initialised.
MutexDatabase::MutexDatabase() : pDatabaseMutex(NewMutex("MutexDatabaseMutex", false)) {}

bool MutexDatabase::Register(Mutex* mutex)
{
    if (!CheckAssertion(pDatabaseMutex != nullptr, "pDatabaseMutex != NULL", __FILE__, __LINE__))
        return false;
    MutexGuard guard(pDatabaseMutex);
    // The first empty slot is taken, so slots of deleted locks are used again.
    for (Mutex*& slot : mutexes)
        if (!slot) {
            slot = mutex;
            return true;
        }
    return CheckAssertion(false, "mutexNo < cMaxNoMutexes", __FILE__, __LINE__);
}

void MutexDatabase::Unregister(Mutex* mutex)
{
    if (!CheckAssertion(pDatabaseMutex != nullptr, "pDatabaseMutex != NULL", __FILE__, __LINE__))
        return;
    MutexGuard guard(pDatabaseMutex);
    for (Mutex*& slot : mutexes)
        if (slot == mutex) {
            slot = nullptr;
            return;
        }
    CheckAssertion(false, "mutexNo < cMaxNoMutexes", __FILE__, __LINE__);
}

// Must not take pDatabaseMutex: locking it records events, which would lead back here without end.
void MutexDatabase::RecordEvent(const MutexDatabaseEvent& event) { events.Add(event); }

void MutexDatabase::Dump(FILE* file)
{
    if (!file || !pDatabaseMutex)
        return;
    // Held to the end, so that no listed lock can unregister and be destroyed while its name and
    // trace are read.
    MutexGuard guard(pDatabaseMutex);
    fprintf(file, "\n---- Mutex Database ----\n\n");
    for (const Mutex* mutex : mutexes)
        if (mutex)
            fprintf(file, "   Mutex Handle 0x%08X. %s.\n", mutex->GetHandle(), mutex->GetName());
    fprintf(file, "\n");

    fprintf(file, "\n---- Mutex Trace ----\n\n");
    fprintf(file, "   Time        Mutex         Event      Function    Thread\n");
    std::vector<MutexDatabaseEvent> records(events.capacity);
    if (!events.Snapshot(records.data(), events.capacity))
        return;
    for (const MutexDatabaseEvent& record : records)
        if (record.type != MutexEventType_None)
            fprintf(file, "   %8i    0x%08X    %-7s    0x%08X    0x%08X\n", static_cast<int>(record.time),
                    record.handle, MutexEventText(record.type), StackTrace::CodeOffset(record.caller), record.thread);
    fprintf(file, "\n");

    for (const Mutex* mutex : mutexes)
        if (mutex)
            mutex->DumpTrace(file);
}
