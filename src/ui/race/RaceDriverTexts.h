#pragma once

#include <cstdint>
#include <string>

// The member's name in the archive, or "Member <number>" when the archive does not know him.
std::string MemberName(uint16_t member);

// The drivers of the race who hold a result of the meeting's current round, named after the rule
// that a lap they make in the race replaces it; the rule first, so that the status bar's cut takes
// only names. Empty when none of them holds one, or the meeting has no such race.
std::string HeldResultsText(uint8_t race);
