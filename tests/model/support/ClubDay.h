#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A club day for the benchmarks: an archive of `members` members in four classes, each with two
// crystals of the 40 MHz band that many others share, saved at archivePath and all booked into a
// new meeting seeded at random with both crystal checks on, `raceSize` cars a race.
// Gives each driver's crystal as booked, by booking order.
std::vector<uint8_t> BookClubDay(const std::string& archivePath, uint16_t members, uint8_t raceSize);
// Every driver back to the crystal it was booked with, as before the day's first sort.
void RestoreCrystals(const std::vector<uint8_t>& booked);
