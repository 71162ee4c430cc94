#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "support/RaceMeeting.h"

// A meeting whose races are set up on the lap counter and started without a decoder, their laps
// entered by hand; the display manager hears of each step as in a race. The spectator display is the
// one named, and is closed again when this goes.
class RaceOnDisplay {
public:
    RaceOnDisplay(const RaceLayout& layout, const char* displayName);
    ~RaceOnDisplay();

    // Waits until the display has drawn it.
    void SelectRace(uint8_t race = 0);
    void StartRace();
    // Laps of car slots at race times in hundredths.
    void Laps(std::initializer_list<std::pair<uint8_t, uint32_t>> laps);

    RaceMeeting meeting;
};
