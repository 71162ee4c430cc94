/*
 * Checks the championship table: how a list of finishers becomes points in a round, how rows are
 * ranked and tied, how percentages and abilities follow from the points, and how the table is
 * stored and read back. Apart from the tie group test, the tests run on a fixture that fills the
 * global archive with twelve members, because inserting a row looks the member up there. The
 * record tests build the expected bytes by hand with Row, so a change of layout shows even if
 * writing and reading still agree with each other.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/ChampTable.h"
#include "model/meeting/Driver.h"
#include "runtime/errors/Exceptions.h"
#include "support/ByteBuilder.h"
#include "support/ChangeHookLog.h"
#include "support/ExceptionText.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

// A row record: member, the round count, then that many rounds (round i holds rounds[i], else 0).
Bytes& Row(Bytes& b, uint16_t member, const std::vector<uint16_t>& rounds, uint16_t count = 50) {
    // The size value leaves out its own four bytes: 50 rounds give 4 + 100 = 104, in a row that
    // takes 108 bytes.
    b.U32(4 + 2u * count).U16(member).U16(count);
    for (uint16_t i = 0; i < count; ++i)
        b.U16(i < rounds.size() ? rounds[i] : 0);
    return b;
}

// Returns the type code of the VantrelException raised by the action, or -1 when nothing was
// raised, so a missing exception fails the comparison too. Other exceptions pass through to the
// test framework.
template <class Action>
int CodeOf(Action action) {
    try {
        action();
    } catch (const VantrelException& e) {
        return e.GetType();
    }
    return -1;
}

// Reads the points in round order; passing true instead of false would read them sorted.
std::vector<uint16_t> Rounds(const DriversPoints& row, size_t count) {
    std::vector<uint16_t> rounds;
    for (uint8_t r = 0; r < count; ++r)
        rounds.push_back(row.GetRoundPoints(r, false));
    return rounds;
}

// Members 1 to 6 are in class 0 and 7 to 12 in class 1. The archive is a global that outlives the
// test, so TearDown empties it.
class ChampTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        gArchive.New();
        for (uint16_t number = 1; number <= 12; ++number) {
            std::string name = "Member " + std::to_string(number);
            gArchive.AddMember(ArchiveMember(number, name.c_str(), number <= 6 ? 0 : 1, 255, 0, {}, 255, 255, 0, 0),
                               true);
        }
    }
    void TearDown() override { gArchive.Reset(false); }

    // Drivers of the given members, in that order.
    std::vector<Driver*> DriversOf(const std::vector<uint16_t>& members) {
        // The pointers lead into the fixture's deque, which does not move its elements when it
        // grows at the end, so lists from earlier calls stay valid until the test is over.
        std::vector<Driver*> list;
        for (uint16_t member : members)
            list.push_back(&drivers.emplace_back(member, true, 0, 0, 255, 0));
        return list;
    }
    // The member needs a row already; the table raises an error otherwise.
    void SetRounds(ChampTable& table, uint16_t member, const std::vector<uint16_t>& rounds) {
        for (uint8_t r = 0; r < rounds.size(); ++r)
            table.SetMemberRoundPoints(member, r, rounds[r]);
    }
    // SortMembers fills a list of row pointers, best first. Tie groups are appended to groups, so
    // each ranking needs an empty vector.
    std::vector<uint16_t> Ranked(ChampTable& table, uint8_t n, uint8_t tieBreak,
                                 std::vector<uint8_t>* groups = nullptr) {
        std::vector<DriversPoints*> ranked;
        table.SortMembers(ranked, n, tieBreak);
        std::vector<uint16_t> members;
        for (DriversPoints* row : ranked) {
            members.push_back(row->GetMemberNumber());
            if (groups)
                groups->push_back(row->GetTieGroup());
        }
        return members;
    }

    TempHome home;  // where a failed check would write its dump
    std::deque<Driver> drivers;
};

TEST_F(ChampTableTest, AwardGivesOneLessPerPlaceDownToOneAndAddsToTheRound) {
    struct Case {
        int32_t points;
        bool bonus;
        size_t drivers;
        std::vector<uint16_t> earned;
    };
    // With 3 points and the bonus the winner gets 3 + 1 = 4, the next two get 2 and 1, and those
    // behind still get 1. The bonus goes to the winner alone.
    for (const Case& c : std::vector<Case>{
             {3, true, 5, {4, 2, 1, 1, 1}},
             {10, false, 12, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1}},
             {1, true, 2, {2, 1}},
         }) {
        ChampTable table;
        table.SetNoOfPoints(c.points);
        std::vector<uint16_t> members;
        for (uint16_t m = 1; m <= c.drivers; ++m)
            members.push_back(m);
        table.AwardPoints(DriversOf(members), 3, c.bonus);
        ASSERT_EQ(table.GetMemberCount(), c.drivers) << c.points;
        for (uint16_t m = 1; m <= c.drivers; ++m) {
            EXPECT_EQ(table.GetRow(m).GetRoundPoints(3, false), c.earned[m - 1]) << c.points << " member " << m;
            EXPECT_EQ(table.GetRow(m).GetRoundsScored(), 1);
        }
    }

    // A second award to the same round adds, in the order of the new list.
    ChampTable table;
    // The first award gives 3 and 2, the second 2 and 3, so both members end at 5.
    table.SetNoOfPoints(3);
    table.AwardPoints(DriversOf({1, 2}), 0, false);
    table.AwardPoints(DriversOf({2, 1}), 0, false);
    EXPECT_EQ(table.GetRow(1).GetRoundPoints(0, false), 5);
    EXPECT_EQ(table.GetRow(2).GetRoundPoints(0, false), 5);
}

TEST_F(ChampTableTest, AwardWithoutPointsOrWithAnUnknownMember) {
    // While the number of points is 0, an award gives nothing and adds no rows.
    ChampTable unused;
    unused.AwardPoints(DriversOf({1, 2, 3}), 0, true);
    EXPECT_EQ(unused.GetMemberCount(), 0);

    // The award ends at the member who left the archive; those before keep their points.
    ChampTable table;
    table.SetNoOfPoints(5);
    EXPECT_THROW(table.AwardPoints(DriversOf({1, 99, 2}), 0, false), UnknownMemberException);
    EXPECT_EQ(table.GetMemberCount(), 1);
    EXPECT_EQ(table.GetRow(1).GetRoundPoints(0, false), 5);

    // A round the rows cannot hold is refused before any row is added.
    try {
        // Rounds run from 0 to 49 in the calls but are counted from 1 in messages, so index 50 is
        // reported as 51.
        table.AwardPoints(DriversOf({2, 3}), 50, false);
        ADD_FAILURE();
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(TextOf(e), "51 is not a valid round number.");
    }
    EXPECT_EQ(table.GetMemberCount(), 1);
}

TEST_F(ChampTableTest, RankingByBestRoundsAndTieBreaks) {
    // Members 1 and 2: best two 10 each, third best 4 and 5; member 3 level with 1 in every round.
    ChampTable table;
    table.SetNoOfPoints(10);
    for (uint16_t m : {1, 2, 3, 4})
        table.InsertMember(m);
    SetRounds(table, 1, {6, 4, 4});
    SetRounds(table, 2, {5, 5, 5});
    SetRounds(table, 3, {4, 4, 6});
    SetRounds(table, 4, {9, 0, 0});

    struct Case {
        uint8_t n;
        uint8_t tieBreak;
        std::vector<uint16_t> order;
        std::vector<bool> tiedWithPrevious;
    };
    // Countback looks at the next best round, where the 5 of member 2 beats the 4 of members 1 and
    // 3. Best points looks at the highest single round, where 6 beats 5. With one round counting,
    // member 4 leads with 9; with three, the totals are 15, 14, 14 and 9.
    for (const Case& c : std::vector<Case>{
             {2, ChampTieBreak_None, {1, 2, 3, 4}, {false, true, true, false}},
             {2, ChampTieBreak_Countback, {2, 1, 3, 4}, {false, false, true, false}},
             {2, ChampTieBreak_BestPoints, {1, 3, 2, 4}, {false, true, false, false}},
             {1, ChampTieBreak_None, {4, 1, 3, 2}, {false, false, true, false}},
             {3, ChampTieBreak_None, {2, 1, 3, 4}, {false, false, true, false}},
         }) {
        std::vector<uint8_t> groups;
        EXPECT_EQ(Ranked(table, c.n, c.tieBreak, &groups), c.order) << int(c.n) << "/" << int(c.tieBreak);
        for (size_t i = 0; i < groups.size(); ++i) {
            // Group 0 means not tied, so two neighbours that both have 0 must not pass as level.
            bool tied = i > 0 && groups[i] != 0 && groups[i] == groups[i - 1];
            EXPECT_EQ(tied, c.tiedWithPrevious[i]) << int(c.n) << "/" << int(c.tieBreak) << " place " << i;
        }
    }
}

// The group counter is shared by the rows, so it is reset before its values can be predicted. The
// first pair gets group 1, rows 508 and 509 get 255, and the 256th pair starts again at 1, because
// 0 would read as not tied.
TEST(DriversPointsTieGroups, TheGroupAfter255IsOneNotNone) {
    DriversPoints::ResetTieGroups();
    std::vector<DriversPoints> rows(512);
    for (size_t i = 0; i < rows.size(); i += 2)
        rows[i].ShareTieGroup(rows[i + 1]);
    EXPECT_EQ(rows[508].GetTieGroup(), 255);
    EXPECT_EQ(rows[510].GetTieGroup(), 1);
    EXPECT_EQ(rows[511].GetTieGroup(), 1);
}

TEST_F(ChampTableTest, Percentages) {
    struct Case {
        std::vector<uint16_t> rounds;
        uint8_t n;
        uint16_t maximum;
        uint8_t percentage;
    };
    // The points are divided by the maximum times the rounds scored, with at most n rounds. In the
    // first case the round with 0 does not count, so 20 of 3 * 10 gives 66.7, rounded to 67. The
    // last case would be 400 of 20, or 2000 percent.
    for (const Case& c : std::vector<Case>{
             {{8, 0, 7, 5}, 5, 10, 67},      // 20 / 30
             {{10, 10, 5}, 2, 10, 100},      // the two best of three
             {{1, 0, 0}, 3, 8, 13},          // 12.5 rounds up
             {{0, 0}, 3, 10, 0},             // nothing scored
             {{5}, 3, 0, 0},                 // no maximum
             {{200, 200}, 2, 10, 255},       // points beyond the maximum stop at a byte
         }) {
        DriversPoints row;
        for (uint8_t r = 0; r < c.rounds.size(); ++r)
            row.SetRoundPoints(r, c.rounds[r]);
        EXPECT_EQ(row.GetPercentage(c.n, c.maximum), c.percentage) << int(c.percentage);
    }

    ChampTable table;
    table.SetNoOfPoints(10);
    // InsertMember runs while the arguments are evaluated, so the row exists before SetRounds
    // writes to it.
    SetRounds(table, table.InsertMember(1).GetMemberNumber(), {8, 0, 7, 5});
    EXPECT_EQ(table.GetPercentage(1, 5, 10), 67);
    // Member 2 has no row and gets 0 here, where GetRow would raise an exception.
    EXPECT_EQ(table.GetPercentage(2, 5, 10), 0);
    // Two lists of 10 points with an extra point each make 22; one list with its extra point makes
    // 11.
    EXPECT_EQ(table.GetMaxRoundPoints(true, true, true), 22);
    EXPECT_EQ(table.GetMaxRoundPoints(false, false, true), 11);
}

TEST_F(ChampTableTest, AbilitiesFollowPercentagesInTheirClassOnly) {
    ChampTable table;
    table.SetNoOfPoints(10);
    for (uint16_t m : {1, 2, 7, 8})
        table.InsertMember(m);
    SetRounds(table, 1, {10, 5});  // 75
    SetRounds(table, 2, {30, 30}); // 300: refused as an ability
    SetRounds(table, 7, {10});     // class 1
    gArchive.DeleteMember(8);      // a row whose member left
    // A known value that shows whether the refused update left the ability alone.
    gArchive.GetMember(2).SetAbility(40);

    // The update is for class 0. Member 7 has 10 of 10 points and would get 100 if the class were
    // ignored. The row of the deleted member 8 must not stop the update.
    table.UpdateAbilities(2, false, false, false, 0);
    EXPECT_EQ(gArchive.GetMember(1).GetAbility(), 75);
    EXPECT_EQ(gArchive.GetMember(2).GetAbility(), 40);
    EXPECT_EQ(gArchive.GetMember(7).GetAbility(), 0);
}

TEST_F(ChampTableTest, MembersAndTheirErrors) {
    ChampTable table;
    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
    };
    table.InsertMember(1);
    for (const Case& c : std::vector<Case>{
             {"insert 4096", [&] { table.InsertMember(4096); }, 25},
             {"get or add 4096", [&] { table.GetOrAddRow(4096); }, 25},
             {"insert twice", [&] { table.InsertMember(1); }, 50},
             {"no row", [&] { table.GetRow(2); }, 34},
             {"set without row", [&] { table.SetMemberRoundPoints(2, 0, 1); }, 34},
         })
        EXPECT_EQ(CodeOf(c.action), c.code) << c.what;
    // 99 is in the range of member numbers, but the archive has no such member.
    EXPECT_THROW(table.InsertMember(99), UnknownMemberException);
    EXPECT_THROW(table.GetRow(4096), UnknownMemberException);
    try {
        table.SetNoOfPoints(251);
        ADD_FAILURE();
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(TextOf(e), "251 is not a valid number of points.");
    }
    EXPECT_THROW(table.GetRow(1).SetRoundPoints(50, 1), InvalidValueException);

    // Removing the first of three leaves the others where their numbers say.
    table.InsertMember(2).SetRoundPoints(0, 2);
    table.InsertMember(3).SetRoundPoints(0, 3);
    table.RemoveMember(1);
    // Member 5 has no row; removing it changes nothing and raises nothing.
    table.RemoveMember(5);
    EXPECT_EQ(table.GetMemberCount(), 2);
    EXPECT_EQ(table.GetRow(2).GetRoundPoints(0, false), 2);
    EXPECT_EQ(table.GetRow(3).GetRoundPoints(0, false), 3);
    EXPECT_FALSE(table.HasRow(1));
    // Equal addresses prove that the existing row is returned and no second one is made.
    EXPECT_EQ(&table.GetOrAddRow(3), &table.GetRow(3));

    table.ClearRound(0);
    EXPECT_EQ(table.GetRow(3).GetRoundsScored(), 0);
}

TEST_F(ChampTableTest, RowChangesReachTheTableHookOnce) {
    ChampTable table;
    // The hook is static, so it serves every table and has to be taken off at the end, or later
    // tests would go on logging.
    ChampTable::SetChangedHook(&RecordHookCall);
    DriversPoints& row = table.InsertMember(1);
    // Drops whatever the insertion itself reported.
    gHookCalls.clear();
    row.SetRoundPoints(0, 4);
    row.SetRoundPoints(0, 4);
    table.SetNoOfPoints(0);
    // The first change is reported with false. Setting the same points again, or the 0 points the
    // table already has, reports nothing.
    EXPECT_EQ(gHookCalls, std::vector<bool>{false});
    WrittenBytes([&](RecordOutput* f) { table.WriteRecord(f); });
    EXPECT_EQ(gHookCalls, (std::vector<bool>{false, true, true}));  // the row, then the table
    ChampTable::SetChangedHook(nullptr);
}

TEST_F(ChampTableTest, TableRecordWithTwoRows) {
    ChampTable table;
    table.SetNoOfPoints(20);
    SetRounds(table, table.InsertMember(5).GetMemberNumber(), {20, 0, 19});
    SetRounds(table, table.InsertMember(2).GetMemberNumber(), {0, 300});

    Bytes expected;
    // The size value counts the table's own fields and the rows without their size fields: 4 + 2 *
    // 104 = 212, while the whole record takes 4 + 4 + 2 * 108 = 224 bytes. Rows are stored in the
    // order of insertion, 5 before 2.
    expected.U32(212).U8(0).U8(20).U16(2);
    Row(expected, 5, {20, 0, 19});
    Row(expected, 2, {0, 300});
    EXPECT_EQ(table.GetRecordSize(), 212u);
    std::vector<uint8_t> first = WrittenBytes([&](RecordOutput* f) { table.WriteRecord(f); });
    ASSERT_EQ(first, expected.v);
    EXPECT_EQ(first.size(), 224u);

    ChampTable readBack;
    FilePtr file = FileHolding(first);
    EXPECT_EQ(readBack.ReadRecord(file.get()), 212u);
    EXPECT_EQ(readBack.GetRow(5).GetBestTotal(2), 39);  // the sorted points are rebuilt
    // With true the index counts the sorted points, so 0 is the best round with 300 and not the
    // first round with 0.
    EXPECT_EQ(readBack.GetRow(2).GetRoundPoints(0, true), 300);
    EXPECT_EQ(WrittenBytes([&](RecordOutput* f) { readBack.WriteRecord(f); }), first);
}

TEST_F(ChampTableTest, ReadingKeepsTheReservedByteAndOtherRoundCounts) {
    // Reserved byte 7; a row of 52 rounds (two dropped), one of 3; then a byte of a later layout.
    Bytes stored;
    // The rows add 4 + 104 = 108 and 4 + 6 = 10 to the size; the final 1 is the surplus byte 0xEE.
    stored.U32(4 + 108 + 10 + 1).U8(7).U8(9).U16(2);
    std::vector<uint16_t> many(52, 1);
    Row(stored, 4000, many, 52);
    Row(stored, 6, {3, 2, 1}, 3);
    stored.U8(0xEE).U32(0xABCDEF01);
    FilePtr file = FileHolding(stored.v);
    ChampTable table;
    table.ReadRecord(file.get());
    // The number behind the record is stored low byte first, so 0x01 shows that reading went on
    // exactly where the size value ends.
    uint8_t next[4];
    ASSERT_TRUE(file->Read(next, 4));
    EXPECT_EQ(next[0], 0x01);  // the surplus byte was skipped, the next record is intact

    EXPECT_EQ(table.GetRow(4000).GetRoundsScored(), 50);  // rows read are not checked against the archive
    EXPECT_EQ(Rounds(table.GetRow(6), 4), (std::vector<uint16_t>{3, 2, 1, 0}));
    Bytes written;
    // Written again, both rows hold 50 rounds: the long one has lost two, the short one is filled
    // up with zeros.
    written.U32(212).U8(7).U8(9).U16(2);
    Row(written, 4000, std::vector<uint16_t>(50, 1));
    Row(written, 6, {3, 2, 1});
    EXPECT_EQ(WrittenBytes([&](RecordOutput* f) { table.WriteRecord(f); }), written.v);
}

TEST_F(ChampTableTest, DamagedRowsLeaveTheTableEmpty) {
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
    };
    Bytes twice, high, cut;
    // The inner call appends the first row and returns the buffer, to which the outer call adds
    // the second.
    Row(Row(twice.U32(212).U8(0).U8(5).U16(2), 3, {1}), 3, {2});
    Row(Row(high.U32(212).U8(0).U8(5).U16(2), 3, {1}), 4096, {2});
    Row(Row(cut.U32(212).U8(0).U8(5).U16(2), 3, {1}), 4, {2});
    // The data now ends inside the second row, after a first row that can be read whole.
    cut.v.resize(cut.v.size() - 50);
    for (const Case& c : std::vector<Case>{{"the same member twice", twice, 25},
                                           {"a number above 4095", high, 25},
                                           {"cut short", cut, 21}}) {
        ChampTable table;
        FilePtr file = FileHolding(c.bytes.v);
        EXPECT_EQ(CodeOf([&] { table.ReadRecord(file.get()); }), c.code) << c.what;
        // The good first row and the 5 points read before the damage must be gone as well, so that
        // no half-read table is left.
        EXPECT_EQ(table.GetMemberCount(), 0) << c.what;
        EXPECT_FALSE(table.HasRow(3)) << c.what;
        EXPECT_EQ(table.GetNoOfPoints(), 0) << c.what;
    }
}

}  // namespace
