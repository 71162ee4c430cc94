#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class Mutex;
class NamedThread;

// A job for a FibreThread; each kind of job derives from it and carries its own data.
class Fibre {
public:
    virtual ~Fibre() = default;
    virtual void Run() = 0;
};

// A named worker thread that runs posted jobs one at a time, in posting order.
class FibreThread {
public:
    static constexpr size_t cMaxQueueSize = 512;

    explicit FibreThread(const char* name);
    // Stops the thread after its current job; jobs still waiting are dropped.
    ~FibreThread();
    FibreThread(const FibreThread&) = delete;
    FibreThread& operator=(const FibreThread&) = delete;

    // Never waits for the job. More than 512 waiting jobs are reported, and queued all the same;
    // a null job is reported and dropped, and a job posted once the thread has stopped is dropped.
    void Post(std::unique_ptr<Fibre> job);
    void Post(std::function<void()> job);
    // True once no job posted before it is waiting or running: each has run, or the stopped thread
    // dropped it (at once when the thread had stopped already). False after the timeout.
    bool WaitForQueue(std::chrono::milliseconds timeout);

private:
    void Run(std::stop_token stop);
    void RunJobs(std::stop_token stop);
    void DropWaitingJobs();
    std::unique_ptr<Fibre> TakeFirst();
    bool IsQueueEmpty();
    // A breath of 1 ms between jobs for the threads that post them, taken only while no job waits
    // and over as soon as one is posted: a backlog drains at once.
    void Breathe(std::stop_token stop);

    Mutex* pQueueMutex;
    std::deque<std::unique_ptr<Fibre>> queue;
    // Set, under pQueueMutex, once the thread has run its last job.
    bool stopped = false;
    // Stands in for a counting semaphore: set by Post, cleared by the thread before it drains the queue.
    std::mutex wakeMutex;
    std::condition_variable_any wakeCondition;
    bool wakePending = false;
    NamedThread* thread;
};
