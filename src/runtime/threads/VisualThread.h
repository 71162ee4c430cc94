#pragma once

#include <cstdint>
#include <functional>

// The hand-off to the user-interface thread: any thread posts a call, and the user-interface thread
// runs the posted calls in RunPending, one at a time, in posting order.
class VisualThread {
public:
    // Never runs the call at once, not even on the user-interface thread. An empty call is reported
    // and dropped. Calls the wake hook afterwards.
    static void Post(std::function<void()> call);
    // Whether the caller is the user-interface thread.
    static bool AmOnVisualThread();
    // Makes the thread with this id the user-interface thread and registers it as "VisualThread" in
    // place of the one before.
    static void SetVisualThreadId(uint32_t id);
    // Called after every post, on the posting thread; it should make the user-interface thread call
    // RunPending soon.
    static void SetWakeHook(std::function<void()> wake);
    // On the user-interface thread: runs the posted calls until none is left. Called again while a
    // call runs (a modal box's nested loop), it returns at once, so the next call waits its turn.
    static void RunPending();
};
