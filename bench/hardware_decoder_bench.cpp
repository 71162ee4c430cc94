#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "hardware/CommControl.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "support/AmbRcSimulator.h"
#include "support/TempHome.h"

namespace {

constexpr int cPassings = 1000;
constexpr int cCars = 10;

// A heat as an AMBrc decoder reports it: ten cars crossing the loop in turn, every tenth record a
// status record between the passings.
std::string HeatStream() {
    std::string stream;
    for (int i = 0; i < cPassings; ++i) {
        char seconds[16];
        int hundredths = 1000 + i * 213;
        snprintf(seconds, sizeof seconds, "%d.%03d", hundredths / 100, hundredths % 100 * 10);
        stream += AmbRcSimulator::PassingRecord(20, 2097152 + 104729 * (i % cCars), seconds, 60 + i % 120, i % 3);
        if (i % 10 == 9) stream += "\x01#\t20\t7\t\r\n";
    }
    return stream;
}

// The controller timing with an AMBrc decoder on COM1 (the decoder answers its commands), then the
// heat handed to it as its port's reader hands what it reads, in reads of at most the reader's size.
void BM_DecodeHeat(benchmark::State& state) {
    TempHome home;
    AmbRcSimulator decoder;
    TimingHardwareController controller;
    gSettings.SetLapCounterType(LapCounterType_AMBrc);
    gSettings.SetLapCounterPort(1);
    int64_t hits = 0;
    controller.Connect(TimingHardwareControllerClient_LapCounter,
                       [&hits](uint8_t, uint32_t, uint32_t, TransponderStatus) { ++hits; });
    controller.Start(TimingHardwareControllerClient_LapCounter);

    const std::string stream = HeatStream();
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += CommControl::cReadSize)
            controller.OnPortData(bytes + at, std::min(CommControl::cReadSize, stream.size() - at));
    }
    controller.Stop(TimingHardwareControllerClient_LapCounter);
    controller.Disconnect(TimingHardwareControllerClient_LapCounter);

    if (hits != state.iterations() * cPassings) state.SkipWithError("passings were lost");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
    state.counters["passings"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeHeat)->Unit(benchmark::kMicrosecond);

}  // namespace
