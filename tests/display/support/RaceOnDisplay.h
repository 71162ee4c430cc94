#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "support/RaceMeeting.h"

// A meeting whose races are set up on the lap counter and timed as in a race: from the decoder on
// COM1 for a decoder type, else without one, their laps entered by hand. The display manager hears of
// each step. The spectator display is the one named, and is closed again when this goes.
class RaceOnDisplay {
public:
    RaceOnDisplay(const RaceLayout& layout, const char* displayName, uint8_t lapCounterType = 0);
    ~RaceOnDisplay();

    // Waits until the display has drawn it.
    void SelectRace(uint8_t race = 0);
    void StartRace();
    // The decoder is free again.
    void StopRace();
    // Laps of car slots at race times in hundredths.
    void Laps(std::initializer_list<std::pair<uint8_t, uint32_t>> laps);

    RaceMeeting meeting;
};
