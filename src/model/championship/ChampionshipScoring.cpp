// The championship's scoring of a meeting, its abilities and its tables for output.
#include <cstdio>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/DriverOrder.h"
#include "runtime/errors/Exceptions.h"

namespace {

// The meeting's round argument that takes every round of the phase.
constexpr uint8_t cAllRounds = 255;
constexpr uint8_t cAnyRace = 255;

// Deleted from the archive since his booking, a driver has no class left to score in.
std::vector<uint16_t> MembersPassedOver() {
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, Meeting::cNone);
    std::vector<uint16_t> passedOver;
    for (const Driver* driver : drivers)
        if (!gArchive.MemberExists(driver->GetMemberNumber()))
            passedOver.push_back(driver->GetMemberNumber());
    return passedOver;
}

}  // namespace

// Per-leg scoring needs both the mode and more than one final round, so a meeting with a single
// final round is scored as a whole in either mode. The answer follows the meeting now loaded.
bool Championship::ScoresPerLeg() const {
    return multiLegMode == ChampMultiLegMode_PerLeg && gMeeting.GetFinalRounds() > 1;
}

// The loaded checks, CheckRound and CheckScorable come before the first setter. The multi-leg mode
// must be set before the tables are calculated, because ScoresPerLeg reads it to choose how many
// rounds are filled.
std::vector<uint16_t> Championship::AddRoundPoints(uint8_t round, bool update, uint8_t mode) {
    if (!IsLoaded())
        throw VantrelException(MessageCode_NoChampionship);
    if (!gMeeting.IsLoaded())
        throw NoMeetingException();
    CheckRound(round);
    CheckScorable();
    SetUpdateAbilities(update);
    if (mode != ChampMultiLegMode_Keep)
        SetMultiLegMode(mode);
    // The class tables must be filled before UpdateAbilities, which works from them.
    CalcClassTables(round);
    CalcFormulaTables(round);
    if (GetUpdateAbilities())
        UpdateAbilities();
    // In per-leg scoring each leg has used up a round: starting at round 3 with 3 final rounds,
    // rounds 3 to 5 are filled and the next is 6. Otherwise the next is 4.
    nextRound = static_cast<uint8_t>(round + (ScoresPerLeg() ? gMeeting.GetFinalRounds() : 1));
    MarkModified();
    // Members no longer in the archive do not stop the scoring; their numbers go back to the
    // caller once everything else is done.
    return MembersPassedOver();
}

std::string Championship::PassedOverText(const std::vector<uint16_t>& members) {
    return Archive::PassedOverText("Points", members);
}

// A meeting that cannot be scored is refused before any option or table changes, so a refused
// re-scoring keeps the points the round had.
void Championship::CheckScorable() const {
    if (GetPointsForQualifying() && gMeeting.GetQualifyingRounds() == 0)
        throw VantrelException(MessageCode_NoQualifyingRounds);
    if (GetPointsForFinals() && gMeeting.GetFinalRounds() == 0)
        throw NoFinalRoundsException();
}

// Every class is gone through, even one without drivers in this meeting, so its round is cleared
// too. The formula filter is left open, so drivers of all formulas share the class table.
void Championship::CalcClassTables(uint8_t round) {
    for (uint8_t c = 0; c < cMaxNoOfClasses; ++c)
        CalcTablePoints(classTables[c], c, DriverFilter::cAny, round);
}

void Championship::CalcFormulaTables(uint8_t round) {
    for (uint8_t c = 0; c < cMaxNoOfClasses; ++c)
        for (uint8_t f = 0; f < cMaxNoOfFormulas; ++f)
            CalcTablePoints(formulaTables[c][f], c, f, round);
}

// The legs of a meeting of two legs or more score one round each; the legs before one beyond the
// number of rounds keep their points.
void Championship::CalcTablePoints(ChampTable& table, uint8_t classIndex, uint8_t formula, uint8_t round) {
    if (!ScoresPerLeg()) {
        AwardRound(table, classIndex, formula, round, DriverOrder_FinalsOverallPoints, cAllRounds);
        return;
    }
    // With round 4 and three final rounds, legs 0, 1 and 2 go to rounds 4, 5 and 6. Each target
    // round is checked just before it is filled.
    for (uint8_t leg = 0; leg < gMeeting.GetFinalRounds(); ++leg) {
        uint8_t legRound = static_cast<uint8_t>(round + leg);
        CheckRound(legRound);
        AwardRound(table, classIndex, formula, legRound, DriverOrder_FinalLegPoints, leg);
    }
}

void Championship::AwardRound(ChampTable& table, uint8_t classIndex, uint8_t formula, uint8_t round,
                              uint8_t finalsOrder, uint8_t finalsRound) {
    // Clearing comes first because qualifying and finals may both award into this round, and a
    // second scoring must replace the earlier points instead of adding to them. With per-leg
    // scoring this method runs once for each leg, so each leg's round also receives the qualifying
    // points.
    table.ClearRound(round);
    if (GetPointsForQualifying())
        Award(table, DriverOrder_QualifyingWithResults, cAllRounds, classIndex, formula, round, GetExtraPointForTQ());
    if (GetPointsForFinals())
        Award(table, finalsOrder, finalsRound, classIndex, formula, round, GetExtraPointForAFinalWin());
}

// The table receives just the sorted drivers, the round and the bonus flag, so class, formula and
// member type have to be filtered in this query. The caller chooses the bonus that belongs to the
// phase.
void Championship::Award(ChampTable& table, uint8_t order, uint8_t meetingRound, uint8_t classIndex, uint8_t formula,
                         uint8_t round, bool bonus) {
    std::vector<Driver*> drivers;
    gMeeting.GetSortedDrivers(order, drivers, cAnyRace, meetingRound, classIndex, formula, &memberTypes);
    table.AwardPoints(drivers, round, bonus);
}

// Abilities come from the class tables alone; formula tables take no part. The table is also told
// whether both phases score.
void Championship::UpdateAbilities() {
    bool both = GetPointsForQualifying() && GetPointsForFinals();
    for (uint8_t c = 0; c < cMaxNoOfClasses; ++c)
        if (classTables[c].IsInUse())
            classTables[c].UpdateAbilities(roundsToCount, both, GetExtraPointForTQ(), GetExtraPointForAFinalWin(), c);
}

void Championship::UpdateAbilitiesWhenOn() {
    if (GetUpdateAbilities())
        UpdateAbilities();
}

void Championship::AddClassTablesForOutput(std::vector<PrintableChampTable>& list) {
    for (uint8_t c = 0; c < cMaxNoOfClasses; ++c) {
        // Empty tables get no entry, so a position in the list is not a class number.
        if (classTables[c].GetMemberCount() == 0)
            continue;
        PrintableChampTable& entry = list.emplace_back();
        snprintf(entry.heading, sizeof entry.heading, "%s", gArchive.GetClassName(c));
        // The entry points at the championship's own table and copies nothing, so the list must
        // not outlive the championship. The heading is a copy, cut to fit its buffer.
        entry.table = &classTables[c];
    }
}

void Championship::AddFormulaTablesForOutput(std::vector<PrintableChampTable>& list) {
    for (uint8_t c = 0; c < cMaxNoOfClasses; ++c) {
        for (uint8_t f = 0; f < cMaxNoOfFormulas; ++f) {
            if (formulaTables[c][f].GetMemberCount() == 0)
                continue;
            PrintableChampTable& entry = list.emplace_back();
            // Formulas count from 0 inside and from 1 in print: index 0 appears as F1.
            snprintf(entry.heading, sizeof entry.heading, "%s - F%i", gArchive.GetClassName(c), f + 1);
            entry.table = &formulaTables[c][f];
            // This is the same mark on each formula table, not the number of the formula.
            entry.formula = 1;
        }
    }
}

// Without a loaded championship the output is not called at all; with one it is called even when
// the list is empty. Class tables come before formula tables, and the list lives only for the
// duration of this call.
void Championship::OutputTables(const TablesOutput& output, bool classes, bool formulas, uint8_t columnMode) {
    if (!IsLoaded())
        return;
    std::vector<PrintableChampTable> list;
    if (classes)
        AddClassTablesForOutput(list);
    if (formulas)
        AddFormulaTablesForOutput(list);
    output(list, roundsToCount, noOfRounds, columnMode, tieBreak);
}
