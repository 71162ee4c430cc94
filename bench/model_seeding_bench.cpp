#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/meeting/Meeting.h"
#include "model/records/RandomNumber.h"
#include "model/seeding/CrystalSorter.h"
#include "runtime/trace/DebugTrace.h"
#include "support/ClubDay.h"
#include "support/TempHome.h"

namespace {

// The 20 races of the table filled: 200 drivers ten a race, 400 drivers twenty a race.
constexpr uint8_t cRaces = 20;

// One home for the whole run: the trace file is opened once per process.
const TempHome& Home() {
    static TempHome home;
    return home;
}

std::vector<uint8_t> BookDay(const benchmark::State& state) {
    const uint16_t members = uint16_t(state.range(0));
    return BookClubDay(Home().File("club.kar"), members, uint8_t(members / cRaces));
}

void CountDrivers(benchmark::State& state) {
    state.counters["drivers"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}

// The whole seeding of the day's heats: races generated for every class, then the crystals.
void BM_SortRaces(benchmark::State& state) {
    const std::vector<uint8_t> booked = BookDay(state);
    for (auto _ : state) {
        state.PauseTiming();
        RestoreCrystals(booked);
        SeedRandomNumbers(1);
        state.ResumeTiming();
        gMeeting.SortRaces();
    }
    if (gMeeting.GetNoOfRaces() != cRaces) state.SkipWithError("not every race was filled");
    CountDrivers(state);
}

// The crystal allocation alone, over the seeded race table.
void BM_AllocateCrystals(benchmark::State& state) {
    const std::vector<uint8_t> booked = BookDay(state);
    SeedRandomNumbers(1);
    gMeeting.SortRaces();
    for (auto _ : state) {
        state.PauseTiming();
        RestoreCrystals(booked);
        state.ResumeTiming();
        CrystalSorter(gMeeting.GetRaceTable()).SortAllRaces(true, true);
    }
    CountDrivers(state);
}

// The same work with the trace closed: what the seeding costs without writing its lines. Closing
// is for the rest of the run, so these come last.
void BM_SortRacesUntraced(benchmark::State& state) {
    CloseDebugTrace();
    BM_SortRaces(state);
}

void BM_AllocateCrystalsUntraced(benchmark::State& state) {
    CloseDebugTrace();
    BM_AllocateCrystals(state);
}

BENCHMARK(BM_SortRaces)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocateCrystals)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortRacesUntraced)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocateCrystalsUntraced)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
