#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Hundredths of a second as seconds with two decimals ("12.34"), in the "C" form.
std::string HundredthsText(int32_t hundredths);
// A heading format of the round columns ("R%i", "B%i") filled with a round number.
std::string RoundHeading(const char* format, int round);

// The places of a ranked list: neighbours sharing a non-zero group (a draw number, a tie group)
// all take the first one's place and are all marked tied; group 0 starts afresh.
struct RankedPlace {
    int position;
    bool tied;
};
std::vector<RankedPlace> RankPlaces(const std::vector<uint32_t>& groups);
