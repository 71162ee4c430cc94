#include "model/seeding/CrystalSorter.h"

#include "model/archive/Archive.h"
#include "model/settings/CrystalDatabase.h"
#include "model/meeting/Driver.h"
#include "model/meeting/RaceTable.h"
#include "model/settings/Settings.h"
#include "runtime/CheckAssertion.h"
#include "runtime/DebugTrace.h"

namespace {

CrystalSortProgress* gProgress = nullptr;

// The indentation of the trace lines, shared by every sorter so that nested steps line up.
int32_t gIndentation = 0;

constexpr int cIndentStep = 3;

std::vector<Driver*> DriversOfRace(RaceTable& table, uint8_t race) {
    std::vector<Driver*> drivers;
    if (race < RaceTable::cMaxNoOfRaces)
        table.GetRaceRecord(race).GetDrivers(drivers);
    return drivers;
}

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
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Set(int percent) {
        if (gProgress)
            gProgress->SetProgress(percent);
    }
};

// One attempt of SelectBestCrystal: the rules the crystal must keep.
struct Attempt {
    bool keepAdjacent;
    bool keepNeighbour;
};

}  // namespace

void SetCrystalSortProgress(CrystalSortProgress* progress) { gProgress = progress; }

CrystalSorter::CrystalSorter(RaceTable& table) : raceTable(table) {}

uint8_t CrystalSorter::GetEffectiveCrystal(const Driver& driver) {
    return driver.GetSuggestedCrystal() != cNoCrystal ? driver.GetSuggestedCrystal() : driver.GetCrystal();
}

std::vector<uint8_t> CrystalSorter::GetUsableCrystals(const Driver& driver) {
    std::vector<uint8_t> usable;
    if (!gArchive.MemberExists(driver.GetMemberNumber()))
        return usable;
    for (uint8_t crystal : gArchive.GetMember(driver.GetMemberNumber()).GetCrystals())
        if (!gSettings.IsCrystalBlocked(crystal))
            usable.push_back(crystal);
    return usable;
}

bool CrystalSorter::CrystalsTooClose(uint8_t a, uint8_t b, int window) {
    const CrystalTable& table = gCrystalDatabase.GetCurrentTable();
    int last = table.GetEntryCount() - 1;
    int low = a - window < 0 ? 0 : a - window;
    int high = a + window > last ? last : a + window;
    if (b < low || b > high || a == cNoCrystal || b == cNoCrystal)
        return false;
    return table.GetBand(a) == table.GetBand(b) && table.GetBandCheck(a) && table.GetBandCheck(b);
}

bool CrystalSorter::CheckClashes(Driver& driver, bool adjacentCheck, bool neighbourCheck,
                                 std::vector<DriverCrystalClash>& clashes) {
    const CrystalTable& table = gCrystalDatabase.GetCurrentTable();
    uint8_t crystal = GetEffectiveCrystal(driver);
    uint8_t race = driver.GetRace();
    for (Driver* other : DriversOfRace(raceTable, race)) {
        if (other == &driver)
            continue;
        uint8_t theirs = GetEffectiveCrystal(*other);
        if (CrystalsTooClose(theirs, crystal, 0))
            clashes.push_back({other, CrystalClash_SameCrystal});
        else if (adjacentCheck && CrystalsTooClose(theirs, crystal, table.GetBandSpacing(theirs) - 1))
            clashes.push_back({other, CrystalClash_TooClose});
    }
    if (neighbourCheck && race < RaceTable::cMaxNoOfRaces) {
        uint8_t next = raceTable.NextRace(race);
        uint8_t previous = raceTable.PrevRace(race);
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
    for (Driver* other : DriversOfRace(raceTable, race))
        if (other != &driver && CrystalsTooClose(GetEffectiveCrystal(*other), crystal, 0))
            clashes.push_back({other, CrystalClash_NeighbourRace});
}

bool CrystalSorter::HasClash(Driver& driver, bool adjacent, bool neighbour) {
    std::vector<DriverCrystalClash> clashes;
    return CheckClashes(driver, adjacent, neighbour, clashes);
}

bool CrystalSorter::IsCrystalRejected(Driver& driver, bool adjacent, bool neighbour) {
    return GetEffectiveCrystal(driver) == cNoCrystal || HasClash(driver, adjacent, neighbour);
}

bool CrystalSorter::FindFreeCrystals(Driver& driver, bool keepAdjacent, bool keepNeighbour,
                                     std::vector<uint8_t>& crystals) {
    uint8_t saved = driver.GetSuggestedCrystal();
    std::vector<uint8_t> lists[4];
    for (uint8_t crystal : GetUsableCrystals(driver)) {
        driver.SetSuggestedCrystal(crystal);
        if (!HasClash(driver, true, true))
            lists[0].push_back(crystal);
        else if (!keepNeighbour && !HasClash(driver, true, false))
            lists[1].push_back(crystal);
        else if (!keepAdjacent && !HasClash(driver, false, true))
            lists[2].push_back(crystal);
        else if (!keepAdjacent && !keepNeighbour && !HasClash(driver, false, false))
            lists[3].push_back(crystal);
    }
    driver.SetSuggestedCrystal(saved);
    for (const std::vector<uint8_t>& list : lists)
        crystals.insert(crystals.end(), list.begin(), list.end());
    return !crystals.empty();
}

bool CrystalSorter::SuggestCrystal(Driver& driver, bool allowMoves, bool keepAdjacent, bool keepNeighbour,
                                   bool adjacent, bool neighbour, std::vector<DriverCrystalMove>& moves) {
    if (driver.GetVisited())
        return false;
    DebugTrace("%*s111 Suggesting crystal for driver %i", gIndentation, "", driver.GetMemberNumber());
    driver.SetVisited(1);
    uint8_t before = driver.GetSuggestedCrystal();
    bool success = !IsCrystalRejected(driver, adjacent, neighbour);
    std::vector<uint8_t> free;
    if (!success && FindFreeCrystals(driver, keepAdjacent, keepNeighbour, free)) {
        driver.SetSuggestedCrystal(free.front());
        moves.push_back({&driver, before});
        success = true;
    } else if (!success && allowMoves && SuggestByMoving(driver, keepAdjacent, keepNeighbour, adjacent, neighbour, moves)) {
        moves.push_back({&driver, before});
        success = true;
    }
    if (success) {
        DebugTrace("%*s111 Suggested crystal %i for driver %i", gIndentation, "", driver.GetSuggestedCrystal(),
                   driver.GetMemberNumber());
    } else {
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
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        move->driver->SetSuggestedCrystal(move->crystal);
        DebugTrace("%*s111 Reverting driver %i to crystal %i", gIndentation, "", move->driver->GetMemberNumber(),
                   move->crystal);
    }
    moves.clear();
}

bool CrystalSorter::MoveDriversAway(Driver& driver, bool keepAdjacent, bool keepNeighbour, bool adjacent,
                                    bool neighbour, std::vector<DriverCrystalMove>& moves) {
    if (depth > 1) {
        DebugTrace("%*s222 Can't recurse any more for driver %i", gIndentation, "", driver.GetMemberNumber());
        return false;
    }
    DebugTrace("%*s222 Moving drivers away from driver %i", gIndentation, "", driver.GetMemberNumber());
    gIndentation += cIndentStep;
    ++depth;
    std::vector<DriverCrystalClash> clashes;
    CheckClashes(driver, keepAdjacent, keepNeighbour, clashes);
    bool success = true;
    for (const DriverCrystalClash& clash : clashes) {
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
    if (!SuggestCrystal(driver, allowMoves, keepAdjacent, keepNeighbour, adjacent, neighbour, moves))
        return false;
    for (const DriverCrystalMove& move : moves)
        move.driver->AcceptSuggestedCrystal();
    return true;
}

bool CrystalSorter::SelectBestCrystal(Driver& driver, bool allowMoves, bool adjacentCheck, bool neighbourCheck) {
    DebugTrace("000 Selecting best crystal for driver %i", driver.GetMemberNumber());
    // With only the neighbour rule wanted, keeping it comes before keeping the spacing.
    Attempt second = neighbourCheck && !adjacentCheck ? Attempt{false, true} : Attempt{true, false};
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
        std::vector<Driver*> drivers = DriversOfRace(raceTable, race);
        for (auto driver = drivers.rbegin(); driver != drivers.rend(); ++driver) {
            CheckAssertion((*driver)->GetSuggestedCrystal() == cNoCrystal,
                           "driversInRace[ driverIdx ]->GetSuggestedCrystal() == cCrystalInvalid", __FILE__,
                           __LINE__);
            SelectBestCrystal(**driver, true, adjacentCheck, neighbourCheck);
        }
        progress.Set((race + 1) * 100 / raceCount);
    }
}
