/*
 * Runs the thread registry, named threads, job-queue threads and the user-interface call queue
 * with real threads, and checks order, stopping and reports of misuse. Latches hold a thread at a
 * known point, and waits for results have a deadline, so a failure ends the test instead of
 * hanging it. Misuse shows as dump files written under a temporary home. The registry, the
 * user-interface thread's id and the callbacks outlive a single test, so tests set the id they
 * need and clear the callbacks that refer to their locals. The last test checks the status texts
 * alone.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors/StatusMessageSink.h"
#include "runtime/threads/FibreThread.h"
#include "runtime/threads/NamedThread.h"
#include "runtime/threads/ThreadDatabase.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/DumpAllowance.h"
#include "support/FileText.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "support/WrittenText.h"

namespace {

// Lets the test thread wait for the jobs or calls it expects.
class Recorder {
public:
    void Add(int value)
    {
        std::lock_guard lock(mutex);
        values.push_back(value);
        changed.notify_all();
    }

    // Returns a copy once count values have come or cStateWait has passed. A timeout is not
    // signalled, so callers must check the size or the content; the copy can also hold more than
    // count.
    std::vector<int> WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so values added before the wait began are not
        // missed.
        changed.wait_for(lock, cStateWait, [&] { return values.size() >= count; });
        return values;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> values;
};

}  // namespace

TEST(ThreadDatabase, ListsTwentyThreadsWithNamesCutToNineteenCharacters)
{
    TempHome home;
    DumpAllowance allowance;
    ThreadDatabase database;
    // Of these 25 letters the first 19, A to S, are kept, and the id 0x2A is listed with eight hex
    // digits.
    database.Register("ABCDEFGHIJKLMNOPQRSTUVWXY", 7, 0x2A);
    // Starts at 1 because the name above holds the first slot; Thread19, id 0x13, takes the last
    // of the 20.
    for (int i = 1; i < ThreadDatabase::cMaxNoThreads; i++)
        database.Register(("Thread" + std::to_string(i)).c_str(), 7, i);
    int dumpsBefore = DumpsWritten();
    // With the registry full, this thread costs one dump and is left out of the list.
    database.Register("TwentyFirst", 7, 99);

    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
    std::string text = WrittenText([&](FILE* file) { database.Dump(file); });
    std::regex line("   Thread ID 0x[0-9A-F]{8}\\. [^\n]+\\.\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()), 20);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // text begins.
    EXPECT_EQ(text.rfind("\n---- Thread Database ----\n\n   Thread ID 0x0000002A. ABCDEFGHIJKLMNOPQRS.\n", 0), 0u) << text;
    EXPECT_NE(text.find("   Thread ID 0x00000013. Thread19.\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("TwentyFirst"), std::string::npos);
}

TEST(NamedThreadConcurrency, RegistersThreadsInCreationOrderAndStopsThem)
{
    std::atomic<int> stopped{0};
    std::vector<NamedThread*> threads;
    for (const char* name : {"FirstWorkerThread", "SecondWorkerThread"})
        threads.push_back(CreateNamedThread(name, [&](std::stop_token stop) {
            // Stopping is cooperative: the body has to watch its token, or the thread would never
            // end.
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopped++;
        }));
    // Registered after both workers, so its entry is looked for behind the second one.
    VisualThread::SetVisualThreadId(CurrentThreadId());

    std::string text = WrittenText([](FILE* file) { GetThreadDatabase().Dump(file); });
    char first[64], second[64];
    snprintf(first, sizeof first, "   Thread ID 0x%08X. FirstWorkerThread.\n", threads[0]->GetId());
    snprintf(second, sizeof second, "   Thread ID 0x%08X. SecondWorkerThread.\n", threads[1]->GetId());
    size_t firstAt = text.find(first);
    size_t secondAt = text.find(second);
    ASSERT_NE(firstAt, std::string::npos) << text;
    ASSERT_NE(secondAt, std::string::npos) << text;
    EXPECT_LT(firstAt, secondAt);
    EXPECT_NE(text.find(". VisualThread.\n", secondAt), std::string::npos) << text;
    EXPECT_NE(threads[0]->GetId(), threads[1]->GetId());

    StopAllThreads();
    // Read straight after StopAllThreads, so that call must have waited for both bodies to finish.
    // They also refer to this local counter.
    EXPECT_EQ(stopped, 2);
}

// A thread that has ended, and a user-interface thread set again, give their slots back: threads
// made one after another over a long run are each listed while they run, and never fill the registry.
TEST(NamedThreadConcurrency, AnEndedThreadLeavesTheRegistryAndItsSlotServesALaterOne)
{
    TempHome home;
    DumpAllowance allowance;
    // One pass more than there are slots: if each pass kept its slot, the registry would overflow
    // and write a dump.
    for (int i = 0; i <= ThreadDatabase::cMaxNoThreads; i++) {
        VisualThread::SetVisualThreadId(CurrentThreadId());
        const std::string name = "PassingThread" + std::to_string(i);
        // Keeps the thread running until the list has been taken. The body refers to this latch,
        // so Stop must come before the pass ends.
        std::latch listed(1);
        NamedThread* thread = CreateNamedThread(name.c_str(), [&](std::stop_token) { listed.wait(); });
        const std::string text = WrittenText([](FILE* file) { GetThreadDatabase().Dump(file); });
        EXPECT_NE(text.find(". " + name + ".\n"), std::string::npos) << text;
        listed.count_down();
        thread->Stop();
    }
    const std::string text = WrittenText([](FILE* file) { GetThreadDatabase().Dump(file); });
    EXPECT_EQ(text.find("PassingThread"), std::string::npos) << text;
    ASSERT_NE(text.find(". VisualThread."), std::string::npos) << text;
    // First and last match at the same place means a single entry, though the id was set on every
    // pass.
    EXPECT_EQ(text.find(". VisualThread."), text.rfind(". VisualThread.")) << text;
    EXPECT_EQ(DumpsWritten(), 0);
}

TEST(FibreThreadConcurrency, RunsSixHundredJobsHeldBehindOneInPostingOrder)
{
    TempHome home;
    DumpAllowance allowance;
    FibreThread fibres("TestFibreThread");
    std::latch release(1);
    Recorder ran;
    int dumpsBefore = DumpsWritten();
    // Holds the queue's thread, so the 600 jobs that follow pile up instead of being run as they
    // come.
    fibres.Post([&] { release.wait(); });
    for (int i = 0; i < 600; i++)
        fibres.Post([&ran, i] { ran.Add(i); });
    // The report does not cost a job: all 600 are still expected below, in order.
    EXPECT_GT(DumpsWritten(), dumpsBefore) << "a post beyond 512 waiting jobs is reported";
    release.count_down();

    std::vector<int> order = ran.WaitFor(600);
    ASSERT_EQ(order.size(), 600u);
    for (int i = 0; i < 600; i++)
        EXPECT_EQ(order[i], i);
}

// The thread's breath of 1 ms comes only when the queue is empty: 300 waiting jobs would otherwise
// take at least 300 ms.
TEST(FibreThreadConcurrency, ABacklogRunsWithoutABreathBetweenItsJobs)
{
    FibreThread fibres("BacklogFibreThread");
    std::latch release(1);
    Recorder ran;
    fibres.Post([&] { release.wait(); });
    for (int i = 0; i < 300; i++)
        fibres.Post([&ran, i] { ran.Add(i); });
    // Taken before the release, so the whole backlog is inside the measured time. The limit of 150
    // ms is half of what a pause per job would cost.
    auto released = std::chrono::steady_clock::now();
    release.count_down();
    ASSERT_EQ(ran.WaitFor(300).size(), 300u);
    EXPECT_LT(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(150));
}

// A wait for the queue lasts while a job before it runs and ends with that job; held longer than its
// timeout, it says so.
TEST(FibreThreadConcurrency, AWaitForTheQueueEndsWithTheJobRunningBeforeIt)
{
    FibreThread fibres("WaitFibreThread");
    std::latch release(1);
    std::atomic<bool> finished{false};
    fibres.Post([&] {
        release.wait();
        // Work that takes a while after the wait began.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    });
    // The job cannot end before the latch opens, so this wait must run out and return false.
    EXPECT_FALSE(fibres.WaitForQueue(std::chrono::milliseconds(50)));
    EXPECT_FALSE(finished);
    release.count_down();
    // Begins while the job is still asleep; returning before the job's last step would leave
    // finished false.
    EXPECT_TRUE(fibres.WaitForQueue(cStateWait));
    EXPECT_TRUE(finished);
}

TEST(FibreThreadConcurrency, StopAllThreadsJoinsAFibreThreadBlockedInItsWait)
{
    // Made with new because StopAllThreads ends the thread but leaves the object to its owner, who
    // still uses it below and then deletes it.
    auto* fibres = new FibreThread("IdleFibreThread");
    Recorder ran;
    fibres->Post([&] { ran.Add(1); });
    ran.WaitFor(1);
    StopAllThreads();
    // The thread is gone: a job posted now is dropped at once, and a wait for the queue ends at once.
    auto kept = std::make_shared<int>(2);
    fibres->Post([&ran, kept] { ran.Add(*kept); });
    // The posted job held a second reference. A count of 1 right after Post shows that the job was
    // destroyed there, not stored.
    EXPECT_EQ(kept.use_count(), 1);
    const auto waitStart = std::chrono::steady_clock::now();
    EXPECT_TRUE(fibres->WaitForQueue(cStateWait));
    // Half the timeout tells a wait that returned at once from one that ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - waitStart, cStateWait / 2);
    delete fibres;
    EXPECT_EQ(ran.WaitFor(1), std::vector<int>{1});
}

TEST(VisualThreadConcurrency, RunsPostedCallsInOrderOnTheDrainingThreadOneAtATime)
{
    VisualThread::SetVisualThreadId(CurrentThreadId());
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    // The hook may run on the posting thread, so the count is guarded by the mutex.
    VisualThread::SetWakeHook([&] {
        std::lock_guard lock(mutex);
        wakes++;
        woken.notify_all();
    });

    std::vector<std::string> events;
    // Starts true so that the check below passes only if the worker really stored false.
    std::atomic<bool> onVisualInWorker{true};
    // A call run on the wrong thread alters its own text and so fails the comparison. The list
    // needs no lock: the worker only posts, and has been joined before the drain.
    auto record = [&](std::string event) {
        events.push_back(event + (VisualThread::AmOnVisualThread() ? "" : " off the visual thread"));
    };
    std::thread worker([&] {
        onVisualInWorker = VisualThread::AmOnVisualThread();
        VisualThread::Post([&] {
            record("first begins");
            // A modal box's own event loop drains again: the next call must wait.
            VisualThread::RunPending();
            record("first ends");
        });
        VisualThread::Post([&] { record("second"); });
        VisualThread::Post([&] { record("third"); });
    });
    worker.join();
    {
        std::unique_lock lock(mutex);
        // Three posts give three wakes; they are not merged into one.
        woken.wait(lock, [&] { return wakes == 3; });
    }
    EXPECT_TRUE(events.empty()) << "nothing runs before the user-interface thread drains";

    // One drain runs all three calls. The nested drain inside the first returns without running
    // the second, so "first ends" still precedes it.
    VisualThread::RunPending();

    EXPECT_FALSE(onVisualInWorker);
    EXPECT_EQ(events, (std::vector<std::string>{"first begins", "first ends", "second", "third"}));
    // The hook refers to locals of this test and must be gone before they are.
    VisualThread::SetWakeHook({});
}

TEST(VisualThreadConcurrency, CallPostedFromTheVisualThreadRunsLater)
{
    VisualThread::SetVisualThreadId(CurrentThreadId());
    std::vector<int> events;
    // Post queues even on the user-interface thread, so 1 comes before 2; a single drain also runs
    // the call posted during it.
    VisualThread::Post([&] {
        VisualThread::Post([&] { events.push_back(2); });
        events.push_back(1);
    });
    EXPECT_TRUE(events.empty());
    VisualThread::RunPending();
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
}

TEST(VisualThreadConcurrency, DrainOffTheVisualThreadIsReportedAndRunsNothing)
{
    TempHome home;
    DumpAllowance allowance;
    VisualThread::SetVisualThreadId(CurrentThreadId());
    bool ran = false;
    VisualThread::Post([&] { ran = true; });
    int dumpsBefore = DumpsWritten();
    // Joining at once makes it sound to read the plain bool afterwards.
    std::thread([] { VisualThread::RunPending(); }).join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(DumpsWritten(), dumpsBefore + 1);
    // The refused drain left the call queued. Running it here also keeps a call that refers to
    // this local from reaching a later test.
    VisualThread::RunPending();
    EXPECT_TRUE(ran);
}

TEST(VisualThread, PostWithoutACallIsReportedAndDropped)
{
    TempHome home;
    DumpAllowance allowance;
    VisualThread::SetVisualThreadId(CurrentThreadId());
    VisualThread::Post(nullptr);
    std::vector<std::string> dumps = FilesStartingWith(home.Path(), "dump.");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(ReadFileText(home.File(dumps[0])).rfind("Assertion: pfFunction != NULL.\n", 0), 0u);
    VisualThread::RunPending();
}

TEST(StatusMessageSink, ShowsTextsThroughTheCallbackOnceSet)
{
    std::vector<std::string> shown;
    // Without a callback the text is dropped, not kept: "Ready" is the first one shown.
    StatusMessageSink::Show("before any callback");
    StatusMessageSink::SetCallback([&](const char* text) { shown.push_back(text); });
    StatusMessageSink::Show("Ready");
    // The value 2 gives an empty text, which still reaches the callback.
    for (int n : {0, 1, 2})
        StatusMessageSink::ShowAmbConnection(n);
    StatusMessageSink::SetCallback({});
    EXPECT_EQ(shown, (std::vector<std::string>{"Ready", "!!! AMB DISCONNECTED !!!", "AMB Reconnected", ""}));
}
