/*
 * Builds the display texts of a meeting: race and result titles, and the wording of its qualifying
 * type, finals counting and tie-breaks. Race titles take their first part from GetClassGroupName,
 * and those for finals add the final letter and the region's word for a final. Race and round
 * numbers come in counted from zero and are shown counted from one.
 */
#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/RegionStrings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// Indexed directly by the tie-break value, so the order must match the enumeration. A value added
// there without a name here leaves a null pointer, which cannot become a std::string.
const char* const cTieBreakNames[DriverTieBreak_Count] = {
    "None",
    "Qualifying Position",
    "Best Points",
    "Countback",
    "Total Laps and Time (All Rounds)",
    "Total Laps and Time (Counting Rounds)",
    "Laps and Time (Best Round)",
    "Single Best Points",
    "Name",
    "FTD",
};

std::string FinalWord() {
    return GetRegionString(eRegionString_Final);
}

bool AnyFinalDiffers(const ClassTiming& timing) {
    const RaceDuration& heat = timing.GetHeatLength();
    return timing.GetFinalALength().Differs(heat) || timing.GetFinalBLength().Differs(heat) ||
           timing.GetFinalCLength().Differs(heat) || timing.GetFinalDLength().Differs(heat);
}

}  // namespace

std::string Meeting::GetClassGroupName(uint8_t group) const {
    if (group == cNone)
        return "???????????????";
    if (group >= cMaxNoOfClassGroups)
        throw InvalidValueException("class group", group + 1);
    // A group without several classes goes by the archive class of the same number, so group 2
    // takes the name of class 2.
    if (classGroups[group].GetClassCount() > 1)
        return classGroups[group].GetDisplayName();
    return gArchive.GetClassName(group);
}

// "<group> - <letter> <final word>".
std::string Meeting::FinalTitle(const Race& race) const {
    return GetClassGroupName(race.GetClassGroup()) + " - " + race.GetFinalLetter() + " " + FinalWord();
}

std::string Meeting::GetTitle() const {
    std::string title = description;
    // The separator stands only between two non-empty parts: "Club" and "May" give "Club:  May",
    // while either one alone is shown bare.
    if (description[0] && date[0])
        title += ":  ";
    return title + date;
}

std::string Meeting::GetCurrentRaceTitle() {
    const Race& race = GetRace(currentRace);
    if (phase == MeetingPhase_Finals)
        return FinalTitle(race);
    return GetClassGroupName(race.GetClassGroup());
}

std::string Meeting::GetRaceListTitle(uint8_t race, uint8_t listPhase) {
    const Race& record = GetRace(race);
    std::string title = "Race " + std::to_string(race + 1) + " - " + GetClassGroupName(record.GetClassGroup());
    // The caller's listPhase decides the wording, not the meeting's current phase, so either phase
    // can be listed.
    if (listPhase == MeetingPhase_Qualifying)
        return title;
    title += std::string(" ") + record.GetFinalLetter() + " " + FinalWord();
    uint8_t timingClass = TimesFromOfRace(race);
    // One final of A to D that differs from the heat length is enough, so a final as long as the
    // heats then shows its length too. A timing class out of range leaves the length out.
    if (timingClass < cMaxNoOfClasses && AnyFinalDiffers(classTimings[timingClass])) {
        const RaceDuration& length = FinalLength(classTimings[timingClass], record.GetFinalLetter());
        title += " (" + length.GetText() + ")";
    }
    return title;
}

void Meeting::GetRaceTitle(uint8_t race, uint8_t meetingRound, std::string& title, std::string& subtitle) {
    const Race& record = GetRace(race);
    if (meetingRound >= cMaxNoOfMeetingRounds)
        throw InvalidValueException("round", meetingRound + 1);
    if (meetingRound < qualifyingRounds) {
        title = "Heat " + std::to_string(race + 1) + " - Round " + std::to_string(meetingRound + 1);
        subtitle = GetClassGroupName(record.GetClassGroup());
        return;
    }
    title = FinalTitle(record);
    // Rounds run on from qualifying into the finals: with 4 qualifying rounds, round index 5 is
    // leg 5 - 4 + 1 = 2. A single final round gets no leg number.
    if (finalRounds > 1)
        title += " Leg " + std::to_string(meetingRound - qualifyingRounds + 1);
    subtitle.clear();
}

std::string Meeting::GetRaceClassText(uint8_t race) {
    if (race >= GetNoOfRaces())
        throw InvalidRaceException(GetNoOfRaces());
    const Race& record = GetRace(race);
    if (phase == MeetingPhase_Finals)
        return FinalTitle(record);
    return GetClassGroupName(record.GetClassGroup()) + "   - " + record.GetFinalLetter() + " -";
}

std::string Meeting::GetQualifyingResultsTitle(uint8_t round) const {
    return "Qualifying Results - Round " + std::to_string(round + 1);
}

std::string Meeting::GetOverallFinalsTitle() const {
    return "Overall " + FinalWord() + " Results";
}

std::string Meeting::GetQualifyingTypeText() const {
    switch (qualifyingType) {
    case QualifyingType_FastestTime:
        return std::string(GetRegionString(eRegionString_FastestTimeQualifying)) + " Qualifying";
    case QualifyingType_Points:
        return std::string(GetRegionString(eRegionString_PointsQualifying)) + " Qualifying. Best " +
               std::to_string(qualifyingRoundsToCount) + " Rounds To Count";
    case QualifyingType_FastestLap:
        return "Fastest Lap Qualifying";
    default:
        return "";
    }
}

void Meeting::GetFinalsCountingText(std::string& counting, std::string& tieBreaks) const {
    counting = "Best " + std::to_string(finalRoundsToCount) + " Rounds To Count";
    tieBreaks = "Tie Break: " + GetTieBreakName(finalTieBreak1);
    // The first tie-break is named even when it is None, the second only when one is set.
    if (finalTieBreak2 != DriverTieBreak_None)
        tieBreaks += ", then " + GetTieBreakName(finalTieBreak2);
}

std::string Meeting::GetTieBreakName(uint8_t tieBreak) {
    // A value past the table gives an empty text instead of a read beyond its end.
    if (!CheckAssertion(tieBreak < DriverTieBreak_Count, "tieBreak < DriverTieBreak_Count", __FILE__, __LINE__))
        return "";
    return cTieBreakNames[tieBreak];
}

bool Meeting::IsLapsTimeTieBreak(uint8_t tieBreak) {
    return tieBreak == DriverTieBreak_TotalAllRounds || tieBreak == DriverTieBreak_TotalCountingRounds ||
           tieBreak == DriverTieBreak_BestRound || tieBreak == DriverTieBreak_FTD;
}
