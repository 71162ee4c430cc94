#include <benchmark/benchmark.h>

#include <mutex>

#include "runtime/locks/Mutex.h"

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
