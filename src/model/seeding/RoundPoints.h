#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Points for a 0-based place in one round.
using QueryPointsForPosFunction = uint16_t (*)(uint16_t position);
// 1 when points a are better, 0 when points b are better, 2 when equal.
using ComparePointsFunction = uint8_t (*)(uint16_t a, uint16_t b);

// A driver's points per round, the same points best first, and the total of the rounds that count.
class RoundPoints {
public:
    void Clear();
    // One entry for the next round of the range.
    void AddPoints(uint8_t points);
    // Keeps f, orders the entries best first (equal entries keep their round order) and totals
    // the first n of them.
    void Calculate(uint8_t n, ComparePointsFunction f);

    uint16_t GetCountedTotal() const { return countedTotal; }
    size_t GetCount() const { return points.size(); }
    size_t GetSortedCount() const { return sortedPoints.size(); }
    // Without a compare function these fail an assertion and report equal (2); so does a
    // position that either sorted list lacks.
    uint8_t CompareTotals(const RoundPoints& other) const;
    uint8_t ComparePoints(uint16_t a, uint16_t b) const;
    uint8_t CompareSortedAt(const RoundPoints& other, uint8_t position) const;
    // Appends the entries in round order.
    void CopyPoints(std::vector<uint16_t>& out) const;

private:
    std::vector<uint16_t> points;
    std::vector<uint16_t> sortedPoints;
    uint16_t countedTotal = 0;
    ComparePointsFunction pfComparePoints = nullptr;
};
