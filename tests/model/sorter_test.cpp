/*
 * Checks how DriverSorter orders a list of drivers and what it leaves on them. A test adds drivers
 * with chosen races and laps to the fixture's store, has pointers to them sorted into a vector,
 * then compares member numbers, points or draw numbers with expected values. The sorter marks the
 * drivers themselves, not copies, so a second sort within one test meets the marks of the first
 * and has to replace them. The last test works on RoundPoints alone, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/records/RandomNumber.h"
#include "model/seeding/DriverSorter.h"
#include "model/seeding/RoundPoints.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/TempHome.h"

namespace {

// Positions count from 0, so the winner gets 1 point and the fourth driver 4. The smaller total is
// then the better one, which is why this goes with LowWins.
uint16_t PlaceAsPoints(uint16_t position) { return static_cast<uint16_t>(position + 1); }
// Answers 1 when a is better, 0 when b is better and 2 for a tie: (1, 3) gives 1, (3, 1) gives 0.
uint8_t LowWins(uint16_t a, uint16_t b) { return a < b ? 1 : a > b ? 0 : 2; }
// Swapping the arguments reverses the order but keeps 2 for a tie: (10, 9) becomes LowWins(9, 10),
// which is 1.
uint8_t HighWins(uint16_t a, uint16_t b) { return LowWins(b, a); }
// Position 0 earns 10 and position 9 earns 1. From position 10 on it stays at 0, where the bare
// subtraction would wrap to a huge unsigned value.
uint16_t TenForTheWinner(uint16_t position) { return static_cast<uint16_t>(position < 10 ? 10 - position : 0); }
// Only races 0 and 1 are finals here; 255 stands for no final.
uint8_t TwoFinals(uint8_t race) { return race < 2 ? race : 255; }

class SorterTest : public ::testing::Test {
protected:
    void SetUp() override { Driver::SetFinalLetterSource(TwoFinals); }
    // Every ordering here has its points functions and a sound range: no check may fail.
    void TearDown() override { EXPECT_EQ(DumpsWritten(), 0); }

    // Driver i is member i + 1 with car slot i.
    Driver& Add(uint8_t race, std::vector<uint16_t> laps) {
        uint16_t i = static_cast<uint16_t>(store.size());
        store.emplace_back(static_cast<uint16_t>(i + 1), false, race, static_cast<uint8_t>(i), 255, 0);
        Driver& d = store.back();
        // The counter is a byte, so laps may list at most 255 rounds.
        for (uint8_t round = 0; round < laps.size(); ++round) {
            d.GetRoundResult(round).SetLaps(laps[round]);
            // Every driven round takes the same time, so only the laps tell results apart; 0 laps
            // with 0 time is a round without a result.
            d.GetRoundResult(round).SetTime(laps[round] ? 30000 : 0);
        }
        return d;
    }
    std::vector<Driver*> All() {
        std::vector<Driver*> all;
        for (Driver& d : store)
            all.push_back(&d);
        return all;
    }
    std::vector<uint16_t> Members(const std::vector<Driver*>& list) const {
        std::vector<uint16_t> numbers;
        for (const Driver* d : list)
            numbers.push_back(d->GetMemberNumber());
        return numbers;
    }
    std::vector<uint16_t> Points(const Driver& d) const {
        std::vector<uint16_t> points;
        d.GetRoundPointsList(points);
        return points;
    }

    // A deque keeps its elements in place when it grows at the end, so the references from Add and
    // the pointers from All stay valid while more drivers are added.
    std::deque<Driver> store;
    TempHome home;
};

TEST_F(SorterTest, DefaultsKeepTheInputOrderAndShareOneDraw) {
    for (int i = 0; i < 4; ++i)
        Add(255, {});
    DriverSorter sorter(All());
    sorter.SetStopRound(2);
    std::vector<Driver*> out;
    sorter.Sort(out);
    EXPECT_EQ(Members(out), (std::vector<uint16_t>{1, 2, 3, 4}));
    // The stop round is included, so rounds 0 to 2 carry a draw number and round 3 stays at 0.
    // Nothing separates the four drivers, so they form one tied group.
    for (uint8_t round = 0; round <= 2; ++round) {
        EXPECT_NE(store[0].GetDrawNo(round), 0);
        for (const Driver& d : store)
            EXPECT_EQ(d.GetDrawNo(round), store[0].GetDrawNo(round)) << int(round);
    }
    EXPECT_EQ(store[0].GetDrawNo(3), 0);
}

TEST_F(SorterTest, ResultsOrderWithStableTiesAndSeparateDrawGroups) {
    Add(255, {8});
    Add(255, {10});
    Add(255, {8});
    Add(255, {10});
    Add(255, {0});
    DriverSorter sorter(All());
    sorter.SetSortType(DriverSortType_BestResult);
    std::vector<Driver*> out;
    sorter.Sort(out);
    // Members 2 and 4 lead with 10 laps, 1 and 3 follow with 8, and 5 has no result. Within a tie
    // the input order holds, and each tied pair has a draw number of its own.
    EXPECT_EQ(Members(out), (std::vector<uint16_t>{2, 4, 1, 3, 5}));
    EXPECT_EQ(store[1].GetDrawNo(0), store[3].GetDrawNo(0));
    EXPECT_EQ(store[0].GetDrawNo(0), store[2].GetDrawNo(0));
    EXPECT_NE(store[0].GetDrawNo(0), store[1].GetDrawNo(0));
    EXPECT_EQ(store[4].GetDrawNo(0), 0);

    // Qualifying position now settles both ties, so no draw group remains and the old marks must
    // go. Member 5 is dropped for having no result.
    sorter.SetTieBreak1(DriverTieBreak_QualifyingPosition);
    sorter.SetIncludeWithoutResults(false);
    out.clear();
    sorter.Sort(out);
    EXPECT_EQ(Members(out), (std::vector<uint16_t>{2, 4, 1, 3}));
    EXPECT_EQ(store[1].GetDrawNo(0), 0);  // the marks describe the last ordering only
}

// 300 groups are more than a byte can number, so a group counter of 8 bits would give two groups
// the same draw number.
TEST_F(SorterTest, ThreeHundredTiedGroupsStayApart) {
    for (uint16_t group = 0; group < 300; ++group) {
        Add(255, {static_cast<uint16_t>(group + 1)});
        Add(255, {static_cast<uint16_t>(group + 1)});
    }
    DriverSorter sorter(All());
    sorter.SetSortType(DriverSortType_BestResult);
    std::vector<Driver*> out;
    sorter.Sort(out);
    std::vector<uint16_t> draws;
    // The two drivers of a group have equal laps and so stand side by side in the sorted list.
    for (size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i]->GetDrawNo(0), out[i + 1]->GetDrawNo(0));
        draws.push_back(out[i]->GetDrawNo(0));
    }
    // unique only finds equal neighbours, so the numbers are sorted first. The smallest then comes
    // to the front, and if it isn't 0, none is.
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(std::unique(draws.begin(), draws.end()), draws.end());
    EXPECT_NE(draws.front(), 0);
}

TEST_F(SorterTest, SeededRandomOrderKeepsEveryDriver) {
    for (int i = 0; i < 12; ++i)
        Add(255, {});
    // Seeding right before the sort makes the order depend on the seed alone, so equal seeds must
    // give equal orders.
    auto randomOrder = [&](uint32_t seed) {
        SeedRandomNumbers(seed);
        DriverSorter sorter(All());
        sorter.SetSortType(DriverSortType_Random);
        std::vector<Driver*> out;
        sorter.Sort(out);
        return Members(out);
    };
    std::vector<uint16_t> first = randomOrder(7);
    EXPECT_EQ(randomOrder(7), first);
    std::vector<uint16_t> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    // Sorted back, the numbers must be the full input list: nobody lost and nobody doubled.
    EXPECT_EQ(sorted, Members(All()));
    EXPECT_NE(first, Members(All()));
    EXPECT_EQ(GetRandomNumber(0), 0u);
}

TEST_F(SorterTest, PointsPerRaceAgainstPointsOverTheWholeList) {
    Add(0, {10, 5});
    Add(0, {9, 6});
    Add(1, {8, 8});
    Add(1, {7, 0});
    struct Case {
        uint8_t mode;
        std::vector<std::vector<uint16_t>> points;
        std::vector<uint16_t> order;
    };
    // Round 1 has laps 5, 6, 8 and 0. Per race, drivers 1 and 2 get 2 and 1 points, drivers 3 and
    // 4 get 1 and 2; the totals 3, 3, 2, 4 put driver 3 first. Over the whole list the places are
    // 3, 2, 1, 4; the totals 4, 4, 4, 8 leave the first three to the tie break, which keeps them
    // in list order.
    std::vector<Case> cases = {
        {PointsMode_PerRace, {{1, 2}, {2, 1}, {1, 1}, {2, 2}}, {3, 1, 2, 4}},
        {PointsMode_WholeList, {{1, 3}, {2, 2}, {3, 1}, {4, 4}}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        DriverSorter sorter(All());
        sorter.SetSortType(DriverSortType_RoundPoints);
        sorter.SetTieBreak1(DriverTieBreak_QualifyingPosition);
        sorter.SetStopRound(1);
        sorter.SetCountingRounds(2);
        sorter.SetPointsMode(c.mode, PlaceAsPoints, LowWins);
        std::vector<Driver*> out;
        sorter.Sort(out);
        for (size_t i = 0; i < store.size(); ++i)
            EXPECT_EQ(Points(store[i]), c.points[i]) << int(c.mode) << " driver " << i;
        EXPECT_EQ(Members(out), c.order) << int(c.mode);
    }
    // The whole-list case ran last, and there driver 4 came fourth twice: 4 + 4. Points left over
    // from the per-race case would make it more.
    EXPECT_EQ(store[3].GetCountedPoints(), 8);
}

TEST_F(SorterTest, EmptyResultsEarnTheLastPlace) {
    Add(0, {10});
    Add(0, {0});
    Add(0, {0});
    Add(0, {9});
    DriverSorter sorter(All());
    sorter.SetPointsMode(PointsMode_PerRace, PlaceAsPoints, LowWins);
    std::vector<Driver*> out;
    sorter.Sort(out);
    EXPECT_EQ(Points(store[0]), std::vector<uint16_t>{1});
    EXPECT_EQ(Points(store[3]), std::vector<uint16_t>{2});
    // Both empty results get position 3 of the four, hence 4 points, rather than sharing the next
    // free place and its 3.
    EXPECT_EQ(Points(store[1]), std::vector<uint16_t>{4});
    EXPECT_EQ(Points(store[2]), std::vector<uint16_t>{4});
}

TEST_F(SorterTest, FinalsOrderHoldsOnlyDriversOfAFinal) {
    Add(2, {10});  // no final, first in the list
    Add(1, {7});
    Add(0, {5});
    Add(0, {6});
    Add(255, {9});
    DriverSorter sorter(All());
    sorter.SetSortType(DriverSortType_FinalThenPoints);
    sorter.SetPointsMode(PointsMode_PerRace, TenForTheWinner, HighWins);
    sorter.SetCountingRounds(1);
    std::vector<Driver*> out;
    sorter.Sort(out);
    // The final counts before the points: member 2 won race 1 with 10 points, yet stands behind
    // member 3, who has 9 from race 0.
    EXPECT_EQ(Members(out), (std::vector<uint16_t>{4, 3, 2}));
    EXPECT_EQ(Points(store[3]), std::vector<uint16_t>{10});
    EXPECT_TRUE(Points(store[0]).empty());
    EXPECT_EQ(store[0].GetCountedPoints(), 0);
    EXPECT_TRUE(Points(store[4]).empty());
}

TEST_F(SorterTest, MissingMembersAreLeftOut) {
    // Member 2 is missing from the archive on purpose, though a driver with that number is added
    // below.
    gArchive.New();
    gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 0, 10, {}, 255, 255, 0, 0), true);
    gArchive.AddMember(ArchiveMember(3, "Cy Doe", 0, 0, 90, {}, 255, 255, 0, 0), true);
    for (int i = 0; i < 3; ++i)
        Add(255, {});
    DriverSorter sorter(All());
    sorter.SetSortType(DriverSortType_Ability);
    std::vector<Driver*> out;
    sorter.Sort(out);
    EXPECT_EQ(Members(out), (std::vector<uint16_t>{3, 1}));
    // The archive is global, so its members would otherwise still be there for the tests that
    // follow.
    gArchive.Reset(false);
}

TEST(RoundPoints, CalculateSortsBestFirstAndCountsTheFirstN) {
    RoundPoints points;
    for (uint8_t p : {3, 1, 2})
        points.AddPoints(p);
    // The best two of 3, 1, 2 are 1 and 2, so the total is 3.
    points.Calculate(2, LowWins);
    EXPECT_EQ(points.GetCountedTotal(), 3);
    RoundPoints other;
    for (uint8_t p : {1, 3, 2})
        other.AddPoints(p);
    // Asking for five of three rounds counts just the three: 1 + 2 + 3 = 6.
    other.Calculate(5, LowWins);
    EXPECT_EQ(other.GetCountedTotal(), 6);
    // Sorted, both hold 1, 2, 3, so each position ties although the totals differ.
    for (uint8_t position = 0; position < 3; ++position)
        EXPECT_EQ(points.CompareSortedAt(other, position), 2);
    EXPECT_EQ(points.CompareTotals(other), 1);
    std::vector<uint16_t> inRoundOrder;
    // Calculate must leave the points by round as they were added.
    points.CopyPoints(inRoundOrder);
    EXPECT_EQ(inRoundOrder, (std::vector<uint16_t>{3, 1, 2}));
}

}  // namespace
