/*
 * Checks the meeting's table of up to 20 races: its file form, its bookings, its change reports,
 * the lock on a running race and the lap chart. Many tests book archive members through the global
 * gMeeting and look at the outcome in the meeting's own table, while the reading and free-letter
 * tests use a table of their own. Archive and meeting are globals, so SetUp starts both anew
 * before each test. TearDown ends a race that is still running and puts the table's hook back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/RaceTable.h"
#include "runtime/errors/Exceptions.h"
#include "support/ChangeHookLog.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

// Size 2 as four little-endian bytes, then the two bytes it counts; the size does not count
// itself.
std::vector<uint8_t> RaceBlock(uint8_t group, uint8_t letter) {
    return {2, 0, 0, 0, group, letter};
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// Members 1..n of class 0 in the archive, an open meeting, and the meeting's own race table.
class RaceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        gArchive.New();
        for (uint16_t m = 1; m <= 30; ++m)
            gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m)).c_str(), 0, 0, 50, {}, 0, 0, 0, 0),
                               true);
        gMeeting.New(true);
    }
    // Runs after a failed test too, so neither a running race nor the recording hook reaches the
    // next test.
    void TearDown() override {
        gMeeting.EndRace();
        RaceTable::SetChangedCallback(&Meeting::OnPartChanged);
    }

    // Passes on the reference from the meeting, so that laps added through it reach the booked
    // driver and not a copy.
    Driver& Book(uint16_t member, uint8_t race, uint8_t slot) {
        return gMeeting.AddDriver(Driver(member, false, race, slot, 255, 0));
    }
    RaceTable& Table() { return gMeeting.GetRaceTable(); }

    TempHome home;
};

TEST_F(RaceTableTest, WritesTheRaceBlocksOfTheCountedRacesByteExact) {
    Book(1, 0, 0);
    Book(2, 2, 4);
    Table().GetRaceRecord(2).SetFinalLetter(3);
    // The stated size is 1 + 3 x 2 = 7, although the count takes two bytes and each race block has
    // four size bytes of its own, 24 bytes in all. Race 1 is written as 255, 255 because it lies
    // unused below race 2.
    std::vector<uint8_t> expected = {7, 0, 0, 0, 3, 0};
    Append(expected, RaceBlock(0, 0));
    Append(expected, RaceBlock(255, 255));
    Append(expected, RaceBlock(0, 3));
    EXPECT_EQ(WrittenBytes([&](RecordOutput* f) { Table().WriteRecord(f); }), expected);

    RaceTable loaded;
    FilePtr file = FileHolding(expected);
    EXPECT_EQ(loaded.ReadRecord(file.get()), 7u);
    EXPECT_EQ(loaded.GetRaceCount(), 3);
    // Letters are stored as indexes: 3 reads as D, and 255, no letter, as a question mark.
    EXPECT_EQ(loaded.GetRace(2).GetFinalLetter(), 'D');
    EXPECT_EQ(loaded.GetRace(1).GetFinalLetter(), '?');
    EXPECT_EQ(static_cast<long>(file->GetPosition()), static_cast<long>(expected.size()));
}

TEST_F(RaceTableTest, ReadsTruncatedAndOverLongBlocks) {
    // An empty table states one byte but holds its two-byte count: the reader must take both.
    std::vector<uint8_t> empty = {1, 0, 0, 0, 0, 0, 0xEE};
    RaceTable table;
    FilePtr file = FileHolding(empty);
    table.ReadRecord(file.get());
    EXPECT_EQ(table.GetRaceCount(), 0);
    EXPECT_EQ(NextByte(file.get()), 0xEE);

    // 25 races: 20 kept, five read past.
    std::vector<uint8_t> many = {51, 0, 0, 0, 25, 0};
    for (uint8_t i = 0; i < 25; ++i)
        Append(many, RaceBlock(i, i));
    many.push_back(0xEE);
    file = FileHolding(many);
    table.ReadRecord(file.get());
    EXPECT_EQ(table.GetRaceCount(), 20);
    EXPECT_EQ(table.GetRace(19).GetClassGroup(), 19);
    EXPECT_EQ(NextByte(file.get()), 0xEE);

    // A race block of size 1 gives the group only; one of size 4 has its surplus skipped.
    Race race;
    // A value set beforehand shows that the short block leaves the letter alone instead of
    // clearing it.
    race.SetFinalLetter(5);
    file = FileHolding({1, 0, 0, 0, 7, 0xEE});
    EXPECT_EQ(race.ReadRecord(file.get()), 1u);
    EXPECT_EQ(race.GetClassGroup(), 7);
    EXPECT_EQ(race.GetFinalLetterIndex(), 5);
    EXPECT_EQ(NextByte(file.get()), 0xEE);
    file = FileHolding({4, 0, 0, 0, 8, 1, 9, 9, 0xEE});
    race.ReadRecord(file.get());
    EXPECT_EQ(race.GetFinalLetter(), 'B');
    EXPECT_EQ(NextByte(file.get()), 0xEE);

    // Short reads are load errors of a meeting file.
    const std::vector<std::vector<uint8_t>> cuts = {{5, 0}, {5, 0, 0, 0, 2}, {5, 0, 0, 0, 2, 0, 2, 0}};
    // The cuts fall inside the table's size, inside its two-byte count and inside the size of the
    // first race block.
    for (const std::vector<uint8_t>& cut : cuts) {
        file = FileHolding(cut);
        try {
            table.ReadRecord(file.get());
            ADD_FAILURE() << cut.size() << " bytes read";
        } catch (const FileLoadException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_Meeting);
        }
    }
}

TEST_F(RaceTableTest, TellsTheTableHookOfRaceChangesAndRecords) {
    RaceTable::SetChangedCallback(&RecordHookCall);
    gHookCalls.clear();
    Table().GetRaceRecord(4).SetClassGroup(1);
    // The bytes are thrown away; the writing itself makes the table report true, after the false
    // of the change.
    WrittenBytes([&](RecordOutput* f) { Table().WriteRecord(f); });
    EXPECT_EQ(gHookCalls, (std::vector<bool>{false, true}));
}

TEST_F(RaceTableTest, RemovingTheLastCarOfARaceClearsItAndRecountsTheRaces) {
    for (uint8_t race = 0; race < 6; ++race)
        Book(race + 1, race, 0);
    // Returns the member taken out, here 4, as member race + 1 sits in each race. The count stays
    // 6 while race 5 is booked, so an emptied race in the middle still counts.
    EXPECT_EQ(Table().RemoveDriver(3, 0), 4);
    EXPECT_EQ(Table().GetRaceCount(), 6);
    EXPECT_EQ(Table().GetRace(3).GetClassGroup(), 255);
    EXPECT_EQ(Table().GetRace(3).GetFinalLetterIndex(), 255);
    Table().RemoveDriver(5, 0);
    EXPECT_EQ(Table().GetRaceCount(), 5);
    // An index out of range gives 0 here, where GetMember raises for the same values.
    EXPECT_EQ(Table().RemoveDriver(20, 0), 0);
    EXPECT_EQ(Table().RemoveDriver(0, 100), 0);
}

TEST_F(RaceTableTest, FreeFinalLetterIsTheLowestUnusedOfTheGroup) {
    RaceTable table;
    table.GetRaceRecord(0).SetClassGroup(2);
    table.GetRaceRecord(0).SetFinalLetter(0);
    table.GetRaceRecord(1).SetClassGroup(2);
    table.GetRaceRecord(1).SetFinalLetter(2);
    table.GetRaceRecord(2).SetClassGroup(3);
    table.GetRaceRecord(2).SetFinalLetter(1);
    // Group 2 holds letters 0 and 2, so 1 is the gap; the letter 1 of group 3 plays no part in it.
    EXPECT_EQ(table.GetFreeFinalLetter(2), 1);
    EXPECT_EQ(table.GetFreeFinalLetter(3), 0);
    for (uint8_t race = 0; race < 20; ++race) {
        table.GetRaceRecord(race).SetClassGroup(5);
        table.GetRaceRecord(race).SetFinalLetter(race);
    }
    // The group has taken all 20 letters, and 255 says that none is free.
    EXPECT_EQ(table.GetFreeFinalLetter(5), 255);
}

TEST_F(RaceTableTest, BookingGivesARaceTheGroupOfTheClassAndAFreeLetter) {
    Book(1, 0, 0);
    Book(2, 1, 0);
    Book(3, 1, 1);
    EXPECT_EQ(Table().GetRace(0).GetClassGroup(), 0);
    EXPECT_EQ(Table().GetRace(0).GetFinalLetter(), 'A');
    // Race 0 has letter A in the same group, so race 1 gets B and keeps it when its second car is
    // booked.
    EXPECT_EQ(Table().GetRace(1).GetFinalLetter(), 'B');
    EXPECT_EQ(Table().GetRace(1).GetCarCount(), 2);
    EXPECT_EQ(Table().GetRace(1).GetHighestUsedSlot(), 1);
    EXPECT_EQ(Table().GetRace(5).GetHighestUsedSlot(), 255);
}

TEST_F(RaceTableTest, ReorderMovesRacesAndTellsTheirDrivers) {
    for (uint8_t race = 0; race < 5; ++race)
        Book(race + 1, race, 0);
    // Entry i names the old race that moves to place i, and 255 ends the list: old race 2 goes to
    // 0, 0 to 1 and 1 to 2. Races 3 and 4 are not listed and stay.
    Table().Reorder({2, 0, 1, 255});
    EXPECT_EQ(Table().GetMember(0, 0), 3);
    EXPECT_EQ(Table().GetMember(1, 0), 1);
    EXPECT_EQ(Table().GetMember(2, 0), 2);
    EXPECT_EQ(Table().GetMember(3, 0), 4);
    EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRace(), 0);
    EXPECT_EQ(gMeeting.GetBookedDriver(1).GetRace(), 1);
    EXPECT_EQ(gMeeting.GetBookedDriver(4).GetRace(), 3);
    EXPECT_EQ(Table().GetRaceCount(), 5);
}

TEST_F(RaceTableTest, IndexChecksRaiseTheirExceptions) {
    EXPECT_THROW(Table().GetRace(20), InvalidValueException);
    EXPECT_THROW(Table().GetRaceRecord(20), InvalidRaceException);
    EXPECT_THROW(Table().GetMember(20, 0), InvalidRaceException);
    EXPECT_THROW(Table().GetMember(0, 100), InvalidValueException);
}

TEST_F(RaceTableTest, ARunningRaceLocksItsDriversAndMembersAndRefusesChanges) {
    Book(1, 0, 0);
    Book(2, 0, 3);
    Book(3, 1, 0);
    Table().SetCurrentRace(0);
    Race& race = Table().GetRaceRecord(0);
    EXPECT_TRUE(race.IsRunning());
    EXPECT_TRUE(gMeeting.GetBookedDriver(2).IsLocked());
    EXPECT_TRUE(gArchive.GetMember(2).IsLocked());
    EXPECT_FALSE(gMeeting.GetBookedDriver(3).IsLocked());

    // Built without gMeeting, so that race.AddDriver is the call that meets the lock and not a
    // booking.
    Driver outsider(4, false, 0, 5, 255, 0);
    // Each entry would alter a running race, directly or through the table, and has to raise type
    // 30 instead.
    const std::vector<std::function<void()>> refused = {
        [&] { race.Clear(); },
        [&] { race.SetClassGroup(1); },
        [&] { race.SetFinalLetter(1); },
        [&] { race.ClearSlot(0); },
        [&] { race.AddDriver(outsider); },
        [&] { FilePtr f = FileHolding(RaceBlock(1, 1)); race.ReadRecord(f.get()); },
        [&] { Table().Clear(); },
        [&] { Table().Reorder({1, 0, 255}); },
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        try {
            refused[i]();
            ADD_FAILURE() << "change " << i << " allowed";
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), 30) << i;
        }
    }
    // Had Reorder run, races 0 and 1 would have changed places and these would read 3 and 1.
    EXPECT_EQ(Table().GetMember(0, 0), 1);
    EXPECT_EQ(Table().GetMember(1, 0), 3);

    Table().ClearCurrentRace();
    EXPECT_FALSE(race.IsRunning());
    EXPECT_FALSE(gMeeting.GetBookedDriver(2).IsLocked());
    EXPECT_FALSE(gArchive.GetMember(2).IsLocked());
}

// A chart that records its points.
class RecordingChart : public LapChartSink {
public:
    RecordingChart(uint8_t kind, uint8_t axis) : kind(kind), axis(axis) {}
    uint8_t GetKind() const override { return kind; }
    uint8_t GetAxisSetting() const override { return axis; }
    // Keeps each point as one string, so that a whole chart, the order of its points included, is
    // compared at once.
    void AddPoint(int16_t lineId, const char* lineName, int32_t x, int32_t y) override {
        points.push_back(std::to_string(lineId) + ":" + lineName + ":" + std::to_string(x) + ":" + std::to_string(y));
    }
    uint8_t kind;
    uint8_t axis;
    std::vector<std::string> points;
};

void GiveLaps(Driver& driver, uint8_t round, const std::vector<uint32_t>& laps) {
    RaceResult& result = driver.GetRoundResult(round);
    for (uint32_t lap : laps)
        result.AddLapTime(lap);
}

TEST_F(RaceTableTest, LapChartHasPointsForTheLapsEachCarCompleted) {
    // Totals are 1000, 2000, 3000 for car 1 and 900, 2100, 3100, 3900, 4600 for car 3. Car 1 has
    // no points after lap 3, which puts car 3 first on laps 4 and 5. The line number is the slot,
    // and the name shows the slot plus one.
    GiveLaps(Book(1, 0, 0), 1, {1000, 1000, 1000});
    GiveLaps(Book(2, 0, 2), 1, {900, 1200, 1000, 800, 700});

    struct Case {
        uint8_t kind, axis;
        std::vector<std::string> points;
    };
    const std::vector<Case> cases = {
        // Running totals: car 3 leads lap 1 (900), falls behind on lap 2 (2100 to 2000).
        {1, 0, {"2:Car 3:1:1", "0:Car 1:1:2", "0:Car 1:2:1", "2:Car 3:2:2", "0:Car 1:3:1", "2:Car 3:3:2",
                "2:Car 3:4:1", "2:Car 3:5:1"}},
        // Each lap's own time as the value.
        {255, 1, {"2:Car 3:1:900", "0:Car 1:1:1000", "0:Car 1:2:1000", "2:Car 3:2:1200", "0:Car 1:3:1000",
                  "2:Car 3:3:1000", "2:Car 3:4:800", "2:Car 3:5:700"}},
    };
    for (const Case& c : cases) {
        RecordingChart chart(c.kind, c.axis);
        Table().GetRace(0).BuildGraph(chart, 1);
        EXPECT_EQ(chart.points, c.points) << int(c.kind);
    }
}

}  // namespace
