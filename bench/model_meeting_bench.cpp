#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/records/RandomNumber.h"
#include "support/ClubDay.h"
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

// The seeded day after two qualifying rounds of twelve laps each, saved as the race timer saves it.
std::string SaveClubDay() {
    BookClubDay(Home().File("club.kar"), cMembers, cRaceSize);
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

// The file's bytes, read whole.
std::vector<char> ReadWhole(const std::string& path) {
    std::vector<char> bytes(std::filesystem::file_size(path));
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += size_t(got);
    }
    if (fd >= 0) close(fd);
    if (done != bytes.size()) throw std::runtime_error("short read of " + path);
    return bytes;
}

// What any safe save of the bytes costs at least: a temporary file written in one call, synced and
// renamed over the target, then the folder synced, as every save of the program does.
void BareSave(const std::string& path, const std::vector<char>& bytes) {
    const std::string temporary = path + ".bare";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("bare save failed");
    int folder = open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(folder);
    close(folder);
}

// A load against a plain read of the same files, the two taken turn about so that both meet the
// same machine: a busy one slows them alike. The counter is the load's time over the read's.
template <typename Load, typename Read>
void LoadOverPlainRead(benchmark::State& state, Load load, Read read) {
    using Clock = std::chrono::steady_clock;
    Clock::duration loading{};
    Clock::duration reading{};
    for (auto _ : state) {
        const Clock::time_point begun = Clock::now();
        read();
        benchmark::ClobberMemory();
        const Clock::time_point readDone = Clock::now();
        load();
        loading += Clock::now() - readDone;
        reading += readDone - begun;
    }
    state.counters["times_plain_read"] = double(loading.count()) / double(reading.count());
}

void BM_SaveMeeting(benchmark::State& state) {
    const std::string path = SaveClubDay();
    for (auto _ : state) MeetingFile::SaveAs(gMeeting, path.c_str());
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveMeeting)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveMeetingBare(benchmark::State& state) {
    const std::vector<char> bytes = ReadWhole(SaveClubDay());
    const std::string path = Home().File("bare-day.kmt");
    for (auto _ : state) BareSave(path, bytes);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_SaveMeetingBare)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opening the meeting brings back the archive it names too.
void BM_LoadMeeting(benchmark::State& state) {
    const std::string path = SaveClubDay();
    for (auto _ : state) MeetingFile::Load(gMeeting, path.c_str(), 0);
    if (gMeeting.GetNoOfDrivers() != cMembers) state.SkipWithError("drivers were lost");
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadMeeting)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both files of a meeting's load, read whole from the page cache.
void BM_LoadMeetingPlainRead(benchmark::State& state) {
    const std::string path = SaveClubDay();
    const std::string archive = Home().File("club.kar");
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += ReadWhole(path).size() + ReadWhole(archive).size();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_LoadMeetingPlainRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadMeetingOverPlainRead(benchmark::State& state) {
    const std::string path = SaveClubDay();
    const std::string archive = Home().File("club.kar");
    LoadOverPlainRead(
        state, [&] { MeetingFile::Load(gMeeting, path.c_str(), 0); },
        [&] { benchmark::DoNotOptimize(ReadWhole(path).size() + ReadWhole(archive).size()); });
}
BENCHMARK(BM_LoadMeetingOverPlainRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A big club's archive: 4000 members, each with a transponder and two crystals.
std::string SaveBigArchive() {
    gArchive.New();
    for (uint8_t c = 0; c < cClasses; ++c) gArchive.GetClass(c).Set(("Class " + std::to_string(c + 1)).c_str());
    for (uint16_t member = 1; member <= 4000; ++member) {
        std::vector<uint8_t> crystals = {uint8_t(member % 40), uint8_t((member * 7 + 3) % 40)};
        gArchive.AddMember(ArchiveMember(member, ("Member " + std::to_string(member)).c_str(), member % cClasses, 255,
                                         member % 100, crystals, 255, 255, 2097152 + member, member % 30000),
                           true);
    }
    const std::string path = Home().File("big.kar");
    gArchive.SaveAs(path.c_str());
    return path;
}

void BM_SaveArchive(benchmark::State& state) {
    const std::string path = SaveBigArchive();
    for (auto _ : state) gArchive.SaveAs(path.c_str());
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveArchive)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveArchiveBare(benchmark::State& state) {
    const std::vector<char> bytes = ReadWhole(SaveBigArchive());
    const std::string path = Home().File("bare-big.kar");
    for (auto _ : state) BareSave(path, bytes);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_SaveArchiveBare)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadArchive(benchmark::State& state) {
    const std::string path = SaveBigArchive();
    for (auto _ : state) gArchive.Load(path.c_str(), false);
    if (gArchive.GetMemberCount() != 4000) state.SkipWithError("members were lost");
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadArchive)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadArchivePlainRead(benchmark::State& state) {
    const std::string path = SaveBigArchive();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += ReadWhole(path).size();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_LoadArchivePlainRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadArchiveOverPlainRead(benchmark::State& state) {
    const std::string path = SaveBigArchive();
    LoadOverPlainRead(
        state, [&] { gArchive.Load(path.c_str(), false); }, [&] { benchmark::DoNotOptimize(ReadWhole(path).size()); });
}
BENCHMARK(BM_LoadArchiveOverPlainRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
