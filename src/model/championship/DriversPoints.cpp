/*
 * Keeps one member's points per round together with a copy sorted highest first, which the totals,
 * percentages and tie breaks read. Setting or adding points and reading a record rebuild that copy
 * through Sort. Ranking compares two rows by their best-n totals, then by the chosen tie break,
 * and rows still level are given a common tie group. The group counter and the change notifier are
 * shared by all rows, so ResetTieGroups belongs before a new ranking, not between its comparisons.
 */
#include "model/championship/DriversPoints.h"

#include <algorithm>
#include <cmath>

#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"

DriversPoints::DriversPoints() {
    QuietConstruction quiet(notifier);
}

void DriversPoints::CheckRound(uint8_t round) {
    if (round >= cMaxNoOfRounds)
        throw InvalidValueException("round number", round + 1);
}

void DriversPoints::SetMemberNumber(uint16_t number) {
    if (number == memberNumber)
        return;
    memberNumber = number;
    notifier.NotifyChanged();
}

void DriversPoints::SetRoundPoints(uint8_t round, uint16_t points) {
    CheckRound(round);
    if (roundPoints[round] == points)
        return;
    roundPoints[round] = points;
    // Sorting precedes the report, so whoever is notified already sees totals that match the new
    // points.
    Sort();
    notifier.NotifyChanged();
}

// Unlike SetRoundPoints, this reports a change even when 0 points are added.
void DriversPoints::AddRoundPoints(uint8_t round, uint16_t points) {
    CheckRound(round);
    roundPoints[round] = static_cast<uint16_t>(roundPoints[round] + points);
    Sort();
    notifier.NotifyChanged();
}

uint16_t DriversPoints::GetRoundPoints(uint8_t position, bool sorted) const {
    if (sorted && position < sortedPoints.size())
        return sortedPoints[position];
    return position < cMaxNoOfRounds ? roundPoints[position] : 0;
}

// A round counts as scored only with points other than 0, so taking part without scoring is not
// seen here.
uint8_t DriversPoints::GetRoundsScored() const {
    return static_cast<uint8_t>(std::count_if(std::begin(roundPoints), std::end(roundPoints),
                                              [](uint16_t points) { return points != 0; }));
}

uint16_t DriversPoints::GetBestTotal(uint8_t n) const {
    uint16_t total = 0;
    for (size_t i = 0; i < n && i < sortedPoints.size(); ++i)
        total = static_cast<uint16_t>(total + sortedPoints[i]);
    return total;
}

// With points 100, 90 and 80, n 2 and a maximum of 100, two rounds count: 190 of 200 gives 95.
// With a single scored round of 90 the divisor is 100, giving 90, so rounds not scored do not
// lower the share.
uint8_t DriversPoints::GetPercentage(uint8_t n, uint16_t maximumPerRound) const {
    uint32_t divisor = uint32_t{maximumPerRound} * std::min(GetRoundsScored(), n);
    if (divisor == 0)
        return 0;
    float share = static_cast<float>(GetBestTotal(n)) / static_cast<float>(divisor) * 100.0f;
    // Points entered above the table's maximum could give more than a byte holds.
    return static_cast<uint8_t>(std::min(std::floor(share + 0.5f), 255.0f));
}

// Highest first; equal values are alike, so the order among them does not matter.
void DriversPoints::Sort() {
    sortedPoints.assign(std::begin(roundPoints), std::end(roundPoints));
    std::stable_sort(sortedPoints.begin(), sortedPoints.end(), std::greater<uint16_t>());
}

// Comparing can write to both rows: when they stay level, CountBack sets their tie groups. That is
// why neither row is const.
bool DriversPoints::IsBetterThan(DriversPoints& other, uint8_t n, uint8_t tieBreak) {
    uint16_t mine = GetBestTotal(n);
    uint16_t theirs = other.GetBestTotal(n);
    if (mine != theirs)
        return mine > theirs;
    return CountBack(other, n, tieBreak);
}

uint8_t DriversPoints::CompareSorted(const DriversPoints& other, uint8_t from, uint8_t to) const {
    for (uint8_t position = from; position < to; ++position) {
        uint16_t mine = GetRoundPoints(position, true);
        uint16_t theirs = other.GetRoundPoints(position, true);
        if (mine != theirs)
            return mine > theirs ? 1 : 0;
    }
    return 2;
}

// With n 2, rows of 100, 50, 20 and 90, 60, 30 both total 150. Best points compares 100 with 90
// and the first row wins; countback starts at the third place, 20 against 30, and the second wins.
bool DriversPoints::CountBack(DriversPoints& other, uint8_t n, uint8_t tieBreak) {
    uint8_t counted = std::min(n, cMaxNoOfRounds);
    uint8_t result = 2;
    if (tieBreak == ChampTieBreak_Countback)
        result = CompareSorted(other, counted, cMaxNoOfRounds);
    else if (tieBreak == ChampTieBreak_BestPoints)
        result = CompareSorted(other, 0, counted);
    if (result != 2)
        return result == 1;
    ShareTieGroup(other);
    return false;
}

// Groups grow by joining: if B is level with A and takes group 1, a C compared with B takes 1 as
// well.
void DriversPoints::ShareTieGroup(DriversPoints& other) {
    if (other.tieGroup == 0) {
        // 0 means no group, so a wrapped counter skips it.
        if (++tieGroupCounter == 0)
            tieGroupCounter = 1;
        other.tieGroup = tieGroupCounter;
    }
    tieGroup = other.tieGroup;
}

// Only the counter restarts. Rows keep their old group until ClearTieGroup, and a group left over
// would be joined by the next level row.
void DriversPoints::ResetTieGroups() {
    tieGroupCounter = 0;
}

void DriversPoints::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Championship);
    // The size leaves out its own four bytes: 2 for the member number, 2 for the count and 50
    // times 2 for the rounds make 104.
    writer.U32(GetRecordSize());
    writer.U16(memberNumber);
    writer.U16(cMaxNoOfRounds);
    for (uint16_t points : roundPoints)
        writer.U16(points);
    NotifySaved();
}

uint32_t DriversPoints::ReadRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Championship);
    reader.U16(memberNumber);
    uint16_t count = 0;
    if (reader.U16(count)) {
        // Rounds beyond the 50 kept are skipped with the rest of the record.
        for (uint16_t round = 0; round < count && round < cMaxNoOfRounds; ++round)
            if (!reader.U16(roundPoints[round]))
                break;
    }
    uint32_t size = reader.Finish();
    // The sorted copy is not part of the record and has to be rebuilt from the rounds read.
    Sort();
    NotifySaved();
    return size;
}
