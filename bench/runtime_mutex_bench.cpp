#include <benchmark/benchmark.h>

#include <mutex>

#include "runtime/locks/LockEventLog.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/Clock.h"

namespace {

// One registered lock for the whole run, as the program's locks live: every lock and unlock is
// traced in the lock's own ring and in the registry's.
Mutex* SharedMutex() {
    static Mutex* mutex = NewMutex("BenchMutex");
    return mutex;
}

void BM_LockUnlock(benchmark::State& state) {
    Mutex* mutex = SharedMutex();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LockMutex(mutex));
        benchmark::DoNotOptimize(UnlockMutex(mutex));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockUnlock);

// What BM_LockUnlock is measured against: a bare std::mutex taken and let go.
void BM_StdMutexPair(benchmark::State& state) {
    static std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMutexPair);

// The least the lock records themselves can cost: a bare pair with the two clock reads its three
// records take, each record written into both rings with plain stores, one writer, no slot claimed.
// Against BM_StdMutexPair it shows how far a traced pair can come at all.
void BM_TracedPairFloor(benchmark::State& state) {
    static std::mutex mutex;
    static MutexEvent own[25];
    static MutexEvent all[400];
    uint64_t next = 0;
    auto record = [&next](uint8_t type, uint32_t time) {
        const MutexEvent event{1, type, 1, __builtin_return_address(0), time};
        own[next % 25] = event;
        all[next % 400] = event;
        ++next;
    };
    for (auto _ : state) {
        const auto tried = static_cast<uint32_t>(GetTimeMs());
        record(MutexEventType_LockTry, tried);
        mutex.lock();
        record(MutexEventType_LockOk, tried);
        benchmark::ClobberMemory();
        mutex.unlock();
        record(MutexEventType_UnlockOk, static_cast<uint32_t>(GetTimeMs()));
    }
    benchmark::DoNotOptimize(own);
    benchmark::DoNotOptimize(all);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TracedPairFloor);

// One read of the millisecond clock every record carries.
void BM_ClockRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTimeMs());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockRead);

// Reader threads, the race timer and the screens taking one lock at once, each for a short change.
void BM_GuardContended(benchmark::State& state) {
    Mutex* mutex = SharedMutex();
    static int64_t changes = 0;
    for (auto _ : state) {
        MutexGuard guard(mutex);
        benchmark::DoNotOptimize(++changes);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuardContended)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
