#include "ui/race/RaceDriverTexts.h"

#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"

std::string MemberName(uint16_t member)
{
    return gArchive.MemberExists(member) ? gArchive.GetMember(member).GetName() : "Member " + std::to_string(member);
}

std::string HeldResultsText(uint8_t race)
{
    if (race >= gMeeting.GetNoOfRaces() || gMeeting.GetCurrentRound() >= gMeeting.GetRoundsInPhase())
        return "";
    const uint8_t round = gMeeting.GetCurrentMeetingRound();
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    std::string names;
    for (const Driver* driver : drivers)
        if (!driver->GetRoundResult(round).IsEmpty())
            names += (names.empty() ? "" : ", ") + MemberName(driver->GetMemberNumber());
    return names.empty() ? "" : "Hold a result (a lap now replaces it, none keeps it): " + names;
}
