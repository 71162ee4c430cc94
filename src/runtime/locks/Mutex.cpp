/*
 * Implements a recursive pthread lock whose waits are bounded and whose tries, successes and
 * failures are traced. LockMutex and UnlockMutex check the pointer, take their return address and
 * hand it to Lock and Unlock, which stamp it on the events. RecordEvent puts an event in the
 * lock's own ring and, once the registry exists, in the registry's too. The owner and lockCount
 * fields mirror the OS lock's state, so that a release by another thread can be refused and
 * reported.
 */
#include "runtime/locks/Mutex.h"

#include <iterator>
#include <new>

#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/MutexDatabase.h"
#include "runtime/system/Clock.h"
#include "runtime/system/StackTrace.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/trace/CheckAssertion.h"

namespace {
// Read at the start of each contended wait, so a change does not touch waits already running.
std::atomic<int> waitMs{3000};

// Indexed by MutexEventType, so the order must follow that enumeration.
const char* const cEventTexts[] = {"UNUSED", "LK TRY", "LK OK", "LK FAIL", "UN SKIP", "UN OK", "UN FAIL"};
}

const char* MutexEventText(uint8_t type) { return type < std::size(cEventTexts) ? cEventTexts[type] : ""; }

void SetMutexWaitMs(int milliseconds) { waitMs = milliseconds; }

Mutex::Mutex(const char* mutexName, bool registerInDatabase) : name{}
{
    SafeStrCopy(name, mutexName, sizeof name);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // With a plain lock, a second Lock by the holder would wait for itself until the deadline.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    hasOsMutex = pthread_mutex_init(&osMutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    // After a failed init the handle stays 0, and Lock and Unlock answer -1 without touching
    // osMutex.
    if (hasOsMutex)
        hMutex = NextHandleSerial();
    // A lock left unlisted is not unregistered either, so that it is reported once.
    registered = registerInDatabase && GetMutexDatabase().Register(this);
}

Mutex::~Mutex()
{
    // Leaving the registry comes first: its Dump reads listed locks, so this one must be off the
    // list before it is torn down.
    if (registered)
        GetMutexDatabase().Unregister(this);
    if (hasOsMutex)
        pthread_mutex_destroy(&osMutex);
}

void Mutex::DumpTrace(FILE* file) const
{
    fprintf(file, "\n---- Mutex Trace (%s) ----\n\n", name);
    fprintf(file, "   Time        Event      Function    Thread\n");
    constexpr int cCount = decltype(events)::capacity;
    MutexEvent records[cCount];
    // Slots that were never filled have type None and are passed over; without a snapshot only the
    // headings appear.
    if (events.Snapshot(records, cCount))
        for (const MutexEvent& record : records)
            if (record.type != MutexEventType_None)
                fprintf(file, "   %8i    %-7s    0x%08X    0x%08X\n", static_cast<int>(record.time),
                        MutexEventText(record.type), StackTrace::CodeOffset(record.caller), record.thread);
    fprintf(file, "\n");
}

void Mutex::RecordEvent(uint8_t type, const void* caller, uint32_t time)
{
    uint32_t thread = CurrentThreadId();
    const MutexEvent event{hMutex, type, thread, caller, time};
    events.Add(event);
    // Only looks the registry up, so that recording an event never builds it.
    if (MutexDatabase* database = ExistingMutexDatabase())
        database->RecordEvent(event);
}

int Mutex::Lock(const void* caller)
{
    if (!CheckAssertion(hasOsMutex, "hMutex != NULL", __FILE__, __LINE__))
        return -1;
    const uint32_t tried = static_cast<uint32_t>(GetTimeMs());
    RecordEvent(MutexEventType_LockTry, caller, tried);
    // A free lock is taken at once, without working out the wait's deadline or reading the clock again.
    int result = pthread_mutex_trylock(&osMutex);
    uint32_t settled = tried;
    // Only a busy lock is worth waiting for; other errors go straight to the failure report. A
    // holder locking again succeeds at the trylock and does not get here.
    if (result == EBUSY) {
        // pthread_mutex_timedlock takes an absolute time on the realtime clock, not a duration.
        timespec deadline = RealtimeDeadlineAfter(waitMs);
        result = pthread_mutex_timedlock(&osMutex, &deadline);
        settled = static_cast<uint32_t>(GetTimeMs());
    }
    if (result == 0) {
        // Only the holder writes these, so plain loads and stores do.
        owner.store(CurrentThreadId(), std::memory_order_relaxed);
        // Counts nested locks: a holder that locks again goes from 1 to 2 and must unlock twice.
        lockCount.store(lockCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        RecordEvent(MutexEventType_LockOk, caller, settled);
        return 0;
    }
    // Owner and count still describe the other holder here and stay untouched. The code returned
    // below lets MutexGuard tell a timeout, which it retries, from other errors.
    RecordEvent(MutexEventType_LockFail, caller, settled);
    char text[80];
    snprintf(text, sizeof text, "Wait on mutex 0x%08X returned %i", hMutex, result);
    CheckAssertion(false, "false", __FILE__, __LINE__, text);
    return result;
}

int Mutex::Unlock(const void* caller)
{
    if (!CheckAssertion(hasOsMutex, "hMutex != NULL", __FILE__, __LINE__))
        return -1;
    uint32_t thread = CurrentThreadId();
    // A relaxed load is enough, as a thread can find its own id here only if it stored it itself.
    // Owner 0 marks a free lock, so a surplus release is refused here too, provided no thread has
    // id 0.
    if (owner.load(std::memory_order_relaxed) != thread) {
        RecordEvent(MutexEventType_UnlockSkip, caller, static_cast<uint32_t>(GetTimeMs()));
        char text[120];
        snprintf(text, sizeof text, "Release on mutex 0x%08X by thread 0x%08X. Locked by thread 0x%08X. Lock Count %i",
                 hMutex, thread, owner.load(), lockCount.load());
        CheckAssertion(false, "false", __FILE__, __LINE__, text);
        return 0;
    }
    const int32_t count = lockCount.load(std::memory_order_relaxed) - 1;
    CheckAssertion(count >= 0, "lockCount > 0", __FILE__, __LINE__);
    // Count and owner are updated before the OS release, because afterwards the next holder may
    // already be writing them. Going from 2 to 1 keeps the owner; going from 1 to 0 clears it.
    lockCount.store(count, std::memory_order_relaxed);
    if (count == 0)
        owner.store(0, std::memory_order_relaxed);
    if (pthread_mutex_unlock(&osMutex) != 0) {
        RecordEvent(MutexEventType_UnlockFail, caller, static_cast<uint32_t>(GetTimeMs()));
        char text[60];
        snprintf(text, sizeof text, "Release on mutex 0x%08X returned false", hMutex);
        CheckAssertion(false, "false", __FILE__, __LINE__, text);
        return 0;
    }
    // Recorded after the release, so another thread's LK OK may stand before this UN OK in the
    // trace.
    RecordEvent(MutexEventType_UnlockOk, caller, static_cast<uint32_t>(GetTimeMs()));
    return 1;
}

Mutex* NewMutex(const char* name, bool registerInDatabase) { return new (std::nothrow) Mutex(name, registerInDatabase); }

void DeleteMutex(Mutex* mutex) { delete mutex; }

int LockMutex(Mutex* mutex)
{
    if (!CheckAssertion(mutex != nullptr, "mutex != NULL", __FILE__, __LINE__))
        return -1;
    // The address has to be taken here; inside Lock it would point into this function instead of
    // its caller.
    return mutex->Lock(__builtin_return_address(0));
}

int UnlockMutex(Mutex* mutex)
{
    if (!CheckAssertion(mutex != nullptr, "mutex != NULL", __FILE__, __LINE__))
        return -1;
    return mutex->Unlock(__builtin_return_address(0));
}
