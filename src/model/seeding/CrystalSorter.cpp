/*
 * Gives drivers crystals that do not clash with those of others in their race or, when asked, in
 * the races next to it. SortAllRaces hands each driver to SelectBestCrystal, which makes up to
 * four attempts through TryCrystal, the loosest rules last. An attempt keeps an acceptable
 * crystal, else takes a free one, else moves the clashing drivers, with SuggestCrystal and
 * MoveDriversAway calling each other through SuggestByMoving. Trials are made in the drivers'
 * suggested crystals, undone on failure and accepted once the whole chain succeeds. The driver
 * lists, scratch lists and depth are shared by these calls.
 */
#include "model/seeding/CrystalSorter.h"

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/RaceTable.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

namespace {

// Not owned, so it must stay valid while a sort runs; null means no progress is shown.
CrystalSortProgress* gProgress = nullptr;

// The indentation of the trace lines, shared by every sorter so that nested steps line up.
int32_t gIndentation = 0;

constexpr int cIndentStep = 3;

// Closes the progress window however the allocation ends.
class ProgressScope {
public:
    ProgressScope() {
        if (gProgress)
            gProgress->Start("Sorting Crystals", false);
    }
    ~ProgressScope() {
        if (gProgress)
            gProgress->Finish();
    }
    // A copy would call Finish a second time.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Set(int percent) {
        if (gProgress)
            gProgress->SetProgress(percent);
    }
};

// One attempt of SelectBestCrystal: the rules the crystal must keep.
struct Attempt {
    // When false, FindFreeCrystals may fall back on crystals too close to others in the same race.
    bool keepAdjacent;
    // When false, crystals already used in the next or previous race may be taken.
    bool keepNeighbour;
};

}  // namespace

void SetCrystalSortProgress(CrystalSortProgress* progress) { gProgress = progress; }

CrystalSorter::CrystalSorter(RaceTable& table) : raceTable(table) {
    const CrystalTable& crystals = gCrystalDatabase.GetCurrentTable();
    lastCrystal = crystals.GetEntryCount() - 1;
    // The counter is wider than uint8_t so that 255 is covered and the loop still ends. Every
    // uint8_t value gets its facts, so a lookup needs no range check first. They are copied here:
    // a later change of the current table does not reach this sorter.
    for (unsigned crystal = 0; crystal <= UINT8_MAX; ++crystal)
        crystalFacts[crystal] = {crystals.GetBand(uint8_t(crystal)), crystals.GetBandSpacing(uint8_t(crystal)),
                                 crystals.GetBandCheck(uint8_t(crystal))};
}

const std::vector<Driver*>& CrystalSorter::DriversOfRace(uint8_t race) {
    static const std::vector<Driver*> none;
    // The shared empty list is static because a reference to it is returned.
    if (race >= RaceTable::cMaxNoOfRaces)
        return none;
    // Each race's list is read on first use and kept, since the clash checks ask for it again for
    // every crystal tried.
    if (!raceRead[race]) {
        raceTable.GetRaceRecord(race).GetDrivers(raceDrivers[race]);
        raceRead[race] = true;
    }
    return raceDrivers[race];
}

// A suggestion hides the driver's own crystal, so setting the suggestion is enough to try a
// crystal out in every clash check.
uint8_t CrystalSorter::GetEffectiveCrystal(const Driver& driver) {
    return driver.GetSuggestedCrystal() != cNoCrystal ? driver.GetSuggestedCrystal() : driver.GetCrystal();
}

MemberCrystals CrystalSorter::GetUsableCrystals(const Driver& driver) {
    MemberCrystals usable;
    // An unknown member has no usable crystals, so its driver can keep an acceptable crystal but
    // not be given another.
    if (!gArchive.MemberExists(driver.GetMemberNumber()))
        return usable;
    for (uint8_t crystal : gArchive.GetMember(driver.GetMemberNumber()).GetCrystals())
        if (!gSettings.IsCrystalBlocked(crystal))
            usable.Add(crystal);
    return usable;
}

// Appends to clashes and returns whether the list holds anything, so the caller must pass it
// empty. Each driver of the same race is listed at most once, with the same crystal taking
// precedence over too close.
bool CrystalSorter::CheckClashes(Driver& driver, bool adjacentCheck, bool neighbourCheck,
                                 std::vector<DriverCrystalClash>& clashes) {
    uint8_t crystal = GetEffectiveCrystal(driver);
    uint8_t race = driver.GetRace();
    for (Driver* other : DriversOfRace(race)) {
        if (other == &driver)
            continue;
        uint8_t theirs = GetEffectiveCrystal(*other);
        // Distance 0 asks for the same crystal; the check below uses one less than the other
        // driver's spacing, so a spacing of 3 passes 2.
        if (CrystalsTooClose(theirs, crystal, 0))
            clashes.push_back({other, CrystalClash_SameCrystal});
        else if (adjacentCheck && CrystalsTooClose(theirs, crystal, crystalFacts[theirs].spacing - 1))
            clashes.push_back({other, CrystalClash_TooClose});
    }
    if (neighbourCheck && race < RaceTable::cMaxNoOfRaces) {
        uint8_t next = raceTable.NextRace(race);
        uint8_t previous = raceTable.PrevRace(race);
        // A neighbour equal to the race itself is skipped, and when next and previous are the same
        // race it is searched once, so no clash is listed twice.
        if (next != race)
            AddNeighbourClashes(next, driver, crystal, clashes);
        if (previous != race && previous != next)
            AddNeighbourClashes(previous, driver, crystal, clashes);
    }
    return !clashes.empty();
}

// The same crystal in a checked band: a 2.4 GHz radio repeated in the next race interferes with
// nobody, any more than it does within its own race.
void CrystalSorter::AddNeighbourClashes(uint8_t race, const Driver& driver, uint8_t crystal,
                                        std::vector<DriverCrystalClash>& clashes) {
    for (Driver* other : DriversOfRace(race))
        if (other != &driver && CrystalsTooClose(GetEffectiveCrystal(*other), crystal, 0))
            clashes.push_back({other, CrystalClash_NeighbourRace});
}

bool CrystalSorter::HasClash(Driver& driver, bool adjacent, bool neighbour) {
    // The scratch list saves an allocation per check; clearing it first keeps an earlier result
    // from counting as a clash.
    probe.clear();
    return CheckClashes(driver, adjacent, neighbour, probe);
}

bool CrystalSorter::IsCrystalRejected(Driver& driver, bool adjacent, bool neighbour) {
    return GetEffectiveCrystal(driver) == cNoCrystal || HasClash(driver, adjacent, neighbour);
}

// Lists the usable crystals that need no one moved, best first, and keeps the member's order
// within a rank. With both rules relaxed, crystals 10, 12 and 14 ranked 1, 0 and 4 give 12, 10.
bool CrystalSorter::FindFreeCrystals(Driver& driver, bool keepAdjacent, bool keepNeighbour,
                                     std::vector<uint8_t>& crystals) {
    // The trials below overwrite the suggestion, so it is put back before returning.
    uint8_t saved = driver.GetSuggestedCrystal();
    const MemberCrystals usable = GetUsableCrystals(driver);
    // Each crystal's list: 0 to 3, or 4 when it qualifies for none.
    ranks.clear();
    // Exactly one rank is pushed per crystal, because the loop below pairs ranks and usable by
    // index.
    for (uint8_t crystal : usable) {
        driver.SetSuggestedCrystal(crystal);
        if (!HasClash(driver, true, true))
            ranks.push_back(0);
        else if (!keepNeighbour && !HasClash(driver, true, false))
            ranks.push_back(1);
        else if (!keepAdjacent && !HasClash(driver, false, true))
            ranks.push_back(2);
        else if (!keepAdjacent && !keepNeighbour && !HasClash(driver, false, false))
            ranks.push_back(3);
        else
            ranks.push_back(4);
    }
    driver.SetSuggestedCrystal(saved);
    for (uint8_t rank = 0; rank < 4; ++rank)
        for (size_t i = 0; i < ranks.size(); ++i)
            if (ranks[i] == rank)
                crystals.push_back(usable.begin()[i]);
    return !crystals.empty();
}

bool CrystalSorter::SuggestCrystal(Driver& driver, bool allowMoves, bool keepAdjacent, bool keepNeighbour,
                                   bool adjacent, bool neighbour, std::vector<DriverCrystalMove>& moves) {
    // A driver already being handled further up the chain may not be moved again; this stops two
    // drivers from pushing each other in circles.
    if (driver.GetVisited())
        return false;
    DebugTrace("%*s111 Suggesting crystal for driver %i", gIndentation, "", driver.GetMemberNumber());
    driver.SetVisited(1);
    uint8_t before = driver.GetSuggestedCrystal();
    bool success = !IsCrystalRejected(driver, adjacent, neighbour);
    // Nested calls reuse this list, so its front is read before any recursion can start.
    freeCrystals.clear();
    if (!success && FindFreeCrystals(driver, keepAdjacent, keepNeighbour, freeCrystals)) {
        driver.SetSuggestedCrystal(freeCrystals.front());
        moves.push_back({&driver, before});
        success = true;
    } else if (!success && allowMoves && SuggestByMoving(driver, keepAdjacent, keepNeighbour, adjacent, neighbour, moves)) {
        // Recorded after the moves made for its sake, with the suggestion it had before. A driver
        // whose crystal was already acceptable adds no move.
        moves.push_back({&driver, before});
        success = true;
    }
    if (success) {
        DebugTrace("%*s111 Suggested crystal %i for driver %i", gIndentation, "", driver.GetSuggestedCrystal(),
                   driver.GetMemberNumber());
    } else {
        // SuggestByMoving leaves the last crystal it tried in place, so the old suggestion is
        // restored here.
        driver.SetSuggestedCrystal(before);
        DebugTrace("%*s111 Suggested crystal FAILED for driver %i. Crystal now %i", gIndentation, "",
                   driver.GetMemberNumber(), driver.GetSuggestedCrystal());
    }
    driver.SetVisited(0);
    return success;
}

// Each usable crystal in turn, moving the drivers it clashes with; the moves of a failed crystal
// are undone before the next is tried.
bool CrystalSorter::SuggestByMoving(Driver& driver, bool keepAdjacent, bool keepNeighbour, bool adjacent,
                                    bool neighbour, std::vector<DriverCrystalMove>& moves) {
    for (uint8_t crystal : GetUsableCrystals(driver)) {
        driver.SetSuggestedCrystal(crystal);
        // A list of its own for each crystal, so that a failure undoes these moves and not the
        // ones the caller has gathered.
        std::vector<DriverCrystalMove> own;
        if (MoveDriversAway(driver, keepAdjacent, keepNeighbour, adjacent, neighbour, own)) {
            moves.insert(moves.end(), own.begin(), own.end());
            return true;
        }
        Revert(own);
    }
    return false;
}

void CrystalSorter::Revert(std::vector<DriverCrystalMove>& moves) {
    // Newest first, so a driver moved more than once ends with its earliest suggestion.
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        move->driver->SetSuggestedCrystal(move->crystal);
        DebugTrace("%*s111 Reverting driver %i to crystal %i", gIndentation, "", move->driver->GetMemberNumber(),
                   move->crystal);
    }
    moves.clear();
}

// Expects the wanted crystal to be set as the driver's suggestion already, so the others choose
// around it. On failure, moves holds those made so far, for the caller to revert.
bool CrystalSorter::MoveDriversAway(Driver& driver, bool keepAdjacent, bool keepNeighbour, bool adjacent,
                                    bool neighbour, std::vector<DriverCrystalMove>& moves) {
    // Limits the chain: if the first call runs at depth 0, the drivers it moves may move others at
    // depth 1, and a call at depth 2 is refused.
    if (depth > 1) {
        DebugTrace("%*s222 Can't recurse any more for driver %i", gIndentation, "", driver.GetMemberNumber());
        return false;
    }
    DebugTrace("%*s222 Moving drivers away from driver %i", gIndentation, "", driver.GetMemberNumber());
    gIndentation += cIndentStep;
    ++depth;
    // Local rather than the shared scratch list, which the nested calls overwrite while this loop
    // runs.
    std::vector<DriverCrystalClash> clashes;
    CheckClashes(driver, keepAdjacent, keepNeighbour, clashes);
    bool success = true;
    for (const DriverCrystalClash& clash : clashes) {
        // Clashes are gathered by the keep flags, but drivers are moved just for rules that were
        // asked for. With keepNeighbour true and neighbour false, a neighbour race clash therefore
        // fails this crystal.
        bool movable = clash.kind == CrystalClash_SameCrystal || (clash.kind == CrystalClash_TooClose && adjacent) ||
                       (clash.kind == CrystalClash_NeighbourRace && neighbour);
        success = movable &&
                  SuggestCrystal(*clash.driver, true, keepAdjacent, keepNeighbour, adjacent, neighbour, moves);
        if (!success)
            break;
    }
    --depth;
    gIndentation -= cIndentStep;
    DebugTrace("%*s222 Moved drivers away from driver %i. Success %i", gIndentation, "", driver.GetMemberNumber(),
               success ? 1 : 0);
    return success;
}

bool CrystalSorter::TryCrystal(Driver& driver, bool allowMoves, bool keepAdjacent, bool keepNeighbour, bool adjacent,
                               bool neighbour) {
    if (!IsCrystalRejected(driver, adjacent, neighbour)) {
        driver.AcceptSuggestedCrystal();
        return true;
    }
    std::vector<DriverCrystalMove> moves;
    // A failed suggestion has already put every driver back, so there is nothing to undo here.
    if (!SuggestCrystal(driver, allowMoves, keepAdjacent, keepNeighbour, adjacent, neighbour, moves))
        return false;
    // Includes this driver, whose own move comes last in the list.
    for (const DriverCrystalMove& move : moves)
        move.driver->AcceptSuggestedCrystal();
    return true;
}

bool CrystalSorter::SelectBestCrystal(Driver& driver, bool allowMoves, bool adjacentCheck, bool neighbourCheck) {
    DebugTrace("000 Selecting best crystal for driver %i", driver.GetMemberNumber());
    // With only the neighbour rule wanted, keeping it comes before keeping the spacing.
    Attempt second = neighbourCheck && !adjacentCheck ? Attempt{false, true} : Attempt{true, false};
    // For the neighbour rule alone the keep pairs run (true, true), (false, true), (true, false),
    // (false, false); otherwise the middle two swap. A rule that was not asked for still steers
    // the choice of a new crystal while kept, but does not reject the present one.
    const Attempt attempts[] = {
        {true, true}, second, {!second.keepAdjacent, !second.keepNeighbour}, {false, false}};
    bool success = false;
    for (const Attempt& attempt : attempts) {
        success = TryCrystal(driver, allowMoves, attempt.keepAdjacent, attempt.keepNeighbour,
                             attempt.keepAdjacent && adjacentCheck, attempt.keepNeighbour && neighbourCheck);
        if (success)
            break;
    }
    if (!success) {
        // When even the loosest attempt fails, the driver ends with no crystal, losing any it had
        // before.
        driver.SetCrystal(cNoCrystal);
        driver.SetSuggestedCrystal(cNoCrystal);
    }
    DebugTrace("000 Selected best crystal for driver %i", driver.GetMemberNumber());
    DebugTrace("---------------------------------------");
    DebugTrace("%s", "");
    return success;
}

void CrystalSorter::SortAllRaces(bool adjacentCheck, bool neighbourCheck) {
    ProgressScope progress;
    uint8_t raceCount = raceTable.GetRaceCount();
    for (uint8_t race = 0; race < raceCount; ++race) {
        const std::vector<Driver*>& drivers = DriversOfRace(race);
        // Drivers are served from the end of the list. Later ones can still move those already
        // served, in this race or a neighbouring one.
        for (auto driver = drivers.rbegin(); driver != drivers.rend(); ++driver) {
            CheckAssertion((*driver)->GetSuggestedCrystal() == cNoCrystal,
                           "driversInRace[ driverIdx ]->GetSuggestedCrystal() == cCrystalInvalid", __FILE__,
                           __LINE__);
            SelectBestCrystal(**driver, true, adjacentCheck, neighbourCheck);
        }
        // With 4 races the first reports 25 and the last 100; with none the loop never divides.
        progress.Set((race + 1) * 100 / raceCount);
    }
}
