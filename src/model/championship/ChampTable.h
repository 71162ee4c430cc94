#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/records/ChangeNotifier.h"
#include "model/championship/DriversPoints.h"
#include "model/records/RecordBytes.h"

class Driver;

// One points table of a championship: the points the winner of a meeting earns, and one row per
// member with the member's points in each championship round.
class ChampTable {
public:
    static constexpr uint8_t cMaxPoints = 250;
    static constexpr uint16_t cIndexSize = 4096;
    static constexpr uint16_t cNoRow = 0xFFFF;

    // A cleared table, built quietly; installs the row forwarder as the rows' change hook.
    ChampTable();
    ChampTable(const ChampTable&) = delete;
    ChampTable& operator=(const ChampTable&) = delete;

    // No points, no rows; reports a change.
    void Clear();

    uint8_t GetNoOfPoints() const { return noOfPoints; }
    // Above 250 (or below 0) raises InvalidValueException ("number of points", points).
    void SetNoOfPoints(int32_t points);
    // A table with no points for first place takes no part.
    bool IsInUse() const { return noOfPoints != 0; }

    uint16_t GetMemberCount() const { return static_cast<uint16_t>(rows.size()); }
    bool HasRow(uint16_t number) const { return number < cIndexSize && memberIndex[number] != cNoRow; }

    // Code 25 for 4096 and above, UnknownMemberException for a number the archive lacks, code 50
    // for a member with a row already; otherwise a new row (all rounds 0) is appended.
    DriversPoints& InsertMember(uint16_t number);
    DriversPoints& AddMember(uint16_t number) { return InsertMember(number); }
    // The member's row, added when absent (code 25 for 4096 and above).
    DriversPoints& GetOrAddRow(uint16_t number);
    // UnknownMemberException above 4095; code 34 when the member has no row.
    DriversPoints& GetRow(uint16_t number);
    void SetMemberRoundPoints(uint16_t number, uint8_t round, uint16_t points);
    // Nothing when the member has no row.
    void RemoveMember(uint16_t number);
    // That round of every row becomes 0.
    void ClearRound(uint8_t round);

    // The drivers in finishing order earn the points for first place, one less for each place
    // after, at least 1; the winner 1 more with the bonus. Added to what the round holds. Nothing
    // when the table is not in use; a driver whose member is not in the archive ends the award.
    void AwardPoints(const std::vector<Driver*>& drivers, uint8_t round, bool bonus);
    // The rows ranked best first over the n best rounds, as the tie break decides; rows still
    // level keep the table order and share a tie group.
    void SortMembers(std::vector<DriversPoints*>& output, uint8_t n, uint8_t tieBreak);
    // The most one round can give a member.
    uint16_t GetMaxRoundPoints(bool both, bool tqBonus, bool aFinalBonus) const;
    // 0 when the member has no row.
    uint8_t GetPercentage(uint16_t number, uint8_t n, uint16_t maximum) const;
    // Each row's archive member of that class takes its percentage as ability; a row whose member
    // is missing or whose value is refused is skipped.
    void UpdateAbilities(uint8_t n, bool both, bool tqBonus, bool aFinalBonus, uint8_t classIndex);

    // A row read from a file: code 25 for a number above 4095 or one with a row already.
    void AddReadRow(std::unique_ptr<DriversPoints> row);

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    // Into a cleared table; any error while reading the rows clears the table and is raised again.
    uint32_t ReadRecord(RecordInput* file);
    // Passes over a table record as ReadRecord takes it, for a load's kind check; gives its size value.
    static uint32_t PassRecord(RecordInput* file);
    void NotifySaved() const { notifier.NotifySaved(); }

    static void SetChangedHook(ChangeHook hook) { notifier.SetHook(hook); }
    static ChangeNotifier& GetNotifier() { return notifier; }
    // The rows' hook: passes their reports on to the tables' hook.
    static void OnRowChanged(bool saved) { notifier.Notify(saved); }

private:
    DriversPoints& AppendRow(std::unique_ptr<DriversPoints> row);
    void ClearParts();

    static inline ChangeNotifier notifier;

    uint8_t reserved = 0;
    uint8_t noOfPoints = 0;
    std::vector<std::unique_ptr<DriversPoints>> rows;
    uint16_t memberIndex[cIndexSize];
};

// An entry of the list of tables handed to the results output.
struct PrintableChampTable {
    static constexpr int cHeadingSize = 100;

    char heading[cHeadingSize] = {};
    ChampTable* table = nullptr;
    uint8_t formula = 0;  // 0 a class table, 1 a formula table
};
