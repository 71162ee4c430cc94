#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "platform/ModemLines.h"
#include "runtime/PerformanceInfo.h"
#include "runtime/SystemInfo.h"
#include "runtime/DebugTrace.h"
#include "runtime/ThreadId.h"
#include "runtime/VantrelException.h"
#include "runtime/VisualThread.h"
#include "support/Amb20Simulator.h"
#include "support/RaceMeeting.h"
#include "timing/DisplayRequests.h"
#include "timing/race/DriverRaceData.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands where the display manager will: stamps each car-passed request as it is called.
class StampingDisplay : public DisplayRequests {
public:
    static constexpr size_t cMax = 2000;

    void PostRaceSelected(uint8_t, uint8_t, const uint8_t*) override {}
    void PostRaceStatus(RaceDisplayState, int32_t) override {}
    void OnCarPassed(std::shared_ptr<const DriverRaceData> car) override {
        size_t n = count.load(std::memory_order_relaxed);
        if (n < cMax) {
            stamps[n] = Clock::now();
            cars[n] = car->GetCarIndex();
        }
        count.store(n + 1, std::memory_order_release);
    }
    void PostRaceRefresh() override {}
    void PostRaceEnded() override {}
    void PostPracticeStarted() override {}
    void OnPracticePassing(std::shared_ptr<const DriverPracticeData>) override {}
    void PostPracticeCleared() override {}
    void PostPracticeStopped() override {}

    bool WaitFor(size_t n) const {
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (count.load(std::memory_order_acquire) < n)
            if (Clock::now() > deadline)
                return false;
        return true;
    }

    std::atomic<size_t> count{0};
    std::array<Clock::time_point, cMax> stamps;
    std::array<uint8_t, cMax> cars;
};

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A race of 20 cars timed from a System 20 decoder on a pseudo-terminal, through the controller, the
// lap counter and the race timer, its clock ticking in real time. Latency: from the write of a
// passing line's last byte to the display's car-passed call, one passing at a time; then a burst of
// 100 passings in one write. Run with the debug trace written (1) and without (0).
void BM_PassingToDisplay(benchmark::State& state) {
    constexpr int cCars = 20;
    constexpr int cPassings = 1000;
    constexpr int cBurst = 100;
    PerformanceInfo::SetSource(OsVersion_Linux);
    VisualThread::SetVisualThreadId(CurrentThreadId());  // so the operator's Stop ends the race here
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(86400);
    layout.minimumLap = 1;
    layout.startType = 2;
    layout.cars = cCars;
    RaceMeeting meeting(layout);
    Amb20Simulator decoder;
    GetCommControl().SetModemLines(decoder);
    gSettings.SetLapCounterType(LapCounterType_AMB20);
    gSettings.SetLapCounterPort(1);
    TimingHardwareController controller;
    gLapCounter.SetHardwareController(&controller);
    StampingDisplay display;
    DisplayRequests::Register(&display);
    // The second run leaves the debug trace out, to show what its flushed lines cost.
    if (state.range(0) == 0)
        CloseDebugTrace();

    gRaceTimer.Start();
    gRaceTimer.SetCountdown(0);
    while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    uint32_t raceTime = 0;
    auto nextTime = [&raceTime](int i) {
        if (i % cCars == 0)
            raceTime += 150;
        return raceTime + static_cast<uint32_t>(i % cCars);
    };
    std::vector<double> latencies;
    bool allCounted = true;
    for (auto _ : state) {
        for (int i = 0; i < cPassings; ++i) {
            size_t before = display.count.load();
            decoder.SendPassing(i % cCars + 1, nextTime(i), 90);
            Clock::time_point written = Clock::now();
            allCounted = display.WaitFor(before + 1) && allCounted;
            latencies.push_back(Microseconds(display.stamps[before] - written));
        }
        std::string burst;
        std::vector<uint8_t> expected;
        for (int i = 0; i < cBurst; ++i) {
            burst += Amb20Simulator::PassingLine(i % cCars + 1, nextTime(i), 90);
            expected.push_back(static_cast<uint8_t>(i % cCars));
        }
        size_t before = display.count.load();
        decoder.SendBytes(burst);
        Clock::time_point written = Clock::now();
        bool burstCounted = display.WaitFor(before + cBurst);
        state.counters["burst_us"] = burstCounted ? Microseconds(display.stamps[before + cBurst - 1] - written) : -1;
        state.counters["burst_in_order"] =
            burstCounted && std::equal(expected.begin(), expected.end(), display.cars.begin() + before);
        state.counters["burst_counted"] = static_cast<double>(display.count.load() - before);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_us"] = latencies.back();
    state.counters["all_counted"] = allCounted;

    try {
        gRaceTimer.Stop(true);  // the only heat: the meeting is over
    } catch (const VantrelException&) {
    }
    DisplayRequests::Register(nullptr);
    gLapCounter.SetHardwareController(nullptr);
    GetCommControl().SetModemLines(SystemModemLines());
}

}  // namespace

BENCHMARK(BM_PassingToDisplay)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
