/*
 * Exercises the recursive lock, its guard, the registry of locks and the event traces, largely
 * through return codes and the text of dumps. Most tests share a fixture that owns one lock, a
 * temporary home for the dump files and an allowance for dumps. Where a second thread is needed,
 * promises, atomics or the dump counter fix the order of steps. The tests then compare the number
 * of dumps before and after, and pick single tables out of the dump text. The last test uses no
 * lock: it lets four threads write to an event log while snapshots are taken.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/locks/Mutex.h"
#include "runtime/locks/MutexDatabase.h"
#include "runtime/system/StackTrace.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/DumpAllowance.h"
#include "support/FileText.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "support/WrittenText.h"

namespace {

// Gives a number the form it has in the dumps, such as 0x0000002A for 42, so that handles and
// thread ids can be searched for as text.
std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The lines of text under a heading, up to the blank line that ends its table.
std::vector<std::string> SectionLines(const std::string& text, const std::string& heading)
{
    std::vector<std::string> lines;
    size_t at = text.find(heading);
    if (at == std::string::npos)
        return lines;
    // A blank line separates the heading from its table, so the search for two line ends lands on
    // the column headings, which the next step passes over.
    at = text.find("\n\n", at) + 2;
    at = text.find('\n', at) + 1;  // the column headings
    // An empty line has its end at its own start, so end > at fails there and the table is
    // complete.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos && end > at; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Takes the last of the sorted names, so it relies on later dumps having names that sort after
// earlier ones. Without a dump it returns an empty text, and the searches in the tests then fail.
std::string NewestDump(const TempHome& home)
{
    auto dumps = FilesStartingWith(home.Path(), "dump.");
    return dumps.empty() ? "" : ReadFileText(home.File(dumps.back()));
}

// The members are built in the order they stand, so the home and the allowance exist before the
// lock is made. TearDown runs before they are destroyed, so the lock is deleted while both are
// still there.
class MutexTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Some tests shorten the wait through a call that names no lock; it is put back here so
        // that the short limit does not carry over to later tests.
        SetMutexWaitMs(3000);
        DeleteMutex(mutex);
    }

    TempHome home;
    DumpAllowance allowance;
    Mutex* mutex = NewMutex("TestMutex");
};

using MutexConcurrency = MutexTest;

TEST_F(MutexConcurrency, RecursiveLockIsFreeForOthersOnlyAfterTheLastUnlock)
{
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(LockMutex(mutex), 0);
    // Atomic because this thread reads it while the other may be writing it.
    std::atomic<bool> otherHasIt{false};
    std::thread other([&] {
        EXPECT_EQ(LockMutex(mutex), 0);
        otherHasIt = true;
        EXPECT_EQ(UnlockMutex(mutex), 1);
    });
    EXPECT_EQ(UnlockMutex(mutex), 1);
    EXPECT_EQ(UnlockMutex(mutex), 1);
    // After three locks and two unlocks one hold remains. The pause gives the other thread time to
    // get in wrongly; without it the flag could be false merely because that thread had not
    // started.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherHasIt);
    EXPECT_EQ(UnlockMutex(mutex), 1);
    other.join();
    EXPECT_TRUE(otherHasIt);
    EXPECT_EQ(DumpsWritten(), 0);
}

TEST_F(MutexConcurrency, ForeignUnlockIsRefusedTracedAndDumpedOnce)
{
    ASSERT_EQ(LockMutex(mutex), 0);
    uint32_t owner = CurrentThreadId();
    int dumpsBefore = DumpsWritten();
    // A plain variable is enough: the other thread writes it and it is read here after the join.
    uint32_t foreign = 0;
    std::thread other([&] {
        foreign = CurrentThreadId();
        EXPECT_EQ(UnlockMutex(mutex), 0);
    });
    other.join();
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
    std::string dump = NewestDump(home);
    EXPECT_NE(dump.find("String:    Release on mutex " + Hex(mutex->GetHandle()) + " by thread " + Hex(foreign) +
                        ". Locked by thread " + Hex(owner) + ". Lock Count 1."),
              std::string::npos)
        << dump;
    auto own = SectionLines(dump, "---- Mutex Trace (TestMutex) ----");
    ASSERT_FALSE(own.empty());
    // The refused unlock must be the newest record of the lock's own trace, listed under the
    // thread that tried it and not under the owner.
    EXPECT_NE(own.back().find("UN SKIP"), std::string::npos);
    EXPECT_NE(own.back().find(Hex(foreign)), std::string::npos);
    // Other locks' events follow in the global trace, the registry's own among them.
    EXPECT_EQ(CountOf(dump.substr(dump.find("---- Mutex Trace ----")),
                      Hex(mutex->GetHandle()) + "    UN SKIP    0x"),
              1);

    // The refusal must not have touched the count, so the owner's single hold can still be
    // released normally.
    EXPECT_EQ(UnlockMutex(mutex), 1) << "the owner still held the lock";
}

TEST_F(MutexConcurrency, TimedOutWaitRecordsLockFailDumpsAndReturnsTheCode)
{
    SetMutexWaitMs(100);
    // The first promise tells that the lock is taken, the second keeps it taken until the checks
    // are through. Without the first, this thread could get the lock itself and no wait would time
    // out.
    std::promise<void> held, done;
    std::thread holder([&] {
        LockMutex(mutex);
        held.set_value();
        done.get_future().wait();
        UnlockMutex(mutex);
    });
    held.get_future().wait();
    int dumpsBefore = DumpsWritten();
    EXPECT_EQ(LockMutex(mutex), ETIMEDOUT);
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
    // The dump is read before the refused unlock further down, so the failed wait is still the
    // newest event in it.
    std::string dump = NewestDump(home);
    EXPECT_NE(dump.find("String:    Wait on mutex " + Hex(mutex->GetHandle()) + " returned " +
                        std::to_string(ETIMEDOUT) + "."),
              std::string::npos);
    auto own = SectionLines(dump, "---- Mutex Trace (TestMutex) ----");
    ASSERT_GE(own.size(), 2u);
    // A wait leaves two records, the attempt and its outcome, so the last two lines must be LK TRY
    // followed by LK FAIL.
    EXPECT_NE(own[own.size() - 2].find("LK TRY"), std::string::npos);
    EXPECT_NE(own.back().find("LK FAIL"), std::string::npos);
    EXPECT_EQ(UnlockMutex(mutex), 0) << "a failed wait does not make the caller the owner";
    done.set_value();
    holder.join();
}

TEST_F(MutexConcurrency, GuardWaitsAgainAfterATimeOutAndNeverRunsUnlocked)
{
    SetMutexWaitMs(50);
    std::promise<void> held;
    std::atomic<bool> holderDone{false};
    const int dumpsBefore = DumpsWritten();
    std::thread holder([&] {
        MutexGuard guard(mutex);
        held.set_value();
        // Held until the guard's first wait has timed out, however late this thread is woken.
        for (auto giveUp = std::chrono::steady_clock::now() + cStateWait;
             DumpsWritten() == dumpsBefore && std::chrono::steady_clock::now() < giveUp;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Set while the guard still holds the lock. The other guard can therefore see true only if
        // it really waited for the release; had it gone on after the time-out without the lock, it
        // could find false.
        holderDone = true;
    });
    held.get_future().wait();
    {
        MutexGuard guard(mutex);
        EXPECT_TRUE(holderDone);
        // Greater rather than equal, because several waits of 50 ms may run out before the holder
        // lets go.
        EXPECT_GT(DumpsWritten(), dumpsBefore) << "each timed-out wait is reported";
    }
    holder.join();
    // Both guards are gone by now, so a plain lock and unlock must succeed; a hold left behind by
    // the holder thread would make this time out.
    EXPECT_EQ(LockMutex(mutex), 0);
    EXPECT_EQ(UnlockMutex(mutex), 1);
}

TEST_F(MutexTest, OwnTraceKeepsTheLast25OldestFirstAndTheGlobalTraceAll)
{
    // Each round leaves three events, the attempt, the lock and the unlock, so 15 rounds make 45,
    // more than the 25 the lock's own trace keeps.
    for (int i = 0; i < 15; i++) {
        LockMutex(mutex);
        UnlockMutex(mutex);
    }
    std::string own = WrittenText([&](FILE* file) { mutex->DumpTrace(file); });
    auto lines = SectionLines(own, "---- Mutex Trace (TestMutex) ----");
    ASSERT_EQ(lines.size(), 25u) << own;
    const char* cycle[] = {"LK TRY ", "LK OK  ", "UN OK  "};
    for (size_t i = 0; i < lines.size(); i++) {
        // 45 events in all: the last 25 begin with the 21st, an "LK OK" (index 20 of the cycle).
        EXPECT_EQ(lines[i].substr(15, 7), cycle[(i + 20) % 3]) << lines[i];
        EXPECT_EQ(lines[i].find("    0x00000000    "), std::string::npos) << "no caller found: " << lines[i];
    }
    std::string all = WrittenText([](FILE* file) { GetMutexDatabase().Dump(file); });
    // The global trace must still have all 45 events of this lock, including the 20 that its own
    // trace has dropped.
    EXPECT_EQ(CountOf(all, "    " + Hex(mutex->GetHandle()) + "    "), 45);
    EXPECT_NE(all.find("   Mutex Handle " + Hex(mutex->GetHandle()) + ". TestMutex.\n"), std::string::npos);
}

// Both calls return here: their results are added, so the compiler cannot jump to UnlockMutex instead.
__attribute__((noinline)) int LockAndUnlock(Mutex* mutex)
{
    int locked = LockMutex(mutex);
    return locked + UnlockMutex(mutex);
}

// Records keep the raw return address; the dump shows it as the offset of the calling code.
TEST_F(MutexTest, FunctionColumnIsTheOffsetOfTheCallingCode)
{
    // Success is 0 from LockMutex plus 1 from UnlockMutex.
    ASSERT_EQ(LockAndUnlock(mutex), 1);
    const uint32_t start = StackTrace::CodeOffset(reinterpret_cast<const void*>(&LockAndUnlock));
    std::string own = WrittenText([&](FILE* file) { mutex->DumpTrace(file); });
    auto lines = SectionLines(own, "---- Mutex Trace (TestMutex) ----");
    ASSERT_EQ(lines.size(), 3u) << own;
    for (const std::string& line : lines) {
        // The function column follows the seven characters of the event and four blanks: 15 + 7 +
        // 4 = 26. It is ten characters wide, and base 16 accepts the leading 0x.
        uint32_t function = static_cast<uint32_t>(std::stoul(line.substr(26, 10), nullptr, 16));
        // A return address lies behind the call, so it is past the function's start; the upper
        // bound of 0x200 expects the function to stay under 512 bytes.
        EXPECT_GT(function, start) << line;
        EXPECT_LT(function, start + 0x200) << line;
    }
}

TEST_F(MutexTest, The51stLockIsReportedOnceUnlistedAndStillLocks)
{
    std::vector<Mutex*> locks;
    int dumpsBefore = DumpsWritten();
    // The fixture's lock already has a place in the registry, so at most cMaxNoMutexes further
    // ones overfill it. The loop ends with the first dump, which makes the last lock created the
    // unlisted one.
    for (int i = 0; i < MutexDatabase::cMaxNoMutexes && DumpsWritten() == dumpsBefore; i++)
        locks.push_back(NewMutex(("Extra" + std::to_string(i)).c_str()));
    ASSERT_EQ(DumpsWritten(), dumpsBefore + 1);
    std::string dump = NewestDump(home);
    EXPECT_NE(dump.find("Assertion: mutexNo < cMaxNoMutexes."), std::string::npos);
    std::string unlisted = locks.back()->GetName();
    size_t start = dump.find("---- Mutex Database ----");
    // Cut off at the global trace, so that text in the later sections cannot count as registry
    // entries.
    std::string database = dump.substr(start, dump.find("---- Mutex Trace ----") - start);
    EXPECT_EQ(CountOf(database, "   Mutex Handle "), MutexDatabase::cMaxNoMutexes);
    // The blank before and the full stop after the name keep Extra4 from being found inside
    // Extra49.
    EXPECT_EQ(database.find(" " + unlisted + "."), std::string::npos);
    EXPECT_NE(database.find(std::string(" ") + locks[locks.size() - 2]->GetName() + "."), std::string::npos);

    EXPECT_EQ(LockMutex(locks.back()), 0);
    EXPECT_EQ(UnlockMutex(locks.back()), 1);
    for (Mutex* lock : locks)
        DeleteMutex(lock);
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1) << "deleting an unlisted lock reports nothing further";
}

TEST_F(MutexTest, NullLockIsReportedAndRefused)
{
    // A null lock gives -1, which differs from the 0 of a refused unlock and from ETIMEDOUT.
    EXPECT_EQ(LockMutex(nullptr), -1);
    EXPECT_EQ(UnlockMutex(nullptr), -1);
    DeleteMutex(nullptr);
}


// Lock records are written without a lock: a snapshot taken while four threads write holds only
// whole records, each one's fields telling the same number, oldest first within each writer.
TEST(LockEventLogConcurrency, SnapshotsWhileThreadsWriteHoldOnlyWholeRecords)
{
    LockEventLog<25> log;
    std::atomic<int> written{0};
    // Declared after the log and the counter, so the threads are destroyed, and thereby joined,
    // before the data they write to goes away.
    std::vector<std::jthread> writers;  // stopped and joined however the test ends
    for (uint32_t writer = 1; writer <= 4; writer++)
        writers.emplace_back([&, writer](std::stop_token stop) {
            // The top byte names the writer and the rest counts up: writer 3 starts at 0x03000000.
            // This leaves 2^24 numbers before one writer would run into the next one's range.
            for (uint32_t n = writer << 24; !stop.stop_requested(); n++) {
                // The number goes into several fields at once, so a record mixed from two writes
                // shows up as fields that disagree.
                log.Add({n, static_cast<uint8_t>(writer), n, reinterpret_cast<const void*>(uintptr_t{n}), n});
                written++;
            }
        });
    // Waits until the writers are well under way, so that the snapshots overlap with writing.
    while (written < 1000) {
    }
    int whole = 0;
    for (int i = 0; i < 2000; i++) {
        MutexEvent records[25];
        ASSERT_TRUE(log.Snapshot(records, 25));
        // Indexed by writer 1 to 4, with entry 0 unused. It starts afresh for each snapshot, since
        // successive snapshots may hold the same records.
        uint32_t last[5] = {};
        for (const MutexEvent& record : records) {
            if (record.type == MutexEventType_None)
                continue;
            ASSERT_EQ(record.thread, record.handle);
            ASSERT_EQ(record.time, record.handle);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(record.caller), record.handle);
            ASSERT_EQ(record.handle >> 24, record.type);
            // Strictly greater also catches a record that appears twice in one snapshot.
            EXPECT_GT(record.handle, last[record.type]);
            last[record.type] = record.handle;
            whole++;
        }
    }
    // Without this the test would pass even if the snapshots had held nothing but empty records.
    EXPECT_GT(whole, 0);
}

}
