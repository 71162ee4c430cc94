/*
 * Runs a callback once a second on its own thread and keeps the beat from drifting. The loop in
 * Run waits for a start, calls the tick, has RecordTick work out the sleep from the lateness, and
 * lets SleepUntil wait it out. Other threads steer it only through fields under the lock, followed
 * by a notify on the one condition variable, which WaitForTicks shares.
 */
#include "timing/race/RaceClock.h"

#include <chrono>

#include "runtime/system/Clock.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/threads/NamedThread.h"
#include "runtime/trace/CheckAssertion.h"

RaceClock::RaceClock(const char* threadName, std::function<void()> tick) : tick(std::move(tick)) {
    thread = CreateNamedThread(threadName, [this](std::stop_token stop) { Run(stop); });
}

RaceClock::~RaceClock() {
    Shutdown();
}

void RaceClock::RaisePriority() {
    thread->RaisePriority(ThreadPriority_Highest);
}

void RaceClock::Shutdown() {
    if (thread)
        thread->Stop();
}

void RaceClock::Start() {
    std::lock_guard guard(lock);
    tickCount = 0;
    clockBase = GetTimeMs();
    running = true;
    run++;
    changed.notify_all();
}

void RaceClock::Stop() {
    std::lock_guard guard(lock);
    running = false;
    changed.notify_all();
}

bool RaceClock::IsRunning() const {
    std::lock_guard guard(lock);
    return running;
}

int32_t RaceClock::GetElapsedMs() const {
    std::lock_guard guard(lock);
    return GetTimeMs() - clockBase;
}

uint32_t RaceClock::GetTickCount() const {
    std::lock_guard guard(lock);
    return tickCount;
}

void RaceClock::Wake() {
    std::lock_guard guard(lock);
    changed.notify_all();
}

uint64_t RaceClock::GetTicksRun() const {
    std::lock_guard guard(lock);
    return ticksRun;
}

bool RaceClock::WaitForTicks(uint64_t count, int timeoutMs) const {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return ticksRun >= count; });
}

void RaceClock::Run(std::stop_token stop) {
    std::unique_lock guard(lock);
    while (!stop.stop_requested()) {
        // The wait gives false only when the thread is asked to stop while the clock stands still.
        if (!changed.wait(guard, stop, [this] { return running; }))
            break;
        // The mutex is not recursive, so a tick that calls Stop or GetElapsedMs would deadlock if
        // the lock were still held.
        guard.unlock();
        tick();
        guard.lock();
        ticksRun++;
        changed.notify_all();
        if (!running)
            continue;
        int32_t now = GetTimeMs();
        int32_t sleep = 0;
        RecordTick(now, sleep);
        if (SleepUntil(guard, stop, now + sleep, run))
            continue;
        // Counted only after a full sleep: a start that cuts the sleep short has set the count to
        // 0, and its first tick must find it so.
        tickCount++;
        guard.unlock();
        PerformanceInfo::Sample();
        guard.lock();
    }
}

void RaceClock::RecordTick(int32_t now, int32_t& sleep) {
    // The tick's own run time counts as lateness. If tick 5 ends at 5030 ms, late is 30 and the
    // sleep 970; at 5150 ms the 850 is raised to 900, so 100 ms are made up and 50 carry over.
    int32_t late = (now - clockBase) - static_cast<int32_t>(tickCount) * cTickMs;
    sleep = cTickMs - late;
    tickLog.Add({now, sleep, slowTicks});
    if (sleep < cShortestSleepMs) {
        sleep = cShortestSleepMs;
        slowTicks++;
    } else {
        slowTicks = 0;
    }
    // The 31st slow tick in a row reports, then the count begins again, so a lasting delay is not
    // reported every second.
    if (slowTicks > cSlowTicksReported) {
        char text[80];
        snprintf(text, sizeof text, "Timer clock slow! (%li correction needed)", static_cast<long>(late));
        CheckAssertion(false, "false", __FILE__, __LINE__, text);
        slowTicks = 0;
    }
}

bool RaceClock::SleepUntil(std::unique_lock<std::mutex>& guard, std::stop_token stop, int32_t dueMs,
                           uint32_t runSeen) {
    // A stop and a start in quick succession leave running true; only the changed run number shows
    // them.
    auto interrupted = [&] { return !running || run != runSeen || stop.stop_requested(); };
    // Woken early by a start, a stop or a look at the clock; the millisecond clock decides when it is due.
    for (;;) {
        if (interrupted())
            return true;
        int32_t left = dueMs - GetTimeMs();
        if (left <= 0)
            return false;
        changed.wait_for(guard, stop, std::chrono::milliseconds(left),
                         [&] { return interrupted() || dueMs - GetTimeMs() <= 0; });
    }
}

void RaceClock::DumpTicks(FILE* file) const {
    if (!file)
        return;
    RaceTimerClockTickInfo ticks[100];
    fprintf(file, "\n---- Timer Tick History ----\n\n");
    fprintf(file, "   Time        Sleep_Time  Slow_Tick_Count\n");
    // A record whose time is 0, the default, counts as empty and is not printed.
    if (tickLog.Snapshot(ticks, 100))
        for (const RaceTimerClockTickInfo& t : ticks)
            if (t.time != 0)
                fprintf(file, "   %8i    %4ims      %2i\n", t.time, t.sleep, t.slowTicks);
    fprintf(file, "\n");
}
