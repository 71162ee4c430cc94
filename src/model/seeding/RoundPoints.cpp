/*
 * Collects a driver's points round by round, ranks them and totals the best ones for comparison
 * with another driver's. Calculate has to run after the last AddPoints and before the comparisons,
 * since it alone fills the sorted list, the total and the compare function. Clear empties the
 * points but keeps that function.
 */
#include "model/seeding/RoundPoints.h"

#include "runtime/trace/CheckAssertion.h"

namespace {
constexpr uint8_t cEqual = 2;
}

void RoundPoints::Clear() {
    points.clear();
    sortedPoints.clear();
    countedTotal = 0;
}

void RoundPoints::AddPoints(uint8_t value) {
    points.push_back(value);
}

void RoundPoints::Calculate(uint8_t n, ComparePointsFunction f) {
    pfComparePoints = f;
    countedTotal = 0;
    sortedPoints.clear();
    if (!VANTREL_CHECK(pfComparePoints != nullptr))
        return;
    for (uint16_t entry : points) {
        auto place = sortedPoints.begin();
        // Only a strictly better entry stops the walk, so equal ones stay in round order. Where
        // higher is better, 5, 9, 5 becomes 9, 5, 5, and n = 2 totals 14.
        while (place != sortedPoints.end() && f(entry, *place) != 1)
            ++place;
        sortedPoints.insert(place, entry);
    }
    // An entry is at most 255 and so is n, so the sum cannot pass 65025 and fits 16 bits.
    for (size_t i = 0; i < n && i < sortedPoints.size(); ++i)
        countedTotal = static_cast<uint16_t>(countedTotal + sortedPoints[i]);
}

uint8_t RoundPoints::ComparePoints(uint16_t a, uint16_t b) const {
    if (!VANTREL_CHECK(pfComparePoints != nullptr))
        return cEqual;
    return pfComparePoints(a, b);
}

uint8_t RoundPoints::CompareTotals(const RoundPoints& other) const {
    return ComparePoints(countedTotal, other.countedTotal);
}

uint8_t RoundPoints::CompareSortedAt(const RoundPoints& other, uint8_t position) const {
    if (!VANTREL_CHECK(pfComparePoints != nullptr))
        return cEqual;
    bool mine = VANTREL_CHECK(position < sortedPoints.size());
    bool theirs = VANTREL_CHECK(position < other.sortedPoints.size());
    if (!mine || !theirs)
        return cEqual;
    return pfComparePoints(sortedPoints[position], other.sortedPoints[position]);
}

void RoundPoints::CopyPoints(std::vector<uint16_t>& out) const {
    out.insert(out.end(), points.begin(), points.end());
}
