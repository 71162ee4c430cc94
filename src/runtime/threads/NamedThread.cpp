/*
 * Creates worker threads, enters them in the thread database and stops them at the end. A new
 * thread lists itself and passes its ids back through a promise, then runs its body and takes its
 * entry out again. Its object stays in a list of its own, which the final stop walks in creation
 * order.
 */
#include "runtime/threads/NamedThread.h"

#include <future>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ThreadName.h"
#include "runtime/threads/ThreadDatabase.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/trace/DebugTrace.h"

namespace {

// Every thread CreateNamedThread made, listed or not, so that StopAllThreads reaches them all.
// Never destroyed, like the threads.
struct Threads {
    std::mutex mutex;
    std::vector<NamedThread*> all;
};

Threads& GetThreads()
{
    static Threads* threads = new Threads;
    return *threads;
}

}  // namespace

void NamedThread::Stop()
{
    // Held across the join, so a second caller waits here and then finds nothing left to join. A
    // thread joining itself would never finish, hence the id test.
    std::lock_guard lock(stopMutex);
    if (!thread.joinable() || thread.get_id() == std::this_thread::get_id())
        return;
    thread.request_stop();
    thread.join();
}

ThreadPriorityGrant NamedThread::RaisePriority(ThreadPriorityLevel level)
{
    ThreadPriorityGrant grant = RaiseThreadPriority(kernelId, level);
    DebugTrace("%s priority: %s", name.c_str(), GetThreadPriorityGrantText(grant));
    return grant;
}

NamedThread* CreateNamedThread(const char* name, NamedThread::Body body)
{
    auto* created = new NamedThread;
    created->name = name;
    created->handle = NextHandleSerial();
    std::promise<std::pair<uint32_t, pid_t>> started;
    // Taken now, because the promise moves into the new thread's lambda below.
    auto ids = started.get_future();
    // Listed before the creator goes on, so in creation order, and no longer once its body has returned.
    created->thread = std::jthread([started = std::move(started), threadName = std::string(name),
                                    handle = created->handle, body = std::move(body)](std::stop_token stop) mutable {
        SetCurrentThreadName(threadName.c_str());
        ThreadDatabase& database = GetThreadDatabase();
        database.Register(threadName.c_str(), handle, CurrentThreadId());
        started.set_value({CurrentThreadId(), CurrentKernelThreadId()});
        body(stop);
        database.Unregister(CurrentThreadId());
    });
    // Blocks until the new thread has registered itself, so both ids are valid once the caller has
    // the pointer; the body may be running by then.
    std::tie(created->id, created->kernelId) = ids.get();
    Threads& threads = GetThreads();
    std::lock_guard lock(threads.mutex);
    threads.all.push_back(created);
    return created;
}

void StopAllThreads()
{
    Threads& threads = GetThreads();
    std::vector<NamedThread*> all;
    {
        std::lock_guard lock(threads.mutex);
        // A copy, so that no join happens under the lock: a body that is still finishing may
        // create a thread, which takes the same mutex.
        all = threads.all;
    }
    for (NamedThread* thread : all)
        thread->Stop();
}
