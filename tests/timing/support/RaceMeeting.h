#pragma once

#include <cstdint>
#include <string>

#include "model/settings/RaceDuration.h"
#include "support/TempHome.h"

// How the meeting of a test is laid out: class 0 timed as given, races of `cars` drivers each.
struct RaceLayout {
    RaceDuration length = RaceLengthSeconds(300);
    int raceGap = 120;
    int minimumLap = 10;
    int lastLapAllowance = 60;
    uint8_t startType = 1;  // grid
    uint8_t races = 1;
    uint8_t cars = 4;
    uint8_t qualifyingRounds = 1;
    uint8_t finalRounds = 0;

    static RaceDuration RaceLengthSeconds(uint32_t seconds);
    static RaceDuration RaceLengthLaps(uint16_t laps);
};

// An archive of members 1 to 60 (class 0, transponder 3000000 + member number) and an open meeting in
// its own application directory, saved as "Heats.kmt" there: race r holds members r * cars + 1 and
// on in slots 0, 1, ...
class RaceMeeting {
public:
    explicit RaceMeeting(const RaceLayout& layout = {});
    ~RaceMeeting();
    RaceMeeting(const RaceMeeting&) = delete;
    RaceMeeting& operator=(const RaceMeeting&) = delete;

    static uint16_t MemberOf(uint8_t race, uint8_t slot, uint8_t cars) { return race * cars + slot + 1; }
    static uint32_t TransponderOf(uint16_t member) { return 3000000u + member; }
    const std::string& FileName() const { return fileName; }

    TempHome home;

private:
    std::string fileName;
};
