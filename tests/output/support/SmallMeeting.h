#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/TempHome.h"

// A meeting of one class ("Touring") in one heat of three qualifying rounds: four drivers in car
// slots 0, 1, 2 and 4 (slot 3 empty) with laps in round 0, one named with a quote, one with "<"
// and "&", one with a Windows-1252 accented letter; an unknown transponder in the heat. The web
// directory is the home's "web" folder; the clocks are fixed.
class SmallMeeting {
public:
    SmallMeeting();
    ~SmallMeeting();
    SmallMeeting(const SmallMeeting&) = delete;
    SmallMeeting& operator=(const SmallMeeting&) = delete;

    const TempHome& Home() const { return home; }
    std::string WebDirectory() const { return home.File("web/"); }

private:
    TempHome home;
};

// The booked member's round result: these lap times, their count and sum, and the fastest of them.
void AddLaps(uint16_t member, uint8_t round, std::initializer_list<uint32_t> laps);

// The whole file as bytes.
std::string ReadFileBytes(const std::string& path);
