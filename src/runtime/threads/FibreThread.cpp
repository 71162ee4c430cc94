#include "runtime/threads/FibreThread.h"

#include <chrono>
#include <future>
#include <string>

#include "runtime/locks/Mutex.h"
#include "runtime/threads/NamedThread.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

class FunctionFibre : public Fibre {
public:
    explicit FunctionFibre(std::function<void()> function) : function(std::move(function)) {}
    void Run() override { function(); }

private:
    std::function<void()> function;
};

// Holds a place in the queue. It goes once it has run or the stopped thread dropped it: either way,
// after every job before it has finished.
class QueueMark : public Fibre {
public:
    ~QueueMark() override { passed.set_value(); }
    void Run() override {}
    std::future<void> Passed() { return passed.get_future(); }

private:
    std::promise<void> passed;
};

}  // namespace

FibreThread::FibreThread(const char* name)
    : pQueueMutex(NewMutex((std::string(name) + "Mutex").c_str())),
      thread(CreateNamedThread(name, [this](std::stop_token stop) { Run(stop); }))
{
}

FibreThread::~FibreThread()
{
    thread->Stop();
    queue.clear();
    DeleteMutex(pQueueMutex);
}

void FibreThread::Post(std::unique_ptr<Fibre> job)
{
    if (!VANTREL_CHECK(job != nullptr))
        return;
    {
        MutexGuard guard(pQueueMutex);
        // The job goes on return, after the lock.
        if (stopped)
            return;
        VANTREL_CHECK(queue.size() < cMaxQueueSize);
        queue.push_back(std::move(job));
    }
    {
        std::lock_guard lock(wakeMutex);
        wakePending = true;
    }
    wakeCondition.notify_one();
}

void FibreThread::Post(std::function<void()> job)
{
    Post(job ? std::make_unique<FunctionFibre>(std::move(job)) : nullptr);
}

bool FibreThread::WaitForQueue(std::chrono::milliseconds timeout)
{
    auto mark = std::make_unique<QueueMark>();
    std::future<void> passed = mark->Passed();
    Post(std::move(mark));
    return passed.wait_for(timeout) == std::future_status::ready;
}

std::unique_ptr<Fibre> FibreThread::TakeFirst()
{
    MutexGuard guard(pQueueMutex);
    if (queue.empty())
        return nullptr;
    std::unique_ptr<Fibre> job = std::move(queue.front());
    queue.pop_front();
    return job;
}

bool FibreThread::IsQueueEmpty()
{
    MutexGuard guard(pQueueMutex);
    return queue.empty();
}

void FibreThread::Breathe(std::stop_token stop)
{
    if (!IsQueueEmpty())
        return;
    std::unique_lock lock(wakeMutex);
    // Jobs posted before this point are in the queue, where the drain goes on to them; a later post
    // ends the breath.
    wakePending = false;
    wakeCondition.wait_for(lock, stop, std::chrono::milliseconds(1), [this] { return wakePending; });
}

void FibreThread::Run(std::stop_token stop)
{
    RunJobs(stop);
    DropWaitingJobs();
}

void FibreThread::DropWaitingJobs()
{
    std::deque<std::unique_ptr<Fibre>> dropped;
    // The jobs go after the lock.
    MutexGuard guard(pQueueMutex);
    stopped = true;
    dropped.swap(queue);
}

void FibreThread::RunJobs(std::stop_token stop)
{
    while (true) {
        {
            std::unique_lock lock(wakeMutex);
            if (!wakeCondition.wait(lock, stop, [this] { return wakePending; }))
                return;
            wakePending = false;
        }
        // Every wake drains the whole queue, so no job waits for a later post.
        while (!stop.stop_requested()) {
            std::unique_ptr<Fibre> job = TakeFirst();
            if (!job)
                break;
            job->Run();
            job.reset();
            Breathe(stop);
        }
    }
}
