#pragma once

#include <cstdint>
#include <vector>

class Driver;
class RaceTable;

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
// helps. Made for one allocation; works on the drivers' suggested crystals and visited marks.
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
    static std::vector<uint8_t> GetUsableCrystals(const Driver& driver);
    // b lies within window table positions of a in the same checked band.
    static bool CrystalsTooClose(uint8_t a, uint8_t b, int window);

private:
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
};
