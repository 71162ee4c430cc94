/*
 * Turns a requested list order into a configured DriverSorter and runs it. MakeDriverSorter takes
 * the sort key, tie-breaks, round range and points rule from the order and the meeting's settings;
 * SortDrivers then narrows the drivers with a filter and sorts them into the caller's list, and
 * GetSortedDrivers and ListDrivers are simpler ways in. Rounds share one numbering in which the
 * finals' legs follow the qualifying rounds. The points functions and the finals comparison read
 * the rules type of the global meeting, so what they award and which way it ranks have to stay in
 * step.
 */
#include "model/seeding/DriverOrder.h"

#include <algorithm>

#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// Asks the overall orders for their whole range; the single-round orders give it no such meaning.
constexpr uint8_t cAllRounds = 255;
constexpr uint8_t cMaxRoundIndex = 14;

bool RulesAre(uint8_t rulesType) {
    return gMeeting.GetRulesType() == rulesType;
}

uint8_t LowWins(uint16_t a, uint16_t b) {
    return a < b ? 1 : a > b ? 0 : 2;
}

// A tie-break read from a file may lie beyond the table; the default then stands in for it.
uint8_t TieBreakInRange(uint8_t tieBreak, uint8_t fallback) {
    if (!CheckAssertion(tieBreak < DriverTieBreak_Count, "tieBreak < DriverTieBreak_Count", __FILE__, __LINE__))
        return fallback;
    return tieBreak;
}

// Rounds first..last, the counting rounds capped by the rounds in range.
void SetRounds(DriverSorter& sorter, uint8_t first, uint8_t last, uint8_t toCount) {
    sorter.SetStartRound(first);
    sorter.SetStopRound(last);
    // A toCount of 4 over rounds 0..2 becomes min(4, 3) = 3, so part way through a meeting no more
    // rounds count than the range holds. last must not lie before first.
    sorter.SetCountingRounds(std::min<int>(toCount, last - first + 1));
}

void SetSingleRound(DriverSorter& sorter, uint8_t round) {
    SetRounds(sorter, round, round, 1);
}

// Qualifying rounds 0..round (every one for cAllRounds) with the meeting's counting rounds.
void SetQualifyingRange(DriverSorter& sorter, const Meeting& meeting, uint8_t round) {
    uint8_t qualifying = meeting.GetQualifyingRounds();
    // Without this check cAllRounds would make the last round 0 - 1, which is 255 in a uint8_t.
    // GetSortedClassGroupDrivers recognises this message code and carries on with an empty list,
    // so the code thrown matters too.
    if (qualifying == 0)
        throw VantrelException(MessageCode_NoQualifyingRounds);
    SetRounds(sorter, 0, round == cAllRounds ? qualifying - 1 : round, meeting.GetQualifyingRoundsToCount());
}

// The qualifying type ranks, with the rules' tie-breaks and, for points, the whole list's places.
void SetOverallQualifying(DriverSorter& sorter, const Meeting& meeting, uint8_t round) {
    uint8_t qualifyingType = meeting.GetQualifyingType();
    // The qualifying type is handed over unconverted, so its values have to agree with those of
    // DriverSortType.
    sorter.SetSortType(qualifyingType);
    sorter.SetTieBreak1(meeting.GetQualifyingTieBreak1());
    sorter.SetTieBreak2(meeting.GetQualifyingTieBreak2());
    SetQualifyingRange(sorter, meeting, round);
    if (qualifyingType == QualifyingType_Points)
        sorter.SetPointsMode(PointsMode_WholeList, QualifyingPointsForPosition, ComparePointsLowWins);
}

// The finals' legs 0..round (every one for cAllRounds), ranked by final and then by the legs' points.
void SetFinalsOverall(DriverSorter& sorter, const Meeting& meeting, uint8_t round) {
    uint8_t qualifying = meeting.GetQualifyingRounds();
    uint8_t finals = meeting.GetFinalRounds();
    if (finals == 0)
        throw NoFinalRoundsException();
    sorter.SetSortType(DriverSortType_FinalThenPoints);
    sorter.SetTieBreak1(meeting.GetFinalTieBreak1());
    sorter.SetTieBreak2(meeting.GetFinalTieBreak2());
    // With 4 qualifying rounds and 3 legs, cAllRounds gives rounds 4..6, while round 1 gives 4..5.
    SetRounds(sorter, qualifying, qualifying + (round == cAllRounds ? finals - 1 : round),
              meeting.GetFinalRoundsToCount());
    sorter.SetPointsMode(PointsMode_PerRace, FinalPointsForPosition, CompareFinalPoints);
}

}  // namespace

uint16_t QualifyingPointsForPosition(uint16_t position) {
    // Positions count from 0, so the first three places earn 0, 2, 3 here and 1, 2, 3 under the
    // other rules.
    if ((RulesAre(RulesType_ROAR) || RulesAre(RulesType_BRCAOffRoad)) && position == 0)
        return 0;
    return position + 1;
}

uint16_t FinalPointsForPosition(uint16_t position) {
    // Position 0 earns 10 and position 9 earns 1; from position 10 on the subtraction would turn
    // negative and wrap in the unsigned result.
    if (RulesAre(RulesType_ROAR))
        return position < 10 ? 10 - position : 0;
    return position + 1;
}

uint8_t ComparePointsLowWins(uint16_t a, uint16_t b) {
    return LowWins(a, b);
}

uint8_t CompareFinalPoints(uint16_t a, uint16_t b) {
    // Swapping the arguments reverses the ranking but leaves a tie at 2. The branch must match the
    // one in FinalPointsForPosition, or the last driver would rank first.
    return RulesAre(RulesType_ROAR) ? LowWins(b, a) : LowWins(a, b);
}

uint8_t Meeting::GetQualifyingTieBreak1() const {
    // These tie-breaks work on round points, which SetOverallQualifying has awarded for points
    // qualifying alone.
    if (qualifyingType != QualifyingType_Points)
        return DriverTieBreak_None;
    if (rulesType == RulesType_BRCAOnRoad)
        return DriverTieBreak_BestPoints;
    if (rulesType == RulesType_BRCAOffRoad)
        return DriverTieBreak_SingleBestPoints;
    return DriverTieBreak_Countback;
}

uint8_t Meeting::GetQualifyingTieBreak2() const {
    if (qualifyingType != QualifyingType_Points)
        return DriverTieBreak_None;
    if (rulesType == RulesType_BRCAOnRoad || rulesType == RulesType_BRCAOffRoad)
        return DriverTieBreak_BestRound;
    if (rulesType == RulesType_BRCARallyX)
        return DriverTieBreak_FTD;
    return DriverTieBreak_TotalCountingRounds;
}

uint8_t Meeting::GetFinalTieBreak1() const {
    // With a single leg the stored choice is ignored and qualifying decides; the second tie-break
    // then has nothing to add.
    if (finalRounds <= 1)
        return DriverTieBreak_QualifyingPosition;
    return TieBreakInRange(finalTieBreak1, DriverTieBreak_QualifyingPosition);
}

uint8_t Meeting::GetFinalTieBreak2() const {
    if (finalRounds <= 1)
        return DriverTieBreak_None;
    return TieBreakInRange(finalTieBreak2, DriverTieBreak_None);
}

// The sorter comes back configured but neither filtered nor sorted; the caller does both, in that
// order. The round counts from 0 within its own phase, so the finals orders add the qualifying
// rounds to it.
DriverSorter Meeting::MakeDriverSorter(uint8_t order, uint8_t race, uint8_t round) {
    std::vector<Driver*> list;
    GetRaceDrivers(list, race);
    DriverSorter sorter(list);
    switch (order) {
    case DriverOrder_HeatResult:
        sorter.SetSortType(qualifyingType == QualifyingType_FastestLap ? DriverSortType_BestLap
                                                                        : DriverSortType_BestResult);
        SetSingleRound(sorter, round);
        break;
    case DriverOrder_FinalLegResult:
        sorter.SetSortType(DriverSortType_BestResult);
        // The second leg (round 1) after 4 qualifying rounds is round 5.
        SetSingleRound(sorter, qualifyingRounds + round);
        break;
    case DriverOrder_OverallQualifying:
        SetOverallQualifying(sorter, *this, round);
        break;
    case DriverOrder_QualifyingWithResults:
        SetOverallQualifying(sorter, *this, round);
        // Same ranking as the overall order, but Insert now drops drivers without a result in the
        // range.
        sorter.SetIncludeWithoutResults(false);
        break;
    case DriverOrder_StartOrder:
        sorter.SetSortType(DriverSortType_BestResult);
        sorter.SetTieBreak1(DriverTieBreak_Countback);
        sorter.SetTieBreak2(DriverTieBreak_QualifyingPosition);
        // The range ends at the round given, so a caller building the grid for the round at index
        // 2 passes 1 and gets rounds 0..1, as GetStartOrder does.
        SetQualifyingRange(sorter, *this, round);
        break;
    case DriverOrder_FinalsOverall:
    case DriverOrder_FinalsOverallPoints:
        SetFinalsOverall(sorter, *this, round);
        break;
    case DriverOrder_FinalLegPoints:
        // Checked before the qualifying rounds are added. It also refuses cAllRounds, since this
        // order ranks one leg; the message counts rounds from 1.
        if (round > cMaxRoundIndex)
            throw InvalidValueException("round number", round + 1);
        sorter.SetSortType(DriverSortType_FinalThenPoints);
        SetSingleRound(sorter, qualifyingRounds + round);
        // Points are awarded for this leg alone, because the single round set above is also the
        // range the award covers.
        sorter.SetPointsMode(PointsMode_PerRace, FinalPointsForPosition, CompareFinalPoints);
        break;
    case DriverOrder_CarNumber:
        sorter.SetSortType(DriverSortType_CarNumber);
        break;
    case DriverOrder_Name:
    case DriverOrder_NameList:
        sorter.SetSortType(DriverSortType_Name);
        break;
    case DriverOrder_Ability:
        sorter.SetSortType(DriverSortType_Ability);
        break;
    case DriverOrder_ArchiveClass:
        sorter.SetSortType(DriverSortType_ArchiveClass);
        sorter.SetTieBreak1(DriverTieBreak_Name);
        break;
    case DriverOrder_MemberNumber:
        sorter.SetSortType(DriverSortType_MemberNumber);
        break;
    case DriverOrder_Random:
        sorter.SetSortType(DriverSortType_Random);
        break;
    default:
        // No order: the sorter's defaults keep the list as it is.
        break;
    }
    return sorter;
}

void Meeting::SortDrivers(uint8_t order, std::vector<Driver*>& list, uint8_t race, uint8_t round,
                          const ClassSet& classes, uint8_t formula,
                          const std::array<uint8_t, DriverFilter::cMemberTypeCount>* memberTypes) {
    DriverSorter sorter = MakeDriverSorter(order, race, round);
    DriverFilter filter;
    filter.race = race;
    filter.formula = formula;
    filter.classes = classes;
    if (memberTypes)
        filter.memberTypes = *memberTypes;
    // Must come before Sort: whole-list points depend on a driver's place among the drivers still
    // held, so one class's places are counted without the other classes.
    sorter.Filter(filter);
    // The list should arrive empty, because drivers are inserted among whatever it already holds.
    sorter.Sort(list);
}

void Meeting::GetSortedDrivers(uint8_t order, std::vector<Driver*>& list, uint8_t race, uint8_t round,
                               uint8_t archiveClass, uint8_t formula,
                               const std::array<uint8_t, DriverFilter::cMemberTypeCount>* memberTypes) {
    ClassSet classes;
    if (archiveClass != cNone)
        classes.Set(archiveClass);
    SortDrivers(order, list, race, round, classes, formula, memberTypes);
}

void Meeting::ListDrivers(uint8_t order, std::vector<Driver*>& list, uint8_t race, uint8_t round,
                          uint8_t archiveClass, uint8_t formula) {
    GetSortedDrivers(order, list, race, round, archiveClass, formula, nullptr);
}
