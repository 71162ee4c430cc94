/*
 * Decides which race is next, remembers what has run, and works out what falls due when a race
 * ends or the operator changes something. The current race and round, the phase, the race table
 * and the record of races run are the shared state, and the search for a next race rests on
 * IsRaceToRun. Rounds are counted from zero within the phase, while results and marks are kept by
 * meeting round, so MeetingRoundOf stands between the two. A change is bracketed by NoteNextRace
 * before it and AfterChange after it. StartRace and EndRace pair the locks on class timings and
 * archive.
 */
#include <algorithm>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// Indexes count from zero, but the error names the class counted from one.
void CheckClass(uint8_t classIndex) {
    if (classIndex >= Meeting::cMaxNoOfClasses)
        throw InvalidValueException("class", classIndex + 1);
}

void CheckRaceIndex(uint8_t race) {
    if (race >= Meeting::cMaxNoOfRaces)
        throw InvalidValueException("race", race + 1);
}

}  // namespace

// ---- classes, groups and races

ClassTiming& Meeting::GetClassTiming(uint8_t classIndex) {
    CheckClass(classIndex);
    return classTimings[classIndex];
}

ClassGroup& Meeting::GetClassGroup(uint8_t group) {
    if (group >= cMaxNoOfClassGroups)
        throw InvalidValueException("class group", group + 1);
    return classGroups[group];
}

// Each class is expected to be in some group; if several hold it, the one with the lowest index is
// given.
uint8_t Meeting::GetClassGroupOfClass(uint8_t classIndex) const {
    CheckClass(classIndex);
    for (uint8_t group = 0; group < cMaxNoOfClassGroups; ++group)
        if (classGroups[group].HasClass(classIndex))
            return group;
    CheckAssertion(false, "false", __FILE__, __LINE__);
    // Ends the method with an error should the assertion return.
    throw InvalidValueException("class", classIndex + 1);
}

// Groups of equal running order stay in index order thanks to the stable sort: orders 2, 1, 2 give
// groups 1, 0, 2.
void Meeting::GetClassRunningOrder(std::vector<uint8_t>& groups) const {
    groups.clear();
    for (uint8_t group = 0; group < cMaxNoOfClassGroups; ++group)
        groups.push_back(group);
    std::stable_sort(groups.begin(), groups.end(), [&](uint8_t a, uint8_t b) {
        return classGroups[a].GetRunningOrder() < classGroups[b].GetRunningOrder();
    });
}

Race& Meeting::GetRace(uint8_t race) {
    CheckRaceIndex(race);
    return raceTable.GetRaceRecord(race);
}

uint8_t Meeting::GetRaceClassGroup(uint8_t race) {
    return GetRace(race).GetClassGroup();
}

// Appends to the list without clearing it. cNone asks for all drivers, those without a place
// included; another number past the last race adds nobody.
void Meeting::GetRaceDrivers(std::vector<Driver*>& list, uint8_t race) const {
    if (race == cNone) {
        for (const auto& driver : drivers)
            list.push_back(driver.get());
    } else if (race < cMaxNoOfRaces) {
        raceTable.GetRaceRecord(race).GetDrivers(list);
    }
}

// Goes through the race table, so a driver without a place is not found, and the list comes out in
// race order.
void Meeting::GetCrystalDrivers(std::vector<Driver*>& list, uint8_t crystal) const {
    for (uint8_t race = 0; race < cMaxNoOfRaces; ++race) {
        std::vector<Driver*> inRace;
        raceTable.GetRaceRecord(race).GetDrivers(inRace);
        std::copy_if(inRace.begin(), inRace.end(), std::back_inserter(list),
                     [&](const Driver* driver) { return driver->GetCrystal() == crystal; });
    }
}

// Each driver holds his own copy of his place, so drivers and table must be cleared together or
// they would disagree.
void Meeting::ClearRaces() {
    for (const auto& driver : drivers) {
        driver->SetRace(cNone);
        driver->SetCarNo(cNone);
    }
    raceTable.Clear();
    racesRun.ClearRaces();
    // The bits stand for race numbers, which will belong to other line-ups once the table is
    // filled again.
    overallFinalsMade.fill(0);
}

// Gives the class whose timings the race runs to, which the group chooses, or cNone when the race
// has no valid group.
uint8_t Meeting::TimesFromOfRace(uint8_t race) {
    uint8_t group = GetRace(race).GetClassGroup();
    return group < cMaxNoOfClassGroups ? classGroups[group].GetTimesFrom() : cNone;
}

// Throws for a race without a valid timing class, so callers that must cope with one ask
// TimesFromOfRace instead.
ClassTiming& Meeting::TimingOfRace(uint8_t race) {
    uint8_t classIndex = TimesFromOfRace(race);
    CheckClass(classIndex);
    return classTimings[classIndex];
}

// ---- rounds

uint8_t Meeting::GetRoundsInPhase() const {
    return phase == MeetingPhase_Finals ? finalRounds : qualifyingRounds;
}

// Once the phase's rounds are used up the current round equals their number, and this check then
// refuses it.
void Meeting::CheckCurrentRaceAndRound() const {
    if (currentRound >= GetRoundsInPhase())
        throw InvalidRoundException(GetRoundsInPhase());
    if (currentRace >= GetNoOfRaces())
        throw InvalidRaceException(GetNoOfRaces());
}

void Meeting::CheckRaceAndRound(uint8_t race, uint8_t round) const {
    if (race >= GetNoOfRaces())
        throw InvalidRaceException(GetNoOfRaces());
    if (round >= GetRoundsInPhase())
        throw InvalidRoundException(GetRoundsInPhase());
}

// Both values are checked before either is stored, so a refused call changes nothing.
void Meeting::SetCurrentRaceAndRound(uint8_t race, uint8_t round) {
    CheckRaceAndRound(race, round);
    if (race != currentRace) {
        currentRace = race;
        SetModified();
    }
    if (round != currentRound) {
        currentRound = round;
        SetModified();
    }
}

void Meeting::SetCurrentRace(uint8_t race) {
    if (race >= GetNoOfRaces())
        throw InvalidRaceException(GetNoOfRaces());
    if (race == currentRace)
        return;
    currentRace = race;
    SetModified();
}

// Skips rounds with nothing left to run. With 4 rounds, leaving round index 2 when all of index 3
// has run ends at 4, past the last round, with race 0 current.
void Meeting::NextRound() {
    // Throws when the table has no races, before the round has been touched.
    SetCurrentRace(0);
    ++currentRound;
    while (currentRound < GetRoundsInPhase() && GetFirstRaceToRun(0) == cNone)
        ++currentRound;
    if (const uint8_t first = GetFirstRaceToRun(0); first != cNone)
        SetCurrentRace(first);
    // SetCurrentRace marks the meeting only when the race differs, so the new round needs a mark
    // of its own.
    SetModified();
}

// Called again in the finals, it goes back to the first race of the first leg.
void Meeting::StartFinals() {
    if (phase == MeetingPhase_Qualifying)
        phase = MeetingPhase_Finals;
    currentRound = 0;
    currentRace = 0;
    SetModified();
}

uint8_t Meeting::GetCurrentMeetingRound() const {
    return MeetingRoundOf(currentRound);
}

// After 4 qualifying rounds, the second leg (index 1) is meeting round 5.
uint8_t Meeting::MeetingRoundOf(uint8_t round) const {
    return phase == MeetingPhase_Finals ? qualifyingRounds + round : round;
}

// The same meeting round number indexes both the drivers' results and the record of races run, so
// the limits must match.
static_assert(Meeting::cMaxNoOfMeetingRounds == RacesRun::cMaxNoOfMeetingRounds);

// A driver who made no lap has an empty result, so the mark is asked as well.
bool Meeting::HasDriverRacedInRound(const Driver& driver, uint8_t meetingRound) const {
    return !driver.GetRoundResult(meetingRound).IsEmpty() ||
           racesRun.HasRaced(driver.GetMemberNumber(), meetingRound);
}

bool Meeting::HasRaceRunInRound(uint8_t race) const {
    return HasRaceRunInRound(race, currentRound);
}

// A race without a mark still counts as run when all its drivers have raced in the round, perhaps
// in other races. One driver yet to race keeps it to run.
bool Meeting::HasRaceRunInRound(uint8_t race, uint8_t round) const {
    if (round >= GetRoundsInPhase())
        return false;
    const uint8_t meetingRound = MeetingRoundOf(round);
    if (racesRun.Has(meetingRound, race))
        return true;
    std::vector<Driver*> inRace;
    GetRaceDrivers(inRace, race);
    // all_of is true for an empty list, so a race without drivers has to be ruled out first.
    return !inRace.empty() && std::all_of(inRace.begin(), inRace.end(), [&](const Driver* driver) {
        return HasDriverRacedInRound(*driver, meetingRound);
    });
}

// The race number is tested first, so the table is asked only about races it has.
bool Meeting::IsRaceToRun(uint8_t race) const {
    return race < GetNoOfRaces() && currentRound < GetRoundsInPhase() &&
           raceTable.GetRaceRecord(race).GetCarCount() != 0 && !HasRaceRunInRound(race);
}

bool Meeting::HasAnyRaceRunInRound() const {
    for (uint8_t race = 0; race < GetNoOfRaces(); ++race)
        if (HasRaceRunInRound(race))
            return true;
    return false;
}

uint8_t Meeting::GetFirstRaceToRun(uint8_t from) const {
    for (uint8_t race = from; race < GetNoOfRaces(); ++race)
        if (IsRaceToRun(race))
            return race;
    return cNone;
}

// Looks behind the current race first, then from the start up to it. At race 3 with 1 and 4 to run
// it gives 4, and 1 once 4 has run. The current race is not given, even if it has yet to run.
uint8_t Meeting::GetNextRaceToRun() const {
    if (const uint8_t after = GetFirstRaceToRun(currentRace + 1); after != cNone)
        return after;
    const uint8_t before = GetFirstRaceToRun(0);
    return before < currentRace ? before : cNone;
}

void Meeting::MoveToNextRaceToRun() {
    const uint8_t race = GetNextRaceToRun();
    if (race == cNone)
        NextRound();
    else
        SetCurrentRace(race);
}

// Has to be called before the current race or round moves on, as it marks whatever is current.
void Meeting::SetCurrentRaceRun() {
    MarkRaceRun(GetCurrentMeetingRound(), currentRace);
}

// The drivers are marked as well as the race, so that one moved to another race afterwards still
// counts as having raced. They are those seated at the time of the call.
void Meeting::MarkRaceRun(uint8_t meetingRound, uint8_t race) {
    racesRun.Add(meetingRound, race);
    std::vector<Driver*> inRace;
    GetRaceDrivers(inRace, race);
    for (const Driver* driver : inRace)
        racesRun.AddRaced(driver->GetMemberNumber(), meetingRound);
}

// A race before the current one holding any result of the round ran: a car that made no lap leaves
// a result as empty as one never raced, and running the race again would put the others' in doubt.
void Meeting::RecallRacesRun() {
    // With the rounds used up there is no round under way whose races need recalling.
    if (currentRound >= GetRoundsInPhase())
        return;
    const uint8_t round = GetCurrentMeetingRound();
    for (uint8_t race = 0; race < currentRace && race < cMaxNoOfRaces; ++race) {
        std::vector<Driver*> inRace;
        GetRaceDrivers(inRace, race);
        if (std::any_of(inRace.begin(), inRace.end(),
                        [round](const Driver* driver) { return !driver->GetRoundResult(round).IsEmpty(); }))
            MarkRaceRun(round, race);
    }
}

// A phase without rounds ends nothing: with no qualifying rounds the Sort sorts the finals.
Meeting::EndReached Meeting::GetEndReached() const {
    // The sum is 0 in qualifying without rounds, which gives None, but in the finals it includes
    // the qualifying rounds: 4 of them and 2 legs give 6.
    if (!IsPhaseOver() || MeetingRoundOf(GetRoundsInPhase()) == 0)
        return EndReached::None;
    return phase == MeetingPhase_Qualifying && finalRounds > 0 ? EndReached::FinalsToSort : EndReached::MeetingOver;
}

// Bit n stands for race n: cars in races 0 and 2 give 5. The races have to fit the 32 bits.
uint32_t Meeting::GetRacesWithCars() const {
    uint32_t races = 0;
    for (uint8_t race = 0; race < GetNoOfRaces(); ++race)
        if (raceTable.GetRaceRecord(race).GetCarCount() != 0)
            races |= 1u << race;
    return races;
}

// Needs at least two legs, as one leg has nothing to add up. Once the phase is over each final
// with cars counts, whether or not its last leg is marked as run.
uint32_t Meeting::GetFinalsThroughLastLeg() const {
    uint32_t finals = 0;
    if (phase != MeetingPhase_Finals || finalRounds < 2)
        return finals;
    for (uint8_t race = 0; race < GetNoOfRaces(); ++race)
        if (raceTable.GetRaceRecord(race).GetCarCount() != 0 &&
            (IsPhaseOver() || HasRaceRunInRound(race, finalRounds - 1)))
            finals |= 1u << race;
    return finals;
}

// Gives each final once and notes it as made, so asking changes the state. With finals 0 and 1
// through and only 0 made, it gives 2 (bit 1), and 0 if asked again. A final named in runAnew is
// due again, provided it is through its last leg.
uint32_t Meeting::TakeOverallFinalsDue(uint8_t runAnew) {
    // An emptied final is a new one for the drivers placed there later, whichever leg is then the last.
    const uint32_t seated = GetRacesWithCars();
    for (uint32_t& madeForLegs : overallFinalsMade)
        madeForLegs &= seated;
    const uint32_t run = GetFinalsThroughLastLeg();
    const uint32_t anew = runAnew < cMaxNoOfRaces ? run & (1u << runAnew) : 0;
    // Kept apart for each number of legs: going from 3 legs to 2 looks at another entry, so the
    // results are due for the new total.
    uint32_t& made = overallFinalsMade[finalRounds];
    const uint32_t due = (run & ~made) | anew;
    // Replaces the old bits rather than adding to them, so a final no longer through its last leg
    // falls due when it gets there again.
    made = run;
    return due;
}

// Has to be called before the change, for AfterChange to compare with. The line-up is noted slot
// by slot, so a driver changing slots shows as a change too; with the phase over it stays empty.
Meeting::NextRaceState Meeting::NoteNextRace() const {
    NextRaceState noted{!IsRaceRunning() && (IsPhaseOver() || IsRaceToRun(currentRace)), currentRound,
                        GetEndReached(), {}};
    if (!IsPhaseOver() && currentRace < cMaxNoOfRaces)
        for (uint8_t slot = 0; slot < Race::cMaxNoOfCars; ++slot)
            noted.lineUp.push_back(raceTable.GetMember(currentRace, slot));
    return noted;
}

bool Meeting::IsCurrentRaceEmpty() const {
    return currentRace >= GetNoOfRaces() || raceTable.GetRaceRecord(currentRace).GetCarCount() == 0;
}

// Marks left on an emptied race would make it count as run for the drivers placed there later.
void Meeting::ForgetIfEmptied(uint8_t race) {
    if (race < cMaxNoOfRaces && raceTable.GetRaceRecord(race).GetCarCount() == 0)
        racesRun.Forget(race);
}

// The next race, chosen to run, that the change left empty or with only drivers who have raced gives
// way as at a heat's end; one the race select chose stays chosen while it has drivers to run it again.
// A table left with no race at all has no round to move on: it begins again at its first race. Rounds
// raised past the round now next bring back a race to run; cut to it, they leave none. While a race
// runs the next race is the running one; the final rounds cut to its leg still make finals' results due.
void Meeting::AfterChange(const NextRaceState& before) {
    // Moving on comes first because it can change the round, which TellIfEnded then compares with
    // the one noted.
    if (!IsRaceRunning())
        GiveWayIfNothingToRun(before);
    TellIfEnded(before);
}

void Meeting::GiveWayIfNothingToRun(const NextRaceState& before) {
    const bool givesWay = !IsPhaseOver() && !IsRaceToRun(currentRace) && (before.givesWay || IsCurrentRaceEmpty());
    if (givesWay) {
        // With no races SetCurrentRace would throw even for 0, so the field is stored directly.
        if (GetNoOfRaces() == 0)
            StoreDetail(currentRace, 0);
        else
            MoveToNextRaceToRun();
    }
    // Noted afresh after any move, so the listeners also hear of a changed line-up when the race
    // stays the same.
    if (givesWay || NoteNextRace().lineUp != before.lineUp)
        NotifyListeners();
}

// Returns before TakeOverallFinalsDue when nobody listens, so those finals stay due instead of
// being noted as made.
void Meeting::TellIfEnded(const NextRaceState& before) {
    if (!pfReached)
        return;
    Reached reached;
    if (currentRound != before.round)
        reached.round = before.round;
    // Relies on the order of EndReached's values: only a step further on is told, and rounds added
    // to a finished phase tell of no end.
    reached.phaseEnded = GetEndReached() > before.end;
    reached.overallFinals = TakeOverallFinalsDue();
    if (reached.round || reached.phaseEnded || reached.overallFinals != 0)
        pfReached(reached);
}

// ---- the race timer

uint16_t Meeting::GetCurrentRaceGap() {
    // Read even when the inter-round gap replaces it, so a race without a timing class throws
    // either way. That gap is set in minutes and turned into seconds: 5 gives 300. A phase's first
    // round does not get it.
    uint16_t gap = TimingOfRace(currentRace).GetRaceGap();
    // The gap goes before a round's first race, whichever race the round begins with.
    if (interRoundGap != 0 && currentRound != 0 && !HasAnyRaceRunInRound())
        gap = static_cast<uint16_t>(interRoundGap * 60);
    return gap;
}

// An empty race is refused first, with an error of its own, before its times are looked at.
void Meeting::CheckRaceTimes(uint8_t race) {
    if (race < cMaxNoOfRaces && raceTable.GetRaceRecord(race).GetCarCount() == 0)
        throw EmptyRaceException(race);
    uint8_t classIndex = TimesFromOfRace(race);
    if (classIndex >= cMaxNoOfClasses || !classTimings[classIndex].IsComplete())
        throw VantrelException(MessageCode_RaceTimesNotSet);
}

// Letters other than A, B and C take the D length.
const RaceDuration& Meeting::FinalLength(const ClassTiming& timing, char letter) {
    switch (letter) {
    case 'A':
        return timing.GetFinalALength();
    case 'B':
        return timing.GetFinalBLength();
    case 'C':
        return timing.GetFinalCLength();
    default:
        return timing.GetFinalDLength();
    }
}

RaceDuration Meeting::GetRaceLength(uint8_t race) {
    const ClassTiming& timing = TimingOfRace(race);
    if (phase != MeetingPhase_Finals)
        return timing.GetHeatLength();
    return FinalLength(timing, GetRace(race).GetFinalLetter());
}

uint8_t Meeting::GetCurrentMinLap() {
    return TimingOfRace(currentRace).GetMinLap();
}

uint8_t Meeting::GetCurrentLastLap() {
    return TimingOfRace(currentRace).GetLastLap();
}

// Finals start from the grid whatever the class timing says, so its heat start type counts only
// outside them.
uint8_t Meeting::GetCurrentStartType() {
    if (phase == MeetingPhase_Finals)
        return HeatStartType_Grid;
    return TimingOfRace(currentRace).GetHeatStartType();
}

uint8_t Meeting::GetCurrentResultType() const {
    bool fastestLap = phase != MeetingPhase_Finals && qualifyingType == QualifyingType_FastestLap;
    return fastestLap ? BasicResult::cModeFastestLap : BasicResult::cModeLapsAndTime;
}

uint8_t Meeting::GetCurrentRaceCarCount() {
    return GetRace(currentRace).GetCarCount();
}

// Wraps round to the last race: with 5 races, 0 gives 4, 3 gives 2, and a current race past the
// end also gives 4.
uint8_t Meeting::GetPreviousRace() const {
    uint8_t count = GetNoOfRaces();
    if (count == 0)
        throw VantrelException(MessageCode_NoRaces);
    return currentRace == 0 || currentRace > count ? count - 1 : currentRace - 1;
}

void Meeting::StartRace() {
    // A race still running is ended first, or its class timing would stay locked once the new
    // class is noted over it.
    if (IsRaceRunning())
        EndRace();
    // The range is tested because TimesFromOfRace throws for a race the table cannot have.
    uint8_t timingClass = currentRace < cMaxNoOfRaces ? TimesFromOfRace(currentRace) : cNone;
    runningRace = currentRace;
    if (timingClass < cMaxNoOfClasses) {
        classTimings[timingClass].Lock();
        // The class is remembered so that EndRace unlocks this one, even if the race's group has
        // come to take its times from another.
        lockedTimingClass = timingClass;
    }
    raceTable.SetCurrentRace(currentRace);
    gArchive.Lock();
}

// Does nothing when no race runs, so a second call does not release the locks twice.
void Meeting::EndRace() {
    if (!IsRaceRunning())
        return;
    if (lockedTimingClass < cMaxNoOfClasses)
        classTimings[lockedTimingClass].Unlock();
    lockedTimingClass = cNone;
    raceTable.ClearCurrentRace();
    gArchive.Unlock();
    runningRace = cNone;
}
