#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "display/DisplayManager.h"
#include "display/DisplayViews.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/ArrivalStamps.h"
#include "support/LiveRace.h"

namespace {

using Clock = ArrivalStamps::Clock;

// Stands for the race screen: stamps each car passed as the display manager's thread tells it.
class StampingRaceView : public RaceView {
public:
    StampingRaceView() { DisplayViews::RegisterRaceView(this); }
    ~StampingRaceView() override { DisplayViews::RegisterRaceView(nullptr); }

    void RaceSelected(uint8_t, uint8_t, const uint8_t*) override {}
    void RaceStatusChanged(RaceDisplayState, int32_t) override {}
    void CarPassed(std::shared_ptr<const DriverRaceData>) override { passed.Stamp(); }
    void RaceEnded() override {}
    void RefreshRace() override {}

    ArrivalStamps passed;
};

// The 20-car race of the race benchmark, its laps shown through the display manager's queue: from the
// write of a burst of 100 passings to the race screen's car-passed call for the last of them, on a
// pseudo-terminal (road 0) and on loopback TCP (road 1). Then ten such bursts back to back. The dumps
// its check writes, when the queue holds more than it should, are counted for each part.
void BM_BurstToRaceScreen(benchmark::State& state) {
    constexpr int cCars = 20;
    constexpr int cBurst = 100;
    constexpr int cTimedBursts = 10;
    constexpr int cBackToBack = 10;
    StampingRaceView view;
    LiveRace race(static_cast<LiveRace::Road>(state.range(0)), cCars);
    uint32_t raceTime = 0;
    auto burstBytes = [&] {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < cBurst; ++i) {
            if (i % cCars == 0)
                raceTime += 150;
            std::vector<uint8_t> passing = race.Passing(i % cCars + 1, raceTime + static_cast<uint32_t>(i % cCars));
            bytes.insert(bytes.end(), passing.begin(), passing.end());
        }
        return bytes;
    };
    std::vector<double> bursts;
    bool allShown = race.IsRacing();
    int burstDumps = 0;
    int backToBackDumps = 0;
    for (auto _ : state) {
        const int timedDumpsBefore = DumpsWritten();
        for (int b = 0; b < cTimedBursts; b++) {
            std::vector<uint8_t> bytes = burstBytes();
            size_t before = view.passed.Count();
            Clock::time_point written = Clock::now();
            race.Send(bytes);
            allShown = view.passed.WaitFor(before + cBurst) && allShown;
            bursts.push_back(std::chrono::duration<double, std::micro>(view.passed.stamps[before + cBurst - 1] - written).count());
        }
        burstDumps += DumpsWritten() - timedDumpsBefore;
        size_t before = view.passed.Count();
        const int dumpsBefore = DumpsWritten();
        for (int b = 0; b < cBackToBack; b++)
            race.Send(burstBytes());
        allShown = view.passed.WaitFor(before + cBurst * cBackToBack) && allShown;
        backToBackDumps += DumpsWritten() - dumpsBefore;
    }
    gDisplayManager.WaitForQueue(std::chrono::seconds(5));  // before the view goes
    std::sort(bursts.begin(), bursts.end());
    state.counters["burst_p50_us"] = bursts[bursts.size() / 2];
    state.counters["burst_max_us"] = bursts.back();
    state.counters["all_shown"] = allShown;
    state.counters["burst_dumps"] = burstDumps;
    state.counters["back_to_back_dumps"] = backToBackDumps;
}
BENCHMARK(BM_BurstToRaceScreen)->ArgName("road")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
