/*
 * Queues calls from any thread and runs them on the user-interface thread. Post appends under the
 * lock and then calls the wake hook, which should lead that thread to RunPending; there the calls
 * are taken one by one until the queue is empty. All of it shares one HandOff object.
 */
#include "runtime/threads/VisualThread.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "runtime/threads/ThreadDatabase.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

struct HandOff {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    std::function<void()> wake;
    std::atomic<uint32_t> visualThreadId{0};
    // Touched only on the user-interface thread.
    bool running = false;
};

HandOff& GetHandOff()
{
    // Never destroyed: a worker may still post while the globals go.
    static auto* handOff = new HandOff;
    return *handOff;
}

std::function<void()> TakeFirst(HandOff& handOff)
{
    std::lock_guard lock(handOff.mutex);
    if (handOff.calls.empty())
        return {};
    // Moved out under the lock but run after it, so a call may itself post; the same RunPending
    // then reaches the new one.
    std::function<void()> call = std::move(handOff.calls.front());
    handOff.calls.pop_front();
    return call;
}

}  // namespace

void VisualThread::Post(std::function<void()> call)
{
    if (!CheckAssertion(call != nullptr, "pfFunction != NULL", __FILE__, __LINE__))
        return;
    HandOff& handOff = GetHandOff();
    std::function<void()> wake;
    {
        std::lock_guard lock(handOff.mutex);
        handOff.calls.push_back(std::move(call));
        // Copied so that the hook runs without the lock and may use this class itself.
        wake = handOff.wake;
    }
    if (wake)
        wake();
}

bool VisualThread::AmOnVisualThread()
{
    return GetHandOff().visualThreadId == CurrentThreadId();
}

void VisualThread::SetVisualThreadId(uint32_t id)
{
    const uint32_t previous = GetHandOff().visualThreadId.exchange(id);
    if (ThreadDatabase* database = ExistingThreadDatabase()) {
        // The first time, previous is 0, which matches no thread, since ids start at 1.
        database->Unregister(previous);
        database->Register("VisualThread", 0, id);
    }
}

void VisualThread::SetWakeHook(std::function<void()> wake)
{
    HandOff& handOff = GetHandOff();
    std::lock_guard lock(handOff.mutex);
    handOff.wake = std::move(wake);
}

void VisualThread::RunPending()
{
    HandOff& handOff = GetHandOff();
    if (!VANTREL_CHECK(AmOnVisualThread()) || handOff.running)
        return;
    handOff.running = true;
    // Resets the flag even when a call throws; left set, it would turn every later RunPending
    // away.
    struct Finished {
        bool& running;
        ~Finished() { running = false; }
    } finished{handOff.running};
    // An empty function means an empty queue, because Post lets no empty call in.
    while (std::function<void()> call = TakeFirst(handOff))
        call();
}
