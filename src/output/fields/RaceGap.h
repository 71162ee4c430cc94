#pragma once

#include <cstdint>
#include <string>

// How far a car is behind another: whole laps, or time in hundredths of a second; -1 is none.
struct RaceGap {
    int16_t lapsBehind = -1;
    int32_t timeBehind = -1;

    // "+ 2 Laps", "+ 1 Lap", "+ 3.25", or " - " without a gap; numbers in the "C" form.
    std::string GetText() const;
};
