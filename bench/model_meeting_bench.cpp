#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/settings/CrystalDatabase.h"
#include "model/seeding/CrystalSorter.h"
#include "model/seeding/DriverOrder.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/records/RandomNumber.h"
#include "model/settings/Settings.h"
#include "support/TempHome.h"

namespace {

constexpr uint16_t cMembers = 200;
constexpr uint8_t cClasses = 4;
constexpr uint8_t cRaceSize = 10;  // 200 drivers fill the 20 races of the table

// One home for the whole run: the trace file is opened once per process.
const TempHome& Home() {
    static TempHome home;
    return home;
}

// A club day: an archive of 200 members in four classes, each with two crystals of the 40 MHz band
// that many others share, all booked into a meeting seeded at random with both crystal checks on.
// Gives each driver's crystal as booked, by booking order.
std::vector<uint8_t> BookClubDay() {
    gCrystalDatabase.SelectRegion(0);
    gSettings.ClearBlockedCrystals();
    gArchive.New();
    for (uint8_t c = 0; c < cClasses; ++c) gArchive.GetClass(c).Set(("Class " + std::to_string(c + 1)).c_str());
    for (uint16_t member = 1; member <= cMembers; ++member) {
        std::vector<uint8_t> crystals = {uint8_t(member % 40), uint8_t((member * 7 + 3) % 40)};
        gArchive.AddMember(ArchiveMember(member, ("Driver " + std::to_string(member)).c_str(), member % cClasses, 255,
                                         member % 100, crystals, 255, 255, 2097152 + member, 0),
                           true);
    }
    const std::string archivePath = Home().File("club.kar");
    gArchive.SaveAs(archivePath.c_str());
    gMeeting.New(true);
    gMeeting.SetArchiveFileName(archivePath.c_str());
    RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    for (uint8_t group = 0; group < cClasses; ++group) info.SetRaceSize(group, cRaceSize);
    info.SetSortType(DriverOrder_Random);
    info.SetSortMode(MeetingPhase_Qualifying);
    info.SetTwoCrystalSpacing(true);
    info.SetAvoidConsecutiveClashes(true);
    std::vector<uint8_t> booked;
    for (uint16_t member = 1; member <= cMembers; ++member)
        booked.push_back(gMeeting.AddDriver(Driver(member, true, 255, 255, uint8_t(member % 40), 0)).GetCrystal());
    return booked;
}

// Every driver back to the crystal it was booked with, as before the day's first sort.
void RestoreCrystals(const std::vector<uint8_t>& booked) {
    for (uint16_t i = 0; i < booked.size(); ++i) gMeeting.GetDriverByIndex(i).SetCrystal(booked[i]);
}

// The whole seeding of the day's heats: races generated for every class, then the crystals.
void BM_SortRaces(benchmark::State& state) {
    const std::vector<uint8_t> booked = BookClubDay();
    for (auto _ : state) {
        state.PauseTiming();
        RestoreCrystals(booked);
        SeedRandomNumbers(1);
        state.ResumeTiming();
        gMeeting.SortRaces();
    }
    if (gMeeting.GetNoOfRaces() != cMembers / cRaceSize) state.SkipWithError("not every race was filled");
    state.counters["drivers"] = benchmark::Counter(double(state.iterations()) * cMembers, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortRaces)->Unit(benchmark::kMillisecond);

// The crystal allocation alone, over the seeded race table.
void BM_AllocateCrystals(benchmark::State& state) {
    const std::vector<uint8_t> booked = BookClubDay();
    SeedRandomNumbers(1);
    gMeeting.SortRaces();
    for (auto _ : state) {
        state.PauseTiming();
        RestoreCrystals(booked);
        state.ResumeTiming();
        CrystalSorter(gMeeting.GetRaceTable()).SortAllRaces(true, true);
    }
    state.counters["drivers"] = benchmark::Counter(double(state.iterations()) * cMembers, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllocateCrystals)->Unit(benchmark::kMillisecond);

// The seeded day after two qualifying rounds of twelve laps each, saved as the race timer saves it.
std::string SaveClubDay() {
    BookClubDay();
    SeedRandomNumbers(1);
    gMeeting.SortRaces();
    for (uint16_t i = 0; i < cMembers; ++i) {
        for (uint8_t round = 0; round < 2; ++round) {
            RaceResult& result = gMeeting.GetDriverByIndex(i).GetRoundResult(round);
            for (uint32_t lap = 0; lap < 12; ++lap) result.AddLapTime(2100 + (i * 37 + lap * 11) % 300);
            result.SetLaps(12);
            result.SetTime(30000 + i);
        }
    }
    const std::string path = Home().File("club-day.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    return path;
}

void BM_SaveMeeting(benchmark::State& state) {
    const std::string path = SaveClubDay();
    for (auto _ : state) MeetingFile::SaveAs(gMeeting, path.c_str());
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveMeeting)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opening the meeting brings back the archive it names too.
void BM_LoadMeeting(benchmark::State& state) {
    const std::string path = SaveClubDay();
    for (auto _ : state) MeetingFile::Load(gMeeting, path.c_str(), 0);
    if (gMeeting.GetNoOfDrivers() != cMembers) state.SkipWithError("drivers were lost");
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadMeeting)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
