#pragma once

#include <cstdint>
#include <vector>

#include "model/archive/MemberCrystals.h"
#include "model/meeting/RaceTable.h"
#include "model/settings/CrystalDatabase.h"

class Driver;

// What the allocation over the whole race table shows while it runs; the screens register their
// progress window. Called on the user-interface thread only.
class CrystalSortProgress {
public:
    virtual ~CrystalSortProgress() = default;
    // autoClose: the window closes by itself once the progress reaches 100.
    virtual void Start(const char* action, bool autoClose) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void Finish() = 0;
};

// Null: no progress is shown.
void SetCrystalSortProgress(CrystalSortProgress* progress);

enum CrystalClashKind : uint8_t {
    CrystalClash_SameCrystal = 0,
    CrystalClash_TooClose = 1,
    CrystalClash_NeighbourRace = 2,
};

struct DriverCrystalClash {
    Driver* driver;
    uint8_t kind;
};

// A suggestion made during one allocation, with the suggestion it replaced, so that it can be undone.
struct DriverCrystalMove {
    Driver* driver;
    uint8_t crystal;
};

// Chooses for drivers one of their members' own crystals so that no two cars of a race share one,
// close crystals of a band keep apart (adjacent check) and a crystal is not used again in the race
// before or after (neighbour check), moving other drivers to another of their crystals when that
// helps. Made for one allocation; works on the drivers' suggested crystals and visited marks. An
// allocation moves no driver between races and changes no crystal table, so each race's drivers
// and the table's bands are read once, when first needed.
class CrystalSorter {
public:
    explicit CrystalSorter(RaceTable& raceTable);

    // Every driver of every race, races in order and each race from its last slot to its first.
    void SortAllRaces(bool adjacentCheck, bool neighbourCheck);
    // Up to four attempts, from a clean crystal to one merely unlike those of its own race; when
    // all fail the driver is left without a crystal.
    bool SelectBestCrystal(Driver& driver, bool allowMoves, bool adjacentCheck, bool neighbourCheck);
    // The clashes of the driver's effective crystal, in the order found.
    bool CheckClashes(Driver& driver, bool adjacentCheck, bool neighbourCheck, std::vector<DriverCrystalClash>& clashes);

    // The suggestion when one is set, else the current crystal.
    static uint8_t GetEffectiveCrystal(const Driver& driver);
    // The member's crystals in its order without the blocked ones; none for a missing member.
    static MemberCrystals GetUsableCrystals(const Driver& driver);
    // b lies within window table positions of a in the same checked band. Inline: the clash tests
    // ask it for every pair of drivers they look at.
    bool CrystalsTooClose(uint8_t a, uint8_t b, int window) const {
        int low = a - window < 0 ? 0 : a - window;
        int high = a + window > lastCrystal ? lastCrystal : a + window;
        if (b < low || b > high || a == cNoCrystal || b == cNoCrystal)
            return false;
        return crystalFacts[a].band == crystalFacts[b].band && crystalFacts[a].check && crystalFacts[b].check;
    }

private:
    // What the closeness rule reads of a crystal's table entry and band.
    struct CrystalBandFacts {
        uint8_t band;
        uint8_t spacing;
        uint8_t check;
    };

    // The drivers of the race in slot order; none past the table.
    const std::vector<Driver*>& DriversOfRace(uint8_t race);
    bool TryCrystal(Driver& driver, bool allowMoves, bool keepAdjacent, bool keepNeighbour, bool adjacent,
                    bool neighbour);
    bool SuggestCrystal(Driver& driver, bool allowMoves, bool keepAdjacent, bool keepNeighbour, bool adjacent,
                        bool neighbour, std::vector<DriverCrystalMove>& moves);
    bool SuggestByMoving(Driver& driver, bool keepAdjacent, bool keepNeighbour, bool adjacent, bool neighbour,
                         std::vector<DriverCrystalMove>& moves);
    bool MoveDriversAway(Driver& driver, bool keepAdjacent, bool keepNeighbour, bool adjacent, bool neighbour,
                         std::vector<DriverCrystalMove>& moves);
    bool FindFreeCrystals(Driver& driver, bool keepAdjacent, bool keepNeighbour, std::vector<uint8_t>& crystals);
    bool IsCrystalRejected(Driver& driver, bool adjacent, bool neighbour);
    bool HasClash(Driver& driver, bool adjacent, bool neighbour);
    void AddNeighbourClashes(uint8_t race, const Driver& driver, uint8_t crystal,
                             std::vector<DriverCrystalClash>& clashes);
    void Revert(std::vector<DriverCrystalMove>& moves);

    RaceTable& raceTable;
    uint8_t depth = 0;
    int lastCrystal;
    CrystalBandFacts crystalFacts[UINT8_MAX + 1];
    std::vector<Driver*> raceDrivers[RaceTable::cMaxNoOfRaces];
    bool raceRead[RaceTable::cMaxNoOfRaces] = {};
    // Reused by the steps that do not nest, so that a clash test or a crystal search allocates nothing.
    std::vector<DriverCrystalClash> probe;
    std::vector<uint8_t> ranks;
    std::vector<uint8_t> freeCrystals;
};
