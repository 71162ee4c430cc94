#pragma once

#include <cstdint>
#include <vector>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordBytes.h"

// How rows with equal best totals are told apart.
enum ChampTieBreak : uint8_t {
    ChampTieBreak_None = 0,
    ChampTieBreak_Countback = 1,   // the rounds that do not count, best first
    ChampTieBreak_BestPoints = 2,  // the rounds that count, best first
};

// One member's row of a championship table: the points of each of the 50 championship rounds,
// the same points highest first, and the tie group of the last ranking.
class DriversPoints {
public:
    static constexpr uint8_t cMaxNoOfRounds = 50;
    static constexpr uint32_t cRecordSize = 104;

    // Member 0, all rounds 0, no sorted points; quiet while it runs.
    DriversPoints();

    uint16_t GetMemberNumber() const { return memberNumber; }
    void SetMemberNumber(uint16_t number);

    // A round of 50 or more raises InvalidValueException ("round number", round + 1) before
    // anything changes.
    void SetRoundPoints(uint8_t round, uint16_t points);
    void AddRoundPoints(uint8_t round, uint16_t points);
    // With sorted, the entry at that place of the sorted points when they hold it; otherwise the
    // round's points, 0 for a round above 49.
    uint16_t GetRoundPoints(uint8_t position, bool sorted) const;
    uint8_t GetRoundsScored() const;
    // The sum of the n best rounds, in 16 bits.
    uint16_t GetBestTotal(uint8_t n) const;
    // The best n rounds as a share of what the rounds scored (at most n) could have given,
    // rounded to a whole percentage; 0 when nothing could be given.
    uint8_t GetPercentage(uint8_t n, uint16_t maximumPerRound) const;

    // Rebuilds the sorted points.
    void Sort();
    // The higher best-n total wins; equal totals go to CountBack.
    bool IsBetterThan(DriversPoints& other, uint8_t n, uint8_t tieBreak);
    // Decides equal totals by the tie break; rows still level share a tie group and this row is
    // not better.
    bool CountBack(DriversPoints& other, uint8_t n, uint8_t tieBreak);
    // This row takes the other's tie group, or both take a new one when the other has none.
    void ShareTieGroup(DriversPoints& other);
    uint8_t GetTieGroup() const { return tieGroup; }
    void ClearTieGroup() { tieGroup = 0; }
    // Starts the group numbers of a new ranking.
    static void ResetTieGroups();

    uint32_t GetRecordSize() const { return cRecordSize; }
    void WriteRecord(RecordOutput* file) const;
    // The member number and rounds are stored as read, without a change report; gives the size
    // value read.
    uint32_t ReadRecord(RecordInput* file);
    void NotifySaved() const { notifier.NotifySaved(); }

    static void SetChangedHook(ChangeHook hook) { notifier.SetHook(hook); }
    static ChangeNotifier& GetNotifier() { return notifier; }

private:
    static void CheckRound(uint8_t round);
    // Compares the sorted points at positions from..to-1; 1 this row higher, 0 lower, 2 level.
    uint8_t CompareSorted(const DriversPoints& other, uint8_t from, uint8_t to) const;

    static inline ChangeNotifier notifier;
    static inline uint8_t tieGroupCounter = 0;

    uint16_t memberNumber = 0;
    uint16_t roundPoints[cMaxNoOfRounds] = {};
    std::vector<uint16_t> sortedPoints;
    uint8_t tieGroup = 0;
};
