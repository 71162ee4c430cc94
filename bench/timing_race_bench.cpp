#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "runtime/trace/DebugTrace.h"
#include "support/ArrivalStamps.h"
#include "support/LiveRace.h"
#include "timing/DisplayRequests.h"
#include "timing/race/DriverRaceData.h"

namespace {

using Clock = ArrivalStamps::Clock;

// Stands where the display manager will: stamps each car-passed request as it is called.
class StampingDisplay : public DisplayRequests {
public:
    void PostRaceSelected(uint8_t, uint8_t, const uint8_t*) override {}
    void PostRaceStatus(RaceDisplayState, int32_t) override {}
    void OnCarPassed(std::shared_ptr<const DriverRaceData> car) override { passed.Stamp(car->GetCarIndex()); }
    void PostRaceRefresh() override {}
    void PostRaceEnded() override {}
    void PostRaceCleared() override {}
    void PostPracticeStarted() override {}
    void OnPracticePassing(std::shared_ptr<const DriverPracticeData>) override {}
    void PostPracticeCleared() override {}
    void PostPracticeStopped() override {}

    ArrivalStamps passed;
};

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A race of 20 cars timed from a decoder through the controller, the lap counter and the race timer,
// its clock ticking in real time: AMB System 20 on a pseudo-terminal (road 0) or AMBrc3 on loopback
// TCP (road 1). Latency: from the write of a passing (stamped as the write begins: over TCP the
// reader may count the lap before the writer's call returns) to the lap counter's car-passed call for
// the lap it counted, one passing at a time; then a burst of 100 passings in one write. Run with the
// debug trace written (1) and without (0).
void BM_PassingToDisplay(benchmark::State& state) {
    constexpr int cCars = 20;
    constexpr int cPassings = 1000;
    constexpr int cBurst = 100;
    StampingDisplay display;
    DisplayRequests::Register(&display);
    // The runs without the debug trace come last: once closed it stays closed.
    if (state.range(1) == 0)
        CloseDebugTrace();
    LiveRace race(static_cast<LiveRace::Road>(state.range(0)), cCars);

    uint32_t raceTime = 0;
    auto nextTime = [&raceTime](int i) {
        if (i % cCars == 0)
            raceTime += 150;
        return raceTime + static_cast<uint32_t>(i % cCars);
    };
    std::vector<double> latencies;
    bool allCounted = race.IsRacing();
    for (auto _ : state) {
        for (int i = 0; i < cPassings; ++i) {
            size_t before = display.passed.Count();
            std::vector<uint8_t> passing = race.Passing(i % cCars + 1, nextTime(i));
            Clock::time_point written = Clock::now();
            race.Send(passing);
            allCounted = display.passed.WaitFor(before + 1) && allCounted;
            latencies.push_back(Microseconds(display.passed.stamps[before] - written));
        }
        std::vector<uint8_t> burst;
        std::vector<uint8_t> expected;
        for (int i = 0; i < cBurst; ++i) {
            std::vector<uint8_t> passing = race.Passing(i % cCars + 1, nextTime(i));
            burst.insert(burst.end(), passing.begin(), passing.end());
            expected.push_back(static_cast<uint8_t>(i % cCars));
        }
        size_t before = display.passed.Count();
        Clock::time_point written = Clock::now();
        race.Send(burst);
        bool burstCounted = display.passed.WaitFor(before + cBurst);
        state.counters["burst_us"] = burstCounted ? Microseconds(display.passed.stamps[before + cBurst - 1] - written) : -1;
        state.counters["burst_in_order"] =
            burstCounted && std::equal(expected.begin(), expected.end(), display.passed.tags.begin() + before);
        state.counters["burst_counted"] = static_cast<double>(display.passed.Count() - before);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_us"] = latencies.back();
    state.counters["all_counted"] = allCounted;
    DisplayRequests::Register(nullptr);
}

}  // namespace

BENCHMARK(BM_PassingToDisplay)
    ->ArgNames({"road", "trace"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
