#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stop_token>

#include "runtime/trace/EventLog.h"

class NamedThread;

// One record of the tick history: when a tick came, the sleep it computed before clamping, and the
// slow ticks in a row before it.
struct RaceTimerClockTickInfo {
    int32_t time = 0;
    int32_t sleep = 0;
    int32_t slowTicks = 0;
};

// The race timer's one-second clock: a named thread that runs the tick while the clock runs, tick k
// of a run falling due k seconds after the run began. A late tick is caught up by sleeping less, but
// never less than 900 ms. The thread waits on a condition variable with a deadline, so a start or stop
// from any thread takes effect at once, even while it sleeps. The clock's fields change only under
// its own lock, which the tick never holds.
class RaceClock {
public:
    static constexpr int32_t cTickMs = 1000;
    static constexpr int32_t cShortestSleepMs = 900;
    static constexpr int32_t cSlowTicksReported = 30;

    RaceClock(const char* threadName, std::function<void()> tick);
    ~RaceClock();
    RaceClock(const RaceClock&) = delete;
    RaceClock& operator=(const RaceClock&) = delete;

    // A new run: tick 0 at once, the run's time counted from now.
    void Start();
    void Stop();
    bool IsRunning() const;
    // Milliseconds of the millisecond clock since the run began.
    int32_t GetElapsedMs() const;
    uint32_t GetTickCount() const;

    // The thread looks at the millisecond clock again (for clocks that are moved by hand).
    void Wake();
    // Ticks run since the clock was built; waits up to timeoutMs for at least count.
    uint64_t GetTicksRun() const;
    bool WaitForTicks(uint64_t count, int timeoutMs) const;

    // The clock thread at the highest priority the system grants; traced.
    void RaisePriority();

    // Stops the thread for good (before what its tick uses goes).
    void Shutdown();

    // "---- Timer Tick History ----" and the ring, oldest first.
    void DumpTicks(FILE* file) const;

private:
    void Run(std::stop_token stop);
    // Sleeps until the millisecond clock reaches dueMs; true when a start or stop cut the sleep short.
    bool SleepUntil(std::unique_lock<std::mutex>& lock, std::stop_token stop, int32_t dueMs, uint32_t runSeen);
    void RecordTick(int32_t now, int32_t& sleep);

    std::function<void()> tick;
    mutable std::mutex lock;
    mutable std::condition_variable_any changed;
    bool running = false;
    uint32_t run = 0;  // counts the starts, so a sleeping thread notices a new run
    uint32_t tickCount = 0;
    int32_t clockBase = 0;
    int32_t slowTicks = 0;
    uint64_t ticksRun = 0;
    EventLog<RaceTimerClockTickInfo, 100> tickLog;
    NamedThread* thread = nullptr;
};
