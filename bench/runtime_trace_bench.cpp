#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "runtime/trace/DebugTrace.h"
#include "support/TempHome.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cost of one traced line on the tracing thread, as the lap counter traces a counted lap, each
// line timed alone: the writer thread empties the buffer into the file meanwhile.
void BM_TraceLine(benchmark::State& state) {
    static TempHome home;
    OpenDebugTrace();
    std::vector<double> costs;
    int lap = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++, lap++) {
            Clock::time_point start = Clock::now();
            DebugTrace("&&& DriverRaceData::AddLap. Car %i. Hit time %i. Start Time %i. Last Counted Time %i. "
                       "Last Hit Time %i",
                       lap % 20 + 1, lap * 150, 0, lap * 150 - 150, lap * 150 - 150);
            costs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        }
    }
    std::sort(costs.begin(), costs.end());
    state.counters["p50_ns"] = costs[costs.size() / 2];
    state.counters["p99_ns"] = costs[costs.size() * 99 / 100];
    state.counters["max_ns"] = costs.back();
    state.SetItemsProcessed(static_cast<int64_t>(costs.size()));
}
BENCHMARK(BM_TraceLine)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
