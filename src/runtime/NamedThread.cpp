/*
 * Starts threads under a name, records them and stops them by request and join. A body must watch
 * its stop token, since Stop waits until it returns. The NamedThread objects stay in the list
 * after they stop.
 */
#include "runtime/NamedThread.h"

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ThreadName.h"
#include "runtime/ThreadDatabase.h"
#include "runtime/ThreadId.h"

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
    std::lock_guard lock(stopMutex);
    // A thread already joined needs nothing more, and one that calls Stop on itself would wait for
    // its own end.
    if (!thread.joinable() || thread.get_id() == std::this_thread::get_id())
        return;
    thread.request_stop();
    thread.join();
}

NamedThread* CreateNamedThread(const char* name, NamedThread::Body body)
{
    auto* created = new NamedThread;
    created->handle = NextHandleSerial();
    std::promise<uint32_t> started;
    std::future<uint32_t> id = started.get_future();
    created->thread = std::jthread([started = std::move(started), threadName = std::string(name),
                                    body = std::move(body)](std::stop_token stop) mutable {
        SetCurrentThreadName(threadName.c_str());
        started.set_value(CurrentThreadId());
        body(stop);
    });
    // Waits until the new thread has reported its id, which Register needs. The body may already
    // be running before the thread is listed.
    created->id = id.get();
    GetThreadDatabase().Register(name, created->handle, created->id);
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
        // Copied so that the joins run without threads.mutex, which a body still needs if it calls
        // CreateNamedThread before it ends.
        all = threads.all;
    }
    for (NamedThread* thread : all)
        thread->Stop();
}
