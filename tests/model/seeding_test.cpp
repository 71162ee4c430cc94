/*
 * Checks how drivers are sorted into heats and finals, ordered by results, moved between races and
 * given crystals. The tests work on the global meeting and archive: SetUp empties them, Book fills
 * both with matching members and drivers, Sort stores the sort settings and runs the sort, and
 * MembersOf reads a race back. Many tests are tables of cases that call SetUp again for each row,
 * because the globals would carry one row's state into the next. Races, rounds and slots count
 * from 0, and 255 stands for no race, slot or position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/seeding/DriverOrder.h"
#include "model/seeding/RaceSortInfo.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "support/DumpAllowance.h"
#include "support/ExceptionText.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

class SeedingTest : public ::testing::Test {
protected:
    // Besides the framework, table-driven tests call this for every row. It resets global state
    // only; the fixture's own folder stays the same for the whole test.
    void SetUp() override {
        gCrystalDatabase.SelectRegion(0);
        gSettings.ClearBlockedCrystals();
        gArchive.New();
        gMeeting.New(true);
    }

    // Books members first..first+count-1 of a class, each with its own crystal; the lower the
    // number, the higher the ability.
    void Book(uint16_t first, uint16_t count, uint8_t classIndex) {
        // Crystals repeat after 40 members and abilities after 100: members 1 and 41 would share
        // crystal 1, and member 101 has ability 99 like member 1. The order by ability therefore
        // holds within a block such as 1 to 25 or 101 to 110, not across blocks.
        for (uint16_t member = first; member < first + count; ++member) {
            uint8_t crystal = static_cast<uint8_t>(member % 40);
            gArchive.AddMember(
                ArchiveMember(member, "A Driver", classIndex, 255, 100 - member % 100, {crystal}, 255, 255, 0, 0),
                true);
            gMeeting.AddDriver(Driver(member, false, 255, 255, crystal, 0));
        }
    }

    // Overwrites type, mode and the consistent flag on every call, so a flag from an earlier sort
    // does not linger. Race sizes are left alone; a test that needs another size sets it before
    // calling.
    void Sort(uint8_t type, uint8_t mode, bool consistent = false) {
        RaceSortInfo& info = gMeeting.GetRaceSortInfo();
        info.SetSortType(type);
        info.SetSortMode(mode);
        info.SetConsistentRaceSizes(consistent);
        gMeeting.SortRaces();
    }

    Driver& DriverOf(uint16_t member) { return gMeeting.GetBookedDriver(member); }

    std::vector<uint16_t> MembersOf(uint8_t race) {
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        std::vector<uint16_t> members;
        for (Driver* d : drivers)
            members.push_back(d->GetMemberNumber());
        return members;
    }

    // Every result gets the same time, so the laps alone separate two drivers, and equal laps make
    // a true tie.
    void SetResult(uint16_t member, uint8_t round, uint16_t laps) {
        RaceResult& result = DriverOf(member).GetRoundResult(round);
        result.SetLaps(laps);
        result.SetTime(30000);
    }

    TempHome home;
};

struct SizeCase {
    uint16_t drivers;
    uint8_t raceSize;
    bool consistent;
    std::vector<uint8_t> sizes;  // from the group's first race to its last
};

// With 23 drivers at size 10, the plain fill leaves the remainder of 3 to the first race.
// Consistent sizes spread the same three races as 7, 8, 8. For 16 at size 5, four races are needed
// and come out as 4 each, below the size asked for.
TEST_F(SeedingTest, FillsTheGroupsRacesFromTheTop) {
    const std::vector<SizeCase> cases = {
        {23, 10, false, {3, 10, 10}},
        {23, 10, true, {7, 8, 8}},
        {16, 5, true, {4, 4, 4, 4}},
    };
    for (const SizeCase& c : cases) {
        SetUp();
        Book(1, c.drivers, 0);
        // Set after SetUp, which starts a new meeting, and before Sort, which reads it.
        gMeeting.GetRaceSortInfo().SetRaceSize(0, c.raceSize);
        Sort(DriverOrder_Ability, MeetingPhase_Qualifying, c.consistent);
        std::string what = std::to_string(c.drivers) + " at " + std::to_string(c.raceSize);
        uint8_t races = static_cast<uint8_t>(c.sizes.size());
        ASSERT_EQ(gMeeting.GetNoOfRaces(), races) << what;
        // The best by ability fill the last race (final A) in car order, the next the race below.
        uint16_t next = 1;
        // Walks from the last race down while next keeps counting up. For sizes 3, 10, 10, race 2
        // must hold members 1 to 10, race 1 members 11 to 20 and race 0 members 21 to 23.
        for (int race = races - 1; race >= 0; --race) {
            const Race& r = gMeeting.GetRaceTable().GetRaceRecord(race);
            EXPECT_EQ(r.GetCarCount(), c.sizes[race]) << what << " race " << race;
            // Letter index 0 is final A and belongs to the last race: of three races, race 2 has
            // index 0 and race 0 has index 2.
            EXPECT_EQ(r.GetFinalLetterIndex(), races - 1 - race) << what;
            EXPECT_EQ(r.GetClassGroup(), 0) << what;
            for (uint8_t slot = 0; slot < c.sizes[race]; ++slot, ++next)
                EXPECT_EQ(r.GetMember(slot), next) << what << " race " << race << " slot " << int(slot);
        }
        if (races == 0) {
            EXPECT_EQ(DriverOf(1).GetRace(), 255) << what;
        }
    }
}

TEST_F(SeedingTest, SeededHeatsShareNoCrystal) {
    // Everybody turns up on crystal 5; each also owns one crystal nobody else has.
    for (uint16_t member = 1; member <= 12; ++member) {
        // The second crystals are the even numbers from 10 to 32. No two of them are equal or
        // adjacent, and none is next to 5, so an allocation that also keeps the two-crystal
        // spacing exists.
        gArchive.AddMember(ArchiveMember(member, "A Driver", 0, 255, 50, {5, uint8_t(8 + 2 * member)}, 255, 255, 0, 0),
                           true);
        gMeeting.AddDriver(Driver(member, false, 255, 255, 5, 0));
    }
    gMeeting.GetRaceSortInfo().SetRaceSize(0, 6);
    gMeeting.GetRaceSortInfo().SetTwoCrystalSpacing(true);
    gMeeting.GetRaceSortInfo().SetAvoidConsecutiveClashes(true);
    Sort(DriverOrder_Random, MeetingPhase_Qualifying);
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 2);
    // Races in which somebody still drives on crystal 5. Within a race one driver may keep it; the
    // rule on consecutive clashes allows it in only one of the two neighbouring races.
    std::set<uint8_t> onFive;
    for (uint8_t race = 0; race < 2; ++race) {
        std::set<uint8_t> used;
        for (uint16_t member : MembersOf(race)) {
            uint8_t crystal = DriverOf(member).GetCrystal();
            EXPECT_NE(crystal, cNoCrystal) << "member " << member;
            EXPECT_TRUE(used.insert(crystal).second) << "race " << int(race) << " crystal " << int(crystal);
            if (crystal == 5)
                onFive.insert(race);
        }
    }
    EXPECT_LE(onFive.size(), 1u) << "crystal 5 in both races";
}

// Group 1 runs first, so its five drivers form race 0. Group 0 follows with twelve drivers at the
// default size of 10: race 1 takes the remaining two, members 11 and 12, as final B, and race 2
// the best ten as final A.
TEST_F(SeedingTest, GroupsFollowTheirRunningOrder) {
    Book(1, 12, 0);
    Book(101, 5, 1);
    gMeeting.GetClassGroup(0).SetRunningOrder(1);
    gMeeting.GetClassGroup(1).SetRunningOrder(0);
    Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 3);
    EXPECT_EQ(MembersOf(0), (std::vector<uint16_t>{101, 102, 103, 104, 105}));
    EXPECT_EQ(gMeeting.GetRaceClassGroup(0), 1);
    EXPECT_EQ(gMeeting.GetRaceClassGroup(1), 0);
    EXPECT_EQ(gMeeting.GetRaceClassGroup(2), 0);
    EXPECT_EQ(MembersOf(1), (std::vector<uint16_t>{11, 12}));
    EXPECT_EQ(gMeeting.GetRace(2).GetFinalLetter(), 'A');
    EXPECT_EQ(gMeeting.GetRace(1).GetFinalLetter(), 'B');

    // The race-sort dialog counts group after group into one list: each count is its group's alone.
    std::vector<Driver*> list;
    // Sized for a full table, as the number of races is known only after the count.
    uint8_t sizes[Meeting::cMaxNoOfRaces];
    EXPECT_EQ(gMeeting.CalculateRaces(0, 10, false, DriverOrder_Ability, MeetingPhase_Qualifying, list, sizes), 2);
    // The same list and sizes go in again without being cleared. If the second count added to the
    // first, the list would hold 17 drivers and not 5, and sizes[0] would still be group 0's.
    EXPECT_EQ(gMeeting.CalculateRaces(1, 10, false, DriverOrder_Ability, MeetingPhase_Qualifying, list, sizes), 1);
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(sizes[0], 5);
}

TEST_F(SeedingTest, SortingTheFinalsSwitchesThePhase) {
    Book(1, 4, 0);
    gMeeting.SetQualifyingRounds(2);
    gMeeting.SetFinalRounds(1);
    Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
    // Moves the meeting on to round 1, so that the return to round 0 after the finals sort is
    // visible.
    gMeeting.SetCurrentRaceAndRound(0, 1);
    // The results lie in different rounds, so the sort has to take each driver's best over
    // qualifying: 12 laps for member 2, 11 for member 3, 10 for member 1. Member 4 has none and
    // ends up without a race.
    SetResult(1, 0, 10);
    SetResult(2, 1, 12);
    SetResult(3, 0, 11);
    // Copied before the finals sort, since that sort may hand out other crystals. The ones used in
    // qualifying must become the confirmed crystals, also for member 4, who gets no final.
    std::vector<uint8_t> crystals;
    for (uint16_t member = 1; member <= 4; ++member)
        crystals.push_back(DriverOf(member).GetCrystal());

    Sort(DriverOrder_QualifyingWithResults, MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetCurrentRace(), 0);
    EXPECT_EQ(gMeeting.GetCurrentRound(), 0);
    EXPECT_EQ(MembersOf(0), (std::vector<uint16_t>{2, 3, 1}));
    EXPECT_EQ(DriverOf(4).GetRace(), 255);
    for (uint16_t member = 1; member <= 4; ++member)
        EXPECT_EQ(DriverOf(member).GetConfirmedCrystal(), crystals[member - 1]);
}

// Mode 0 and the qualifying mode both leave the phase as it is, even once the finals have begun.
// The races are still sorted in every row, which the last check of the loop proves.
TEST_F(SeedingTest, OnlyAFinalsSortFromQualifyingChangesThePhase) {
    struct Case {
        bool finalsFirst;
        uint8_t mode;
        uint8_t phase;
    };
    for (const Case& c : std::vector<Case>{{false, 0, MeetingPhase_Qualifying},
                                           {false, MeetingPhase_Qualifying, MeetingPhase_Qualifying},
                                           {true, MeetingPhase_Qualifying, MeetingPhase_Finals},
                                           {true, 0, MeetingPhase_Finals}}) {
        SetUp();
        Book(1, 3, 0);
        gMeeting.SetQualifyingRounds(1);
        gMeeting.SetFinalRounds(1);
        // Puts the meeting into the finals without a sort, so the phase found after the sort can
        // only be one that was kept.
        if (c.finalsFirst)
            gMeeting.StartFinals();
        Sort(DriverOrder_Ability, c.mode);
        EXPECT_EQ(gMeeting.GetPhase(), c.phase) << int(c.mode);
        EXPECT_EQ(MembersOf(0), (std::vector<uint16_t>{1, 2, 3}));
    }
}

TEST_F(SeedingTest, KeepingTheRacesOnlyAllocatesCrystals) {
    Book(1, 3, 0);
    gMeeting.SetQualifyingRounds(1);
    gMeeting.SetFinalRounds(1);
    Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
    CarPosition previous;
    // Slot 5 leaves a gap after the two other cars. A sort that rebuilt the race would close it,
    // so finding member 3 there afterwards proves that the places were kept.
    gMeeting.MoveDriverToRace(0, 5, 3, previous, false);
    // Two drivers of one race on the same crystal give the allocation a clash to resolve.
    DriverOf(3).SetCrystal(DriverOf(1).GetCrystal());
    Sort(DriverOrder_KeepRaces, MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 5), 3);
    // Unlike a finals sort that builds new races, keeping the races confirms no crystal, although
    // the phase changes here too.
    EXPECT_EQ(DriverOf(1).GetConfirmedCrystal(), cNoCrystal);
    EXPECT_NE(DriverOf(3).GetCrystal(), DriverOf(1).GetCrystal());
}

TEST_F(SeedingTest, ARefusedSortLeavesTheOldHeats) {
    Book(1, 15, 0);
    Book(101, 10, 1);
    gMeeting.SetQualifyingRounds(1);
    gMeeting.SetFinalRounds(1);
    Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 3);
    // Fifteen drivers and ten drivers at the default size make two races and one. The members of
    // each are copied, because the refused sort must not have touched them.
    std::vector<std::vector<uint16_t>> before = {MembersOf(0), MembersOf(1), MembersOf(2)};

    // 15 and 10 races of one car each: 25 races are more than the table holds.
    gMeeting.GetRaceSortInfo().SetRaceSize(0, 1);
    gMeeting.GetRaceSortInfo().SetRaceSize(1, 1);
    try {
        Sort(DriverOrder_Ability, MeetingPhase_Finals);
        FAIL() << "sort accepted";
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(TextOf(e), "1 is not a valid race size, as this will generate too many races.");
    }
    // The refusal has to come before anything is changed: phase, number of races, the table and
    // each driver's own race. Member 1 is the best of group 0 and so still belongs to race 1, that
    // group's final A.
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Qualifying);
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 3);
    EXPECT_EQ((std::vector<std::vector<uint16_t>>{MembersOf(0), MembersOf(1), MembersOf(2)}), before);
    EXPECT_EQ(DriverOf(1).GetRace(), 1);
}

// A sort that would place no driver: refused with its reason, the heats and the phase as they were.
TEST_F(SeedingTest, ASortThatWouldPlaceNoDriverIsRefused) {
    struct Case {
        const char* what;
        uint8_t qualifying;
        uint8_t order;
        bool excluded;  // every driver left out of the finals sort
        std::string text;
    };
    const std::vector<Case> cases = {
        {"finals on qualifying results without qualifying rounds", 0, DriverOrder_QualifyingWithResults, false,
         "There are no qualifying rounds."},
        {"finals on qualifying results, nobody with a result", 2, DriverOrder_QualifyingWithResults, false,
         "There are no drivers to sort."},
        {"finals by ability, everybody left out", 2, DriverOrder_Ability, true, "There are no drivers to sort."},
    };
    for (const Case& c : cases) {
        // Each row starts with valid heats of five drivers, so a refused sort has something it
        // could have destroyed.
        SetUp();
        Book(1, 5, 0);
        gMeeting.SetQualifyingRounds(2);
        gMeeting.SetFinalRounds(1);
        Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
        // Changed only after the heats were sorted with two rounds. The first row cuts the number
        // to 0 and so meets the missing rounds; the others keep 2 and fail for lack of drivers.
        gMeeting.SetQualifyingRounds(c.qualifying);
        for (uint16_t member = 1; member <= 5; ++member)
            DriverOf(member).SetExcludeFromFinalsSort(c.excluded);
        const std::vector<uint16_t> before = MembersOf(0);
        try {
            Sort(c.order, MeetingPhase_Finals);
            // Does not leave the test, unlike FAIL, so the checks below and the remaining rows
            // still run.
            ADD_FAILURE() << c.what << ": sort accepted";
        } catch (const VantrelException& e) {
            EXPECT_EQ(TextOf(e), c.text) << c.what;
        }
        EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Qualifying) << c.what;
        EXPECT_EQ(gMeeting.GetNoOfRaces(), 1) << c.what;
        EXPECT_EQ(MembersOf(0), before) << c.what;
    }
    // Nobody booked: nothing to sort into heats either.
    SetUp();
    gMeeting.SetQualifyingRounds(1);
    EXPECT_THROW(Sort(DriverOrder_Ability, MeetingPhase_Qualifying), NoDriversToSortException);
}

// A group that would need 20 races or more gets none; when it is the only one, that is why nobody would be placed.
TEST_F(SeedingTest, AGroupTooLargeForTheTableGetsNoRacesAndAloneIsRefused) {
    // Twenty-five drivers at one car a race would need 25 races.
    Book(1, 25, 0);
    gMeeting.SetQualifyingRounds(1);
    gMeeting.GetRaceSortInfo().SetRaceSize(0, 1);
    try {
        Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
        ADD_FAILURE() << "sort accepted";
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(TextOf(e), "1 is not a valid race size, as this will generate too many races.");
    }
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 0);

    // The second group keeps its default size and fits into one race. The sort now succeeds, and
    // the oversized group is passed over silently: its drivers have no race and no exception is
    // raised.
    Book(101, 3, 1);
    Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 1);
    EXPECT_EQ(MembersOf(0).size(), 3u);
    EXPECT_EQ(DriverOf(1).GetRace(), 255);
}

// The state depends on the phase, the round, the current race and whether a race of the round has
// run. Race 0 of round 0 alone does not mean that nothing has started, hence the rows where a
// later race ran first.
TEST_F(SeedingTest, SortStateTellsWhatTheSortButtonMayDo) {
    struct Case {
        const char* what;
        uint8_t qualifying;
        bool finals;
        uint8_t race;
        uint8_t round;
        uint8_t state;
        uint8_t ran = Meeting::cNone;  // a race of the round whose end stored its results
    };
    const std::vector<Case> cases = {
        {"heats not started", 3, false, 0, 0, SortState_SortHeats},
        {"race 0 next after a later race of round 0 ran", 3, false, 0, 0, SortState_QualifyingIncomplete, 2},
        {"final 0 next after a later final ran", 3, true, 0, 0, SortState_FinalsUnderWay, 1},
        {"no qualifying rounds", 0, false, 0, 0, SortState_NoQualifyingRounds},
        {"race 2 of round 1", 3, false, 2, 1, SortState_QualifyingIncomplete},
        {"round 3 of 3", 3, false, 0, 3, SortState_SortFinals},
        // Heat 1 emptied, then the rounds cut to those run: qualifying is over with race 2 next.
        {"round 3 of 3 with race 2 next", 3, false, 1, 3, SortState_SortFinals},
        {"no qualifying rounds with race 2 next", 0, false, 1, 0, SortState_NoQualifyingRounds},
        {"finals not started", 3, true, 0, 0, SortState_SortFinals},
        {"finals under way", 3, true, 1, 0, SortState_FinalsUnderWay},
    };
    for (const Case& c : cases) {
        SetUp();
        // Thirty drivers at the default size give races 0 to 2, so each race number used in the
        // table exists.
        Book(1, 30, 0);
        gMeeting.SetQualifyingRounds(c.qualifying);
        gMeeting.SetFinalRounds(2);
        Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
        if (c.finals)
            gMeeting.StartFinals();
        for (uint8_t round = 0; round < c.round; ++round)
            gMeeting.NextRound();
        // Marking a race as run applies to the current race and round. The round must therefore be
        // reached first, and the row's own current race is set only afterwards.
        if (c.ran != Meeting::cNone) {
            gMeeting.SetCurrentRace(c.ran);
            gMeeting.SetCurrentRaceRun();
        }
        gMeeting.SetCurrentRace(c.race);
        EXPECT_EQ(gMeeting.GetSortState(), c.state) << c.what;
    }
    // Uses the meeting left by the last row. A running race makes the question itself an error of
    // type 30, and the race has to end before the meeting can be taken away for the next check.
    gMeeting.StartRace();
    try {
        gMeeting.GetSortState();
        FAIL() << "no refusal while a race runs";
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 30);
    }
    gMeeting.EndRace();
    gMeeting.Reset(true);
    EXPECT_THROW(gMeeting.GetSortState(), NoMeetingException);
}

// The first round has no earlier results, so cars start in slot order; later rounds start the best
// of the previous results first.
TEST_F(SeedingTest, StartOrderFollowsSlotsThenPreviousResults) {
    Book(1, 3, 0);
    gMeeting.SetQualifyingRounds(2);
    CarPosition previous;
    gMeeting.MoveDriverToRace(0, 0, 1, previous, false);
    gMeeting.MoveDriverToRace(0, 1, 2, previous, false);
    gMeeting.MoveDriverToRace(0, 4, 3, previous, false);
    // Two views of one start order. The first lists slots from the front of the grid and ends with
    // 255; the second gives each slot's place in it, or 255 for an empty slot. With cars in slots
    // 0, 1 and 4, slot 4 is third, so position[4] is 2.
    uint8_t order[100];
    uint8_t position[100];
    gMeeting.GetStartOrder(order, position);
    EXPECT_EQ((std::vector<uint8_t>(order, order + 4)), (std::vector<uint8_t>{0, 1, 4, 255}));
    EXPECT_EQ(position[4], 2);
    EXPECT_EQ(position[2], 255);

    // Round 1: the best of round 0 starts first.
    SetResult(3, 0, 12);
    SetResult(1, 0, 11);
    SetResult(2, 0, 10);
    gMeeting.SetCurrentRaceAndRound(0, 1);
    gMeeting.GetStartOrder(order, position);
    EXPECT_EQ((std::vector<uint8_t>(order, order + 4)), (std::vector<uint8_t>{4, 0, 1, 255}));
    EXPECT_EQ(position[4], 0);
    EXPECT_EQ(position[1], 2);

    // A damaged meeting: member 1 also sits in slot 7 and member 2's car number is past the race.
    DriverOf(1).SetCarNo(7);
    // Goes straight to the race table, so the old entry in slot 0 remains, which a regular move
    // would have removed.
    gMeeting.GetRaceTable().AddDriver(DriverOf(1));
    DriverOf(2).SetCarNo(150);
    gMeeting.GetStartOrder(order, position);
    // A driver starts from the slot its own car number names. Member 1 therefore appears once, at
    // slot 7 and not at 0, and member 2 with car 150 is left out instead of being written past the
    // arrays.
    EXPECT_EQ((std::vector<uint8_t>(order, order + 3)), (std::vector<uint8_t>{4, 7, 255}));
    EXPECT_EQ(position[7], 1);
    EXPECT_EQ(position[0], 255);
}

// Counting one of the two rounds run, the start order's countback compares the points of the round
// that does not count; drivers tied on their best result hold none, and go by their qualifying position.
TEST_F(SeedingTest, StartOrderTiedWithoutPointsGoesByQualifyingPosition) {
    DumpAllowance allowance;
    Book(1, 4, 0);
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetQualifyingRoundsToCount(1);
    CarPosition previous;
    for (uint16_t member = 1; member <= 4; ++member)
        gMeeting.MoveDriverToRace(0, static_cast<uint8_t>(member - 1), member, previous, false);
    // Members 2 and 3 tie on 12 laps, made in different rounds. Member 1 has 10 laps and member 4
    // no result, so the slots come out as 1, 2, 0, 3.
    SetResult(1, 0, 10);
    SetResult(2, 0, 12);
    SetResult(3, 1, 12);
    gMeeting.SetCurrentRaceAndRound(0, 2);
    uint8_t order[100];
    uint8_t position[100];
    gMeeting.GetStartOrder(order, position);
    EXPECT_EQ((std::vector<uint8_t>(order, order + 5)), (std::vector<uint8_t>{1, 2, 0, 3, 255}));
    // The tie must be settled without asking for points the drivers do not hold; a dump would be
    // the trace of that.
    EXPECT_EQ(DumpsWritten(), 0);

    // The drivers keep the points of a points qualifying list; a late entry, tied with driver 4 on no
    // result, holds none of them.
    gMeeting.SetQualifyingType(QualifyingType_Points);
    std::vector<Driver*> overall;
    // Called for the points it leaves with the drivers; the list it fills is not used. Member 5 is
    // booked after it and so has none.
    gMeeting.GetSortedDrivers(DriverOrder_OverallQualifying, overall, 255, 255, 255);
    Book(5, 1, 0);
    gMeeting.MoveDriverToRace(0, 4, 5, previous, false);
    gMeeting.GetStartOrder(order, position);
    EXPECT_EQ((std::vector<uint8_t>(order, order + 6)), (std::vector<uint8_t>{1, 2, 0, 3, 4, 255}));
    EXPECT_EQ(DumpsWritten(), 0);
}

// The moves build on each other: each step starts from the places the previous one left. The place
// a driver came from is returned through previous.
TEST_F(SeedingTest, MovingADriver) {
    Book(1, 2, 0);
    CarPosition previous;
    gMeeting.MoveDriverToRace(0, 3, 1, previous, true);
    EXPECT_EQ(previous.race, 255);
    EXPECT_EQ(DriverOf(1).GetCarNo(), 3);
    // Member 1 was booked on crystal 1, and the move leaves it there.
    EXPECT_EQ(DriverOf(1).GetCrystal(), 1);

    // Onto an occupied place: the driver there leaves the race.
    gMeeting.MoveDriverToRace(0, 3, 2, previous, false);
    // Member 1 is not moved to another slot to make room; it stays booked but has no race.
    EXPECT_EQ(gMeeting.GetRaceMember(0, 3), 2);
    EXPECT_EQ(DriverOf(1).GetRace(), 255);

    // Past the table: the driver only leaves its race.
    gMeeting.MoveDriverToRace(20, 0, 2, previous, false);
    // The former place is reported even though the target is refused. Both drivers are now without
    // a place, so no race is left in the table.
    EXPECT_EQ(previous.race, 0);
    EXPECT_EQ(previous.slot, 3);
    EXPECT_EQ(DriverOf(2).GetRace(), 255);
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 0);

    // A member that is not booked is booked into the place.
    gArchive.AddMember(ArchiveMember(50, "New Driver", 0, 255, 10, {9}, 255, 255, 0, 0), true);
    gMeeting.MoveDriverToRace(1, 0, 50, previous, false);
    EXPECT_EQ(DriverOf(50).GetRace(), 1);
    // Past the table it is booked without a place, as a booked driver is left without one.
    gArchive.AddMember(ArchiveMember(51, "New Driver", 0, 255, 10, {9}, 255, 255, 0, 0), true);
    // The first pair names a race past the table, the second a slot past the race. Member 51 is
    // removed after each, so that it is unbooked again for the next pair.
    for (auto [race, slot] : std::vector<std::pair<uint8_t, uint8_t>>{{20, 0}, {1, 100}}) {
        gMeeting.MoveDriverToRace(race, slot, 51, previous, false);
        EXPECT_EQ(DriverOf(51).GetRace(), 255) << int(race);
        EXPECT_EQ(DriverOf(51).GetCarNo(), 255) << int(race);
        gMeeting.RemoveDriver(51);
    }
    // Member 0 is not in the archive, so there is nobody to book.
    EXPECT_THROW(gMeeting.MoveDriverToRace(1, 1, 0, previous, false), UnknownMemberException);

    // A locked driver refuses and keeps its place.
    gMeeting.MoveDriverToRace(2, 5, 1, previous, false);
    DriverOf(1).Lock();
    try {
        gMeeting.MoveDriverToRace(0, 0, 1, previous, false);
        FAIL() << "locked driver moved";
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 30);
    }
    // The place it kept is still reported as its previous one.
    EXPECT_EQ(previous.race, 2);
    EXPECT_EQ(previous.slot, 5);
    DriverOf(1).Unlock();
    EXPECT_EQ(gMeeting.GetRaceMember(2, 5), 1);
    EXPECT_EQ(DriverOf(1).GetRace(), 2);
}

// A reorder changes the running order of the races not yet run in the round, wherever they stand; a
// race that ran (its end stored its results, or each of its drivers holds a result of the round) keeps
// its place, and the first race of the new order still to run is the next; an order that moves no race
// leaves the next race as it was. Races 0, 1, 2 hold members 5-6, 3-4, 1-2. After a reload the races
// before the current one that hold a result of the round are the races that ran.
TEST_F(SeedingTest, ReorderMovesOnlyTheRacesOfTheRoundStillToRun) {
    struct Case {
        const char* what;
        uint8_t round;
        std::vector<uint8_t> run;        // races whose end stored their results, in this order
        std::vector<uint16_t> results;   // the members holding a result of the round
        uint8_t race;                    // the current race, as the heat's end or the race select left it
        // Entry i names the old race that should run at place i. With {2, 0, 1} and nothing run,
        // places 0, 1, 2 get the pairs starting with 1, 5 and 3. If race 0 has run it stays, and
        // the others fill the free places in the order given: 5, 1, 3.
        std::vector<uint8_t> order;
        std::vector<uint16_t> firstMembers;  // of races 0, 1, 2 after the reorder
        uint8_t next;
        // Set for a row that saves the meeting and loads it again before the reorder, where only
        // stored results can tell which races ran.
        bool reloaded = false;
    };
    const std::vector<Case> cases = {
        {"between rounds", 1, {}, {}, 0, {2, 0, 1}, {1, 5, 3}, 0},
        {"the race already run moved down", 2, {0}, {5, 6}, 1, {2, 0, 1}, {5, 1, 3}, 1},
        {"the two still to run swapped", 2, {0}, {5, 6}, 1, {0, 2, 1}, {5, 1, 3}, 1},
        {"two races already run: nothing moves", 2, {0, 1}, {5, 6, 3, 4}, 2, {2, 1, 0}, {5, 3, 1}, 2},
        {"a later race selected to run first", 2, {}, {}, 2, {2, 0, 1}, {1, 5, 3}, 0},
        {"the selected race run first, passed over", 2, {1}, {3, 4}, 2, {2, 1, 0}, {1, 3, 5}, 0},
        {"the same after a reload", 2, {1}, {3, 4}, 2, {2, 1, 0}, {1, 3, 5}, 0, true},
        {"a race run with a car that made no lap", 2, {0}, {5}, 1, {2, 0, 1}, {5, 1, 3}, 1},
        {"a race run with no car making a lap", 2, {0}, {}, 1, {2, 0, 1}, {5, 1, 3}, 1},
        {"one driver's result alone is no race run", 2, {}, {5}, 0, {2, 0, 1}, {1, 5, 3}, 0},
        {"a re-sort mixed drivers run and not run", 2, {}, {5, 3, 4, 1}, 0, {2, 1, 0}, {1, 3, 5}, 0},
        {"every race run: the current race stays", 2, {}, {1, 2, 3, 4, 5, 6}, 1, {2, 0, 1}, {5, 3, 1}, 1},
        {"no change after the race select chose a race run", 2, {0, 1}, {5, 6, 3, 4}, 0, {0, 1, 2}, {5, 3, 1}, 0},
        {"no change after the race select chose a later race", 2, {0}, {5, 6}, 2, {0, 1, 2}, {5, 3, 1}, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        Book(1, 6, 0);
        gMeeting.SetQualifyingRounds(3);
        // Two cars a race turn six drivers into three pairs, the best of them, 1 and 2, in the
        // last race.
        gMeeting.GetRaceSortInfo().SetRaceSize(0, 2);
        Sort(DriverOrder_Ability, MeetingPhase_Qualifying);
        ASSERT_EQ(MembersOf(0), (std::vector<uint16_t>{5, 6}));
        for (uint16_t member = 1; member <= 6; ++member)
            SetResult(member, 0, 10);  // an earlier round counts for nothing
        // Written directly into the drivers, which does not by itself mark a race as run. Rows
        // with results but no run races depend on this difference.
        for (uint16_t member : c.results)
            SetResult(member, c.round, 12);
        for (uint8_t race : c.run) {
            gMeeting.SetCurrentRaceAndRound(race, c.round);
            gMeeting.SetCurrentRaceRun();
        }
        // Marking the races as run moved the current race, so the row's own one is set last.
        gMeeting.SetCurrentRaceAndRound(c.race, c.round);
        if (c.reloaded) {
            MeetingFile::SaveAs(gMeeting, home.File("Heats.kmt").c_str());
            MeetingFile::Load(gMeeting, home.File("Heats.kmt").c_str(), 0);
        }
        uint8_t order[Meeting::cMaxNoOfRaces];
        // The array covers the whole table while a row names three races; the places after them
        // must read as none.
        std::fill(std::begin(order), std::end(order), Meeting::cNone);
        std::copy(c.order.begin(), c.order.end(), order);
        gMeeting.ReorderRaces(order);
        for (uint8_t race = 0; race < 3; ++race) {
            const uint16_t first = c.firstMembers[race];
            // Both drivers of a pair must have moved together, and the driver's own race number
            // must agree with the table.
            EXPECT_EQ(MembersOf(race), (std::vector<uint16_t>{first, uint16_t(first + 1)})) << c.what << " race " << int(race);
            EXPECT_EQ(DriverOf(first).GetRace(), race) << c.what;
        }
        EXPECT_EQ(gMeeting.GetCurrentRace(), c.next) << c.what;
    }
}

// Two qualifying rounds and two final legs; members 1 and 2 in race 0 (final A), 3 and 4 in race 1
// (final B). The laps of each round are chosen so that a wrong round range gives another order.
class DriverOrderTest : public SeedingTest {
protected:
    // The base SetUp comes first, as it empties the globals filled here. Rounds 0 and 1 are
    // qualifying and rounds 2 and 3 the two final legs, so the third and fourth rows of laps
    // belong to the finals.
    void SetUp() override {
        SeedingTest::SetUp();
        Book(1, 4, 0);
        gMeeting.SetQualifyingRounds(2);
        gMeeting.SetFinalRounds(2);
        CarPosition previous;
        // Members 1 and 2 get slots 0 and 1 of race 0, members 3 and 4 the same slots of race 1.
        // Each car number therefore occurs twice, which the order by car number relies on.
        for (uint16_t member = 1; member <= 4; ++member)
            gMeeting.MoveDriverToRace((member - 1) / 2, (member - 1) % 2, member, previous, false);
        const char* names[] = {"Al Dunn", "Al Cole", "Al Bird", "Al Amos"};
        const int32_t abilities[] = {10, 40, 30, 20};
        const uint16_t laps[4][4] = {{10, 1, 2, 3}, {5, 8, 7, 6}, {6, 7, 2, 9}, {3, 9, 1, 4}};  // [round][member]
        for (uint16_t member = 1; member <= 4; ++member) {
            gArchive.GetMember(member).SetName(names[member - 1]);
            gArchive.GetMember(member).SetAbility(abilities[member - 1]);
            for (uint8_t round = 0; round < 4; ++round)
                SetResult(member, round, laps[round][member - 1]);
        }
        // Member 4 comes first by name, so moving it to class 1 makes the order by class and then
        // name differ from the one by name.
        gArchive.GetMember(4).SetClass(1);
    }

    std::vector<uint16_t> Ordered(uint8_t order, uint8_t round) {
        std::vector<Driver*> list;
        gMeeting.GetSortedDrivers(order, list, 255, round, 255);
        std::vector<uint16_t> members;
        for (Driver* d : list)
            members.push_back(d->GetMemberNumber());
        return members;
    }
};

TEST_F(DriverOrderTest, EachKindOrdersOverItsRounds) {
    struct Case {
        const char* what;
        uint8_t order;
        uint8_t round;
        std::vector<uint16_t> members;
    };
    // Examples from the laps in SetUp: heat round 1 has 5, 8, 7, 6, giving 2, 3, 4, 1. Qualifying
    // up to round 0 has 10, 1, 2, 3, giving 1, 4, 3, 2, while the best of both rounds is 10, 8, 7,
    // 6, giving 1, 2, 3, 4. In the finals member 4 makes 9 laps in the first leg, more than
    // anybody else, yet stays behind members 1 and 2, because the final's letter is compared
    // first.
    const std::vector<Case> cases = {
        {"heat result of round 1", DriverOrder_HeatResult, 1, {2, 3, 4, 1}},
        {"final leg 1 is meeting round 3", DriverOrder_FinalLegResult, 1, {2, 4, 1, 3}},
        {"overall qualifying up to round 0", DriverOrder_OverallQualifying, 0, {1, 4, 3, 2}},
        {"overall qualifying of every round", DriverOrder_OverallQualifying, 255, {1, 2, 3, 4}},
        {"finals overall: letter first, then points over both legs", DriverOrder_FinalsOverall, 255, {2, 1, 4, 3}},
        {"finals overall up to leg 0", DriverOrder_FinalsOverallPoints, 0, {2, 1, 4, 3}},
        {"points of leg 1", DriverOrder_FinalLegPoints, 1, {2, 1, 4, 3}},
        {"car number, ties in booking order", DriverOrder_CarNumber, 255, {1, 3, 2, 4}},
        {"name", DriverOrder_Name, 255, {4, 3, 2, 1}},
        {"ability", DriverOrder_Ability, 255, {2, 3, 4, 1}},
        {"class, then name", DriverOrder_ArchiveClass, 255, {3, 2, 1, 4}},
        {"no order", DriverOrder_Unordered, 255, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ordered(c.order, c.round), c.members) << c.what;

    // Fastest-lap qualifying orders a heat by best lap, no best lap last.
    DriverOf(1).GetRoundResult(1).SetBestLap(2500);
    DriverOf(3).GetRoundResult(1).SetBestLap(2400);
    DriverOf(4).GetRoundResult(1).SetBestLap(2600);
    gMeeting.SetQualifyingType(QualifyingType_FastestLap);
    EXPECT_EQ(Ordered(DriverOrder_HeatResult, 1), (std::vector<uint16_t>{3, 1, 4, 2}));
}

TEST_F(SeedingTest, OrdersWithoutTheirRoundsAreRefused) {
    struct Case {
        uint8_t order;
        uint8_t round;
        // The exception's type, followed by its text where that is checked too. An entry of two
        // characters, such as "60", compares the type alone.
        std::string outcome;
    };
    const std::string noQualifying = "59 There are no qualifying rounds.";
    // No rounds of either kind are set, so each order fails on the rounds it needs. Round 15 is
    // rejected as a number, and the message counts from 1 and says 16.
    Book(1, 2, 0);
    for (const Case& c : std::vector<Case>{{DriverOrder_OverallQualifying, 255, noQualifying},
                                           {DriverOrder_StartOrder, 0, noQualifying},
                                           {DriverOrder_QualifyingWithResults, 255, noQualifying},
                                           {DriverOrder_FinalsOverall, 255, "60"},
                                           {DriverOrder_FinalsOverallPoints, 0, "60"},
                                           {DriverOrder_FinalLegPoints, 15, "28 16 is not a valid round number."}}) {
        std::vector<Driver*> list;
        try {
            gMeeting.GetSortedDrivers(c.order, list, 255, c.round, 255);
            ADD_FAILURE() << "order " << int(c.order) << " accepted";
        } catch (const VantrelException& e) {
            std::string outcome = std::to_string(e.GetType());
            if (c.outcome.size() > 2)
                outcome += " " + TextOf(e);
            EXPECT_EQ(outcome, c.outcome) << int(c.order);
        }
    }
}

// The rules decide whether more or fewer points win. A comparison gives 1 when its first argument
// ranks ahead and 2 for equal points: 10 beats 9 under the first rules, 1 beats 2 under the
// second.
TEST_F(SeedingTest, PointsAndTieBreaksFollowTheRules) {
    gMeeting.SetRulesType(RulesType_ROAR);
    EXPECT_EQ(FinalPointsForPosition(0), 10);
    EXPECT_EQ(FinalPointsForPosition(10), 0);
    EXPECT_EQ(CompareFinalPoints(10, 9), 1);
    // The winner of a qualifying round gets 0 and the second 2, so there is no 1. These points
    // rank low to high even where final points rank high to low.
    EXPECT_EQ(QualifyingPointsForPosition(0), 0);
    EXPECT_EQ(QualifyingPointsForPosition(1), 2);
    gMeeting.SetRulesType(RulesType_BRCAOnRoad);
    EXPECT_EQ(FinalPointsForPosition(0), 1);
    EXPECT_EQ(CompareFinalPoints(1, 2), 1);
    EXPECT_EQ(ComparePointsLowWins(3, 3), 2);
    EXPECT_EQ(QualifyingPointsForPosition(0), 1);

    gMeeting.SetQualifyingType(QualifyingType_Points);
    // One row for each rules type, indexed by its number: the first and second tie-break that the
    // rules bring with them for points qualifying.
    const uint8_t tieBreaks[RulesType_Count][2] = {{2, 6}, {3, 5}, {7, 6}, {3, 9}};
    for (uint8_t rules = 0; rules < RulesType_Count; ++rules) {
        gMeeting.SetRulesType(rules);
        EXPECT_EQ(gMeeting.GetQualifyingTieBreak1(), tieBreaks[rules][0]) << int(rules);
        EXPECT_EQ(gMeeting.GetQualifyingTieBreak2(), tieBreaks[rules][1]) << int(rules);
    }
    // A rules type from a damaged file counts as other rules.
    gMeeting.SetRulesType(7);
    EXPECT_EQ(gMeeting.GetQualifyingTieBreak1(), 3);
    EXPECT_EQ(gMeeting.GetQualifyingTieBreak2(), 5);
    EXPECT_EQ(QualifyingPointsForPosition(0), 1);
    EXPECT_EQ(FinalPointsForPosition(0), 1);
    EXPECT_EQ(CompareFinalPoints(1, 2), 1);
    EXPECT_EQ(gMeeting.GetFinalTieBreak1(), 1);
    gMeeting.SetFinalRounds(3);
    gMeeting.SetFinalTieBreak1(4);
    EXPECT_EQ(gMeeting.GetFinalTieBreak1(), 4);
}

// Groups 0 to 11 are valid. Reading the size of group 12 gives 0, but setting it throws, and the
// message counts groups from 1 and so says 13.
TEST_F(SeedingTest, RaceSortInfoSizesAndRecord) {
    RaceSortInfo info;
    info.SetRaceSize(2, 7);
    EXPECT_EQ(info.GetRaceSize(2), 7);
    EXPECT_EQ(info.GetRaceSize(12), 0);
    struct Bad {
        uint8_t group;
        uint8_t size;
        const char* text;
    };
    for (const Bad& b : std::vector<Bad>{{0, 0, "0 is not a valid race size."},
                                         {0, 101, "101 is not a valid race size."},
                                         {12, 5, "13 is not a valid class group."}}) {
        try {
            info.SetRaceSize(b.group, b.size);
            FAIL() << b.text;
        } catch (const InvalidValueException& e) {
            EXPECT_EQ(TextOf(e), b.text);
        }
    }
    // The first four bytes are the length of what follows, low byte first: 14, made up of two
    // bytes for the group count and twelve sizes. The sizes are the default 10 except for the 7 of
    // group 2.
    std::vector<uint8_t> expected = {14, 0, 0, 0, 12, 0, 10, 10, 7, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    EXPECT_EQ(WrittenBytes([&](RecordOutput* f) { info.WriteRecord(f); }), expected);

    // A later layout: 13 groups and two more bytes, then the next record's first byte.
    std::vector<uint8_t> bytes = {17, 0, 0, 0, 13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xEE, 0xEE, 0x42};
    FilePtr file = FileHolding(bytes);
    RaceSortInfo read;
    // The value returned is the record's stated length, without the four bytes that hold it.
    EXPECT_EQ(read.ReadRecord(file.get()), 17u);
    EXPECT_EQ(read.GetRaceSize(0), 1);
    EXPECT_EQ(read.GetRaceSize(11), 12);
    EXPECT_EQ(NextByte(file.get()), 0x42);
}

}  // namespace
