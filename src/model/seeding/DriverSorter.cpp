/*
 * Orders drivers by inserting them one at a time into the output, with Driver::Compare deciding
 * each place. When a points mode is set, Sort first has inner sorters rank the drivers round by
 * round, per race or over the whole list, and stores the points on the drivers themselves. The
 * main ordering can then compare those points. Since results of the award live in the Driver
 * objects, a later ordering that awards points replaces them for its drivers.
 */
#include "model/seeding/DriverSorter.h"

#include <algorithm>

#include "model/meeting/Driver.h"
#include "model/records/RandomNumber.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

constexpr uint8_t cBefore = 1;
constexpr uint8_t cNoFinal = 3;

}  // namespace

// The list is copied, so filtering leaves the caller's vector as it was; the pointers must outlive
// the sorter.
DriverSorter::DriverSorter(const std::vector<Driver*>& drivers) : drivers(drivers) {}

void DriverSorter::SetPointsMode(uint8_t mode, QueryPointsForPosFunction queryPoints,
                                 ComparePointsFunction comparePoints) {
    pointsMode = mode;
    pfQueryPointsForPos = queryPoints;
    pfComparePoints = comparePoints;
}

void DriverSorter::Filter(const DriverFilter& filter) {
    std::vector<Driver*> kept;
    for (Driver* driver : drivers) {
        try {
            if (driver && driver->Matches(filter))
                kept.push_back(driver);
        } catch (const VantrelException&) {
            // a driver whose member cannot be looked up is left out
        }
    }
    // Swapped in after the loop, which is still walking the old list until then.
    drivers.swap(kept);
}

void DriverSorter::Sort(std::vector<Driver*>& output) {
    if (pointsMode == PointsMode_PerRace)
        AwardRacePoints();
    else if (pointsMode == PointsMode_WholeList)
        AwardListPoints();
    // Reset after the awarding, because the inner sorters run Sort too and this ordering should
    // not start from their count.
    Driver::ResetTieDrawCounter();
    for (Driver* driver : drivers) {
        try {
            Insert(driver, output);
        } catch (const VantrelException&) {
            // a driver that cannot be compared (its member missing, say) is left out
        }
    }
}

void DriverSorter::Insert(Driver* driver, std::vector<Driver*>& output) {
    if (!CheckAssertion(driver != nullptr, "pDriver != NULL", __FILE__, __LINE__))
        return;
    driver->ClearTieData(startRound, stopRound);
    driver->UpdateImproved(stopRound, sortType);
    if (!includeWithoutResults && !driver->HasResultInRange(startRound, stopRound))
        return;
    // A finals order holds only drivers of a final, also when it is still empty.
    if (sortType == DriverSortType_FinalThenPoints && driver->GetFinalLetterIndex() == Driver::cNone)
        return;
    if (sortType == DriverSortType_Random) {
        // Three drivers already placed leave four places to insert, the end included, hence size +
        // 1.
        output.insert(output.begin() + GetRandomNumber(static_cast<uint32_t>(output.size() + 1)), driver);
        return;
    }
    // The driver goes before the first one he beats. An equal result moves on past the placed
    // driver, so ties left undecided keep the input order.
    for (auto placed = output.begin(); placed != output.end(); ++placed) {
        uint8_t result =
            driver->Compare(*placed, sortType, tieBreak1, tieBreak2, startRound, stopRound, countingRounds);
        if (result == cBefore) {
            output.insert(placed, driver);
            // The insertion invalidates the iterators, so the loop cannot go on.
            return;
        }
        // This result leaves the driver out of the order altogether.
        if (result == cNoFinal)
            return;
    }
    output.push_back(driver);
}

void DriverSorter::ClearPoints() {
    for (Driver* driver : drivers)
        driver->ClearRoundPoints();
}

// The drivers that may earn points: in a finals order only those of a final.
std::vector<Driver*> DriverSorter::PointsCandidates() const {
    std::vector<Driver*> candidates;
    for (Driver* driver : drivers)
        if (sortType != DriverSortType_FinalThenPoints || driver->GetFinalLetterIndex() != Driver::cNone)
            candidates.push_back(driver);
    return candidates;
}

DriverSorter DriverSorter::MakePointsSorter(const std::vector<Driver*>& list) const {
    DriverSorter inner(list);
    inner.SetSortType(DriverSortType_BestResult);
    inner.SetTieBreak1(DriverTieBreak_QualifyingPosition);
    inner.SetTieBreak2(DriverTieBreak_None);
    // With no points mode the inner Sort only ranks; passing on the outer mode would make it award
    // points again, without end.
    inner.SetPointsMode(PointsMode_None, pfQueryPointsForPos, pfComparePoints);
    inner.SetEmptyResultLastPlace(true);
    // Drivers without a result stay in, so that they too receive points for the round.
    inner.SetIncludeWithoutResults(true);
    return inner;
}

void DriverSorter::AwardRacePoints() {
    // Cleared once for the whole list, since AwardPoints adds points round after round and does
    // not clear them itself.
    ClearPoints();
    std::vector<Driver*> candidates = PointsCandidates();
    for (uint8_t race = 0; race < Driver::cMaxNoOfRaces; ++race) {
        DriverFilter filter;
        filter.race = race;
        DriverSorter inner = MakePointsSorter(candidates);
        // Filtering to one race makes places start again at 0 in each race.
        inner.Filter(filter);
        inner.AwardPoints(startRound, stopRound, countingRounds);
    }
}

void DriverSorter::AwardListPoints() {
    ClearPoints();
    MakePointsSorter(PointsCandidates()).AwardPoints(startRound, stopRound, countingRounds);
}

void DriverSorter::AwardPoints(uint8_t start, uint8_t stop, uint8_t counting) {
    bool ready = CheckAssertion(pfQueryPointsForPos != nullptr, "pfQueryPointsForPos != NULL", __FILE__, __LINE__);
    // Combined with &= rather than &&, so that each check runs and reports even after an earlier
    // one has failed.
    ready &= CheckAssertion(pfComparePoints != nullptr, "pfComparePoints != NULL", __FILE__, __LINE__);
    ready &= CheckAssertion(start <= stop, "startRound <= stopRound", __FILE__, __LINE__);
    if (!ready)
        return;
    uint8_t last = std::min<uint8_t>(stop, Driver::cMaxNoOfMeetingRounds - 1);
    for (int round = start; round <= last; ++round) {
        // Narrowing the range to one round makes Sort rank on that round alone. It overwrites this
        // sorter's own settings, which is why the full range and count arrive as parameters.
        startRound = stopRound = static_cast<uint8_t>(round);
        countingRounds = 1;
        std::vector<Driver*> order;
        Sort(order);
        // An empty order wraps to 65535 here, but then the loop below does not run.
        uint16_t lastPlace = static_cast<uint16_t>(order.size() - 1);
        for (size_t place = 0; place < order.size(); ++place) {
            Driver* driver = order[place];
            bool empty = driver->GetRoundResult(static_cast<uint8_t>(round)).IsEmpty();
            // Of ten drivers, three without a result at places 7..9 are all treated as place 9, so
            // under position + 1 each gets 10 points.
            uint16_t points = pfQueryPointsForPos(emptyResultLastPlace && empty ? lastPlace : static_cast<uint16_t>(place));
            driver->AddRoundPoints(static_cast<uint8_t>(points));
        }
    }
    for (Driver* driver : drivers)
        driver->CalculatePoints(counting, pfComparePoints);
}
