#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The member's name in the archive, or "Member <number>" when the archive does not know him.
std::string MemberName(uint16_t member);

// The drivers of the race who hold a result of the meeting's current round, named first and the rule
// after them: "Ann Lee and Bob Roe hold a result: a lap replaces it". As many names as the text
// fits with (fits says whether a text does), the others counted ("Ann Lee and 3 more hold ...").
// Empty when none of them holds one, or the meeting has no such race.
std::string HeldResultsText(uint8_t race, const std::function<bool(const std::string&)>& fits);
