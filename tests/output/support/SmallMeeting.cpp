/*
 * Fills the global settings, archive and meeting with fixed data on construction, and resets the
 * meeting, the archive and the clocks on destruction. The archive members come first, then the
 * drivers under the same numbers, then the laps on the booked drivers. As the state is global, two
 * of these alive at once would share it.
 */
#include "support/SmallMeeting.h"

#include <fstream>
#include <iterator>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/system/Clock.h"

void AddLaps(uint16_t member, uint8_t round, std::initializer_list<uint32_t> laps) {
    RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(round);
    // A best of 0 means none yet, so the first lap is taken. Laps 2310, 2205 and 2250 give a total
    // of 6765 and a best of 2205; an empty list stores zeros.
    uint32_t total = 0, best = 0;
    for (uint32_t lap : laps) {
        result.AddLapTime(lap);
        total += lap;
        best = best == 0 || lap < best ? lap : best;
    }
    result.SetLaps(static_cast<uint16_t>(laps.size()));
    result.SetTime(total);
    result.SetBestLap(best);
}

SmallMeeting::SmallMeeting() {
    SetTimeMsSource([] { return 500000; });
    SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 15, 7, 0, 0}; });
    gSettings.SetRegion(0);
    gCrystalDatabase.SelectRegion(0);
    gSettings.SetWebOutputDirectory(WebDirectory().c_str());
    gArchive.New();
    gArchive.GetClass(0).Set("Touring");
    gArchive.AddMember(ArchiveMember(1, "Jo \"JJ\" Smith", 0, 0, 50, {}, 0, 0, 2100001, 101), true);
    gArchive.AddMember(ArchiveMember(2, "Al <Fast> & Co", 0, 0, 40, {}, 0, 0, 2100002, 102), true);
    // The space ends the hex escape; a letter from a to f there would be read as part of it.
    gArchive.AddMember(ArchiveMember(3, "Ren\xE9 Dubois", 0, 0, 30, {}, 0, 0, 2100003, 103), true);
    gArchive.AddMember(ArchiveMember(4, "Sam Hill", 0, 0, 20, {}, 0, 0, 2100004, 104), true);
    gMeeting.New(true);
    gMeeting.SetDate("18/12/2026");
    gMeeting.SetDescription("Winter Cup");
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetFinalRounds(1);
    const uint8_t slots[] = {0, 1, 2, 4};
    for (uint16_t member = 1; member <= 4; member++)
        gMeeting.AddDriver(Driver(member, member % 2 == 1, 0, slots[member - 1], 255, 0));
    AddLaps(1, 0, {2310, 2205, 2250});
    AddLaps(2, 0, {2290, 2199, 2301});
    AddLaps(3, 0, {2500, 2480});
    AddLaps(4, 0, {2405, 2390, 2380});
    // AddLaps reaches booked drivers only, so the count, time and best lap are set by hand here.
    UnknownResult& unknown = gMeeting.FindOrAddUnknownResult(3999999, 0, 0);
    unknown.AddLapTime(2600);
    unknown.SetLaps(1);
    unknown.SetTime(2600);
    unknown.SetBestLap(2600);
}

SmallMeeting::~SmallMeeting() {
    gMeeting.Reset(false);
    gArchive.Reset(false);
    SetTimeMsSource({});
    SetLocalTimeSource({});
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
