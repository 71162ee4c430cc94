#pragma once

#include <cstdint>

// The laps the lap counter holds for a member's car: -1 before its first crossing, -2 when the member
// is not racing.
int CarLaps(uint16_t member);
