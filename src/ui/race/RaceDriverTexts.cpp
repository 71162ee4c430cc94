/*
 * Supplies display names for members and a sentence naming the drivers whose results of the
 * current round would be replaced. The sentence is shortened name by name until the caller's test
 * accepts it.
 */
#include "ui/race/RaceDriverTexts.h"

#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"

namespace {

// The first `named` names, then the others counted, and the rule.
std::string NamingFirst(const std::vector<std::string>& names, size_t named)
{
    // Needs at least one name, and `named` from 1 to the full count. For A, B and C, naming three
    // gives "A, B and C hold", naming two gives "A, B and 1 more hold".
    std::string text = names[0];
    for (size_t i = 1; i < named; ++i)
        text += (i + 1 == names.size() ? " and " : ", ") + names[i];
    if (named < names.size())
        text += " and " + std::to_string(names.size() - named) + " more";
    return text + (names.size() == 1 ? " holds" : " hold") + " a result: a lap replaces it";
}

}

std::string MemberName(uint16_t member)
{
    return gArchive.MemberExists(member) ? gArchive.GetMember(member).GetName() : "Member " + std::to_string(member);
}

std::string HeldResultsText(uint8_t race, const std::function<bool(const std::string&)>& fits)
{
    if (race >= gMeeting.GetNoOfRaces() || gMeeting.GetCurrentRound() >= gMeeting.GetRoundsInPhase())
        return "";
    const uint8_t round = gMeeting.GetCurrentMeetingRound();
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    std::vector<std::string> names;
    for (const Driver* driver : drivers)
        if (!driver->GetRoundResult(round).IsEmpty())
            names.push_back(MemberName(driver->GetMemberNumber()));
    if (names.empty())
        return "";
    size_t named = names.size();
    // Stops at one name even if that text does not fit either.
    while (named > 1 && !fits(NamingFirst(names, named)))
        --named;
    return NamingFirst(names, named);
}
