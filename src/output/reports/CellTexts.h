#pragma once

#include <cstdint>
#include <string>

// Hundredths of a second as seconds with two decimals ("12.34"), in the "C" form.
std::string HundredthsText(int32_t hundredths);
// A heading format of the round columns ("R%i", "B%i") filled with a round number.
std::string RoundHeading(const char* format, int round);
