/*
 * Exercises a driver booked in a meeting: its limits and lock, change reports, filter matching,
 * ordering against a rival, and its record as bytes. A driver carries a member number, while name,
 * class, ability and member type come from gArchive, so several tests steer a driver by editing
 * the archive. The fixture rebuilds that archive and installs the static hooks on Driver before a
 * test body runs. The ordering tests fill round results or points through the helpers and then
 * check the code that Compare returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/DriverFilter.h"
#include "model/meeting/DriverList.h"
#include "model/seeding/DriverSorter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

// Uses the same answers as Driver::Compare: 1 puts the first value ahead, 0 the second, and 2 is a
// tie. Fewer points win, so LowWins(1, 3) is 1.
uint8_t LowWins(uint16_t a, uint16_t b) { return a < b ? 1 : a > b ? 0 : 2; }
// Races 0 and 1 are finals A and B; the others are no finals.
uint8_t TwoFinals(uint8_t race) { return race < 2 ? race : 255; }

// Lives at namespace scope because the callback installed in SetUp captures nothing. An entry is
// the flag that one report carried.
std::vector<bool> driverCalls;

void SetResult(Driver& d, uint8_t round, uint16_t laps, uint32_t time, uint32_t bestLap = 0) {
    RaceResult& r = d.GetRoundResult(round);
    r.SetLaps(laps);
    r.SetTime(time);
    r.SetBestLap(bestLap);
}

// Old points are cleared first, so the list replaces them and its first value belongs to round 0.
// The best rounds by LowWins then count: {1, 3} with one counting keeps the 1 and leaves out the
// 3.
void SetPoints(Driver& d, const std::vector<uint8_t>& points, uint8_t counting) {
    d.ClearRoundPoints();
    for (uint8_t p : points)
        d.AddRoundPoints(p);
    d.CalculatePoints(counting, LowWins);
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        gArchive.New();
        // The two members share class 0 and ability 50, so a case about either must edit one of
        // them. They differ in formula, 0 against 1, and in member type, 1 against 255 for none.
        gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 0, 50, {}, 255, 1, 0, 0), true);
        gArchive.AddMember(ArchiveMember(2, "Bob Ray", 0, 1, 50, {}, 255, 255, 0, 0), true);
        Driver::SetFinalLetterSource(TwoFinals);
        Driver::SetChangedCallback([](bool saved) { driverCalls.push_back(saved); });
        driverCalls.clear();
    }
    void TearDown() override {
        EXPECT_EQ(DumpsWritten(), 0);
        // The hook is static and would outlive this test, so it is removed before the archive is
        // reset.
        Driver::SetChangedCallback(nullptr);
        gArchive.Reset(false);
    }

    TempHome home;
};

TEST_F(DriverTest, RaceAndRoundLimits) {
    Driver d;
    // Races count from 0 and 255 means none. Race 25 is beyond the table and is stored as none
    // with an empty text, while race 3 reads as "4".
    d.SetRace(25);
    EXPECT_EQ(d.GetRace(), 255);
    EXPECT_EQ(d.GetRaceText(), "");
    d.SetRace(3);
    EXPECT_EQ(d.GetRaceText(), "4");
    d.Lock();
    // A locked driver still accepts the value it already holds; only a real change throws. The car
    // number was never set, so 255 is no change.
    EXPECT_NO_THROW(d.SetRace(3));
    EXPECT_NO_THROW(d.SetCarNo(255));
    // The plus sign turns each lambda into a plain function pointer, which gives the three one
    // common type for the list to deduce.
    for (auto change : {+[](Driver& x) { x.SetRace(4); }, +[](Driver& x) { x.SetCarNo(0); },
                        +[](Driver& x) { x.SetMemberNo(9); }}) {
        try {
            change(d);
            ADD_FAILURE();
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), 30);
        }
    }
    try {
        // Rounds run from 0 to 14, and the message counts from 1, so index 15 is reported as 16.
        d.GetRoundResult(15);
        ADD_FAILURE();
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(e.GetText(), "16 is not a valid round number.");
    }
    EXPECT_THROW(d.SetDrawNo(15, 1), InvalidValueException);
}

TEST_F(DriverTest, CrystalsAndTexts) {
    Driver d(1, true, 0, 4, 7, 0);
    EXPECT_FALSE(d.IsCrystalChanged());
    EXPECT_EQ(d.GetCarNoText(), "5");
    EXPECT_STREQ(d.GetPaidText(), "Paid");
    // Sets the baseline for IsCrystalChanged to 7. Accepting the suggested 9 then counts as a
    // change and empties the suggestion to 255.
    d.RememberCrystal();
    EXPECT_FALSE(d.IsCrystalChanged());
    d.SetSuggestedCrystal(9);
    d.AcceptSuggestedCrystal();
    EXPECT_EQ(d.GetCrystal(), 9);
    EXPECT_EQ(d.GetSuggestedCrystal(), 255);
    EXPECT_TRUE(d.IsCrystalChanged());
}

TEST_F(DriverTest, ChangesAreReportedOnceDriversJoinedAndAScratchDriverSilencesNothing) {
    Driver booked(1, false, 0, 0, 255, 0);
    booked.Hold();
    Driver::ResumeNotifications();
    booked.SetPaid(true);
    Driver scratch;  // built, never booked
    // Repeats the value already stored, which is why four setter calls are expected to give three
    // reports.
    booked.SetPaid(true);
    booked.GetRoundResult(2).SetLaps(5);
    booked.SetTransponder(1234);
    EXPECT_EQ(driverCalls, (std::vector<bool>{false, false, false}));
    (void)scratch;
}

TEST_F(DriverTest, FilterNeedsTheMemberOnlyForWhatItAsks) {
    // Member 77 is not in the archive, so ghost shows which filters need a lookup: an empty filter
    // matches it, one on member types throws.
    Driver ann(1, false, 3, 0, 255, 0), bob(2, false, 4, 0, 255, 0), ghost(77, false, 3, 0, 255, 0);
    DriverFilter any;
    EXPECT_TRUE(ghost.Matches(any));
    DriverFilter race3;
    race3.race = 3;
    EXPECT_TRUE(ann.Matches(race3));
    EXPECT_FALSE(bob.Matches(race3));

    DriverFilter juniorsOut;
    juniorsOut.memberTypes[0] = 0;
    EXPECT_TRUE(ann.Matches(juniorsOut));   // member type 1
    EXPECT_FALSE(bob.Matches(juniorsOut));  // no member type: only when every flag is set
    EXPECT_THROW(ghost.Matches(juniorsOut), UnknownMemberException);

    DriverFilter formula1;
    formula1.formula = 1;
    EXPECT_FALSE(ann.Matches(formula1));
    EXPECT_TRUE(bob.Matches(formula1));
    // An untouched class set limits nothing, as race3 matching Ann shows. Once it holds class 1,
    // her archive class 0 no longer passes.
    DriverFilter class1;
    class1.classes.Set(1);
    EXPECT_FALSE(ann.Matches(class1));
}

struct CompareCase {
    const char* what;
    std::function<void(Driver&, Driver&)> setup;
    // The order criterion, two tie-breaks tried in turn when it ties, and how many rounds count.
    uint8_t key, tieBreak1, tieBreak2, n;
    // 1 when a goes first, 0 when b does, 2 for a tie, and 3 when the order is by final and a is
    // in none.
    uint8_t expected;
};

TEST_F(DriverTest, EveryKeyAndTieBreak) {
    auto equalResults = [](Driver& a, Driver& b) {
        SetResult(a, 0, 10, 5000);
        SetResult(b, 0, 10, 5000);
    };
    // With one round counting, points {1, 3} and {2, 1} tie on a best of 1, so countback compares
    // the leftover 3 and 2 and b wins. With two counting, {3, 1} and {2, 2} both total 4, and the
    // single 1 puts a ahead.
    std::vector<CompareCase> cases = {
        {"best result: fewer laps", [](Driver& a, Driver& b) { SetResult(a, 0, 9, 1000); SetResult(b, 1, 10, 9000); },
         DriverSortType_BestResult, 0, 0, 1, 0},
        {"best result: quicker time", [](Driver& a, Driver& b) { SetResult(a, 1, 10, 4000); SetResult(b, 0, 10, 5000); },
         DriverSortType_BestResult, 0, 0, 1, 1},
        {"best result: equal, no tie-breaks", equalResults, DriverSortType_BestResult, 0, 0, 1, 2},
        {"round points: lower total", [](Driver& a, Driver& b) { SetPoints(a, {1, 2}, 2); SetPoints(b, {1, 3}, 2); },
         DriverSortType_RoundPoints, 0, 0, 2, 1},
        {"best lap: none is last", [](Driver& a, Driver& b) { SetResult(a, 0, 5, 900); SetResult(b, 0, 5, 900, 2500); },
         DriverSortType_BestLap, 0, 0, 1, 0},
        {"no order", equalResults, DriverSortType_None, 0, 0, 1, 2},
        {"final A before B", [](Driver& a, Driver& b) { a.SetRace(0); b.SetRace(1); }, DriverSortType_FinalThenPoints,
         0, 0, 1, 1},
        {"a final before none", [](Driver& a, Driver& b) { a.SetRace(1); b.SetRace(2); },
         DriverSortType_FinalThenPoints, 0, 0, 1, 1},
        {"no final", [](Driver& a, Driver& b) { a.SetRace(2); b.SetRace(0); }, DriverSortType_FinalThenPoints, 0, 0, 1,
         3},
        {"same final: points", [](Driver& a, Driver& b) { a.SetRace(1); b.SetRace(1); SetPoints(a, {4}, 1); SetPoints(b, {2}, 1); },
         DriverSortType_FinalThenPoints, 0, 0, 1, 0},
        {"ability: higher first", [](Driver&, Driver&) { gArchive.GetMember(1).SetAbility(80); },
         DriverSortType_Ability, 0, 0, 1, 1},
        {"name: never equal", [](Driver&, Driver&) { gArchive.GetMember(2).SetName("ann LEE"); }, DriverSortType_Name, 0,
         0, 1, 1},
        {"name: surname", [](Driver&, Driver&) { gArchive.GetMember(2).SetName("Zed Adams"); }, DriverSortType_Name, 0,
         0, 1, 0},
        {"car number: lower first", [](Driver& a, Driver& b) { a.SetCarNo(2); b.SetCarNo(1); },
         DriverSortType_CarNumber, 0, 0, 1, 0},
        {"archive class: lower first", [](Driver&, Driver&) { gArchive.GetMember(1).SetClass(1); },
         DriverSortType_ArchiveClass, 0, 0, 1, 0},
        {"member number: lower first", nullptr, DriverSortType_MemberNumber, 0, 0, 1, 1},
        {"qualifying position", [&](Driver& a, Driver& b) { equalResults(a, b); a.SetCarNo(3); b.SetCarNo(0); },
         DriverSortType_BestResult, DriverTieBreak_QualifyingPosition, 0, 1, 0},
        {"second tie-break decides", [](Driver& a, Driver& b) { a.SetCarNo(3); b.SetCarNo(3); },
         DriverSortType_None, DriverTieBreak_QualifyingPosition, DriverTieBreak_Name, 1, 1},
        {"best points", [](Driver& a, Driver& b) { SetPoints(a, {3, 1}, 2); SetPoints(b, {2, 2}, 2); },
         DriverSortType_None, DriverTieBreak_BestPoints, 0, 2, 1},
        {"countback: the rounds that do not count", [](Driver& a, Driver& b) { SetPoints(a, {1, 3}, 1); SetPoints(b, {2, 1}, 1); },
         DriverSortType_None, DriverTieBreak_BestPoints, DriverTieBreak_Countback, 1, 0},
        {"single best points", [](Driver& a, Driver& b) { SetPoints(a, {2, 1}, 2); SetPoints(b, {1, 9}, 2); },
         DriverSortType_None, DriverTieBreak_SingleBestPoints, 0, 2, 2},
        {"total of all rounds", [](Driver& a, Driver& b) {
             // Laps are summed before time is looked at: 5 + 5 = 10 beats 6 + 3 = 9.
             SetResult(a, 0, 5, 1000); SetResult(a, 1, 5, 1000); SetResult(b, 0, 6, 3000); SetResult(b, 1, 3, 500); },
         DriverSortType_None, DriverTieBreak_TotalAllRounds, 0, 2, 1},
        {"total of the counting rounds", [](Driver& a, Driver& b) {
             // Only the round with the better points counts: round 1 with 9 laps for a, round 0
             // with 8 laps for b, so a wins.
             SetResult(a, 0, 5, 1000); SetResult(a, 1, 9, 1000); SetPoints(a, {2, 1}, 1);
             SetResult(b, 0, 8, 1000); SetResult(b, 1, 1, 1000); SetPoints(b, {1, 2}, 1); },
         DriverSortType_None, DriverTieBreak_TotalCountingRounds, 0, 1, 1},
        {"best round on points, equal points by result", [](Driver& a, Driver& b) {
             // Both rounds of a have 1 point, so the better result, 7 laps, is taken and beats the
             // 6 laps of b. The 9 laps of b stay out because that round has 2 points.
             SetResult(a, 0, 5, 1000); SetResult(a, 1, 7, 1000); SetPoints(a, {1, 1}, 1);
             SetResult(b, 0, 6, 1000); SetResult(b, 1, 9, 1000); SetPoints(b, {1, 2}, 1); },
         DriverSortType_None, DriverTieBreak_BestRound, 0, 1, 1},
        {"FTD", [](Driver& a, Driver& b) { SetResult(a, 1, 10, 6000); SetResult(b, 0, 10, 5999); },
         DriverSortType_None, DriverTieBreak_FTD, 0, 2, 0},
    };
    for (const CompareCase& c : cases) {
        // Cases edit names, classes and abilities in the archive, so it is rebuilt for each one;
        // otherwise an edit would leak into the next.
        SetUp();
        Driver a(1, false, 255, 255, 255, 0), b(2, false, 255, 255, 255, 0);
        // The member number case has no setup, and calling an empty std::function throws.
        if (c.setup)
            c.setup(a, b);
        EXPECT_EQ(a.Compare(&b, c.key, c.tieBreak1, c.tieBreak2, 0, 1, c.n), c.expected) << c.what;
    }
    Driver lone(1, false, 0, 0, 255, 0);
    EXPECT_EQ(lone.Compare(nullptr, 0, 0, 0, 0, 0, 1), 1);
}

TEST_F(DriverTest, ResultTieBreaksKeepTheValuesCompared) {
    Driver a(1, false, 255, 255, 255, 0), b(2, false, 255, 255, 255, 0);
    // Over both rounds a totals 5 + 6 = 11 laps in 1000 + 2000 = 3000, exactly what b has in round
    // 1 alone, so the totals tie.
    SetResult(a, 0, 5, 1000, 180);
    SetResult(a, 1, 6, 2000, 170);
    SetResult(b, 1, 11, 3000, 160);
    EXPECT_EQ(a.Compare(&b, DriverSortType_None, DriverTieBreak_TotalAllRounds, 0, 0, 1, 2), 2);
    EXPECT_EQ(a.GetTieBreakResult().GetLaps(), 11);
    EXPECT_EQ(a.GetTieBreakResult().GetTime(), 3000u);
    // A total is no single round, so it carries no best lap.
    EXPECT_EQ(a.GetTieBreakResult().GetBestLap(), 0u);
    EXPECT_EQ(b.GetTieBreakResult().GetTime(), 3000u);
    EXPECT_NE(a.GetDrawNo(0), 0);
    EXPECT_EQ(a.GetDrawNo(1), b.GetDrawNo(1));

    // This tie-break keeps one whole round instead of a sum, so the best lap of b survives in the
    // kept result.
    a.Compare(&b, DriverSortType_None, DriverTieBreak_FTD, 0, 0, 1, 2);
    EXPECT_EQ(b.GetTieBreakResult().GetBestLap(), 160u);
    a.ClearTieData(0, 1);
    EXPECT_EQ(a.GetTieBreakResult().GetLaps(), 0);
    EXPECT_EQ(a.GetDrawNo(0), 0);
}

TEST_F(DriverTest, RecordRoundTripsAndReadsRacesAboveTheTableAsNone) {
    Driver d(2, true, 25, 7, 4, 3000000);
    d.SetExcludeFromFinalsSort(true);
    RaceResult& r = d.GetRoundResult(14);
    r.SetLaps(2);
    r.SetTime(6100);
    r.AddLapTime(3000);
    r.AddLapTime(3100);
    // Fields take 14 bytes, the 15 rounds 12 each and the two lap times 4 each: 14 + 180 + 8 =
    // 202.
    EXPECT_EQ(d.GetRecordSize(), 14u + 15 * 12 + 8);
    std::vector<uint8_t> bytes = WrittenBytes([&](RecordOutput* f) { d.WriteRecord(f); });
    // The size value leaves out the 4-byte size in front of the driver and of each round, so the
    // file holds 202 + 16 * 4 = 266 bytes.
    EXPECT_EQ(bytes.size(), 4u + 14 + 15 * 16 + 8);
    // The constructor and the writer pass race 25 through unchanged; reading is what turns it into
    // 255.
    EXPECT_EQ(bytes[7], 25);

    Driver back;
    // A marker behind the record: finding it next proves that the read stopped exactly at the
    // record's end.
    bytes.push_back(0x42);
    FilePtr file = FileHolding(bytes);
    EXPECT_EQ(back.ReadRecord(file.get()), d.GetRecordSize());
    EXPECT_EQ(NextByte(file.get()), 0x42);
    EXPECT_EQ(back.GetMemberNumber(), 2);
    EXPECT_EQ(back.GetRace(), 255);
    EXPECT_EQ(back.GetCarNo(), 7);
    EXPECT_EQ(back.GetCrystal(), 4);
    EXPECT_EQ(back.GetTransponder(), 3000000u);
    EXPECT_TRUE(back.GetExcludeFromFinalsSort());
    EXPECT_EQ(back.GetRoundResult(14).GetLapTimes(), (std::vector<uint32_t>{3000, 3100}));
    EXPECT_EQ(back.GetRoundResult(14).GetTime(), 6100u);

    back.Lock();
    FilePtr again = FileHolding(bytes);
    EXPECT_THROW(back.ReadRecord(again.get()), VantrelException);
}

TEST_F(DriverTest, DriverListsKnowWhetherTheyHoldOneClass) {
    // Member 99 is not in the archive, and the list must still answer, judging by the other two.
    Driver ann(1, false, 0, 0, 255, 0), bob(2, false, 0, 1, 255, 0), ghost(99, false, 0, 2, 255, 0);
    DriverList list("Heat 1");
    list.GetDrivers() = {&ann, &bob, &ghost};
    EXPECT_TRUE(list.HasSingleClass());
    gArchive.GetMember(2).SetClass(3);
    EXPECT_FALSE(list.HasSingleClass());
    // Class 255 means none and does not count as a second class, so Ann's class 0 stands alone
    // again.
    gArchive.GetMember(2).SetClass(255);
    EXPECT_TRUE(list.HasSingleClass());
    std::vector<DriverList> lists(2);
    lists[1].SetTitle("Final");
    std::vector<const char*> titles;
    GetDriverListTitles(lists, titles);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_STREQ(titles[0], "");
    EXPECT_STREQ(titles[1], "Final");
}

}  // namespace
