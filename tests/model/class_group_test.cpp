/*
 * Exercises the bit sets and the class group that holds one: which bits a set accepts, how one
 * group takes over another, and how a group is written to and read from its record. ClassSet ends
 * at 32 bits while PrintFieldSet reaches at least bit 63, and the tests play these widths against
 * each other. The group reports changes through a callback shared by the whole class, so its
 * fixture installs a recorder before each test and removes it afterwards. Record tests build bytes
 * in memory, alter them and read them into fresh groups, whose defaults then show which fields
 * were not stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/meeting/ClassGroup.h"
#include "runtime/errors/Exceptions.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

// One entry per report, in order: false after a setter changed something, true after a record was
// read.
std::vector<bool> calls;

TEST(Bitmap, BitsAtOrAboveTheCountAreIgnored) {
    ClassSet classes;
    PrintFieldSet fields;
    classes.Set(40);
    fields.Set(40);
    EXPECT_FALSE(classes.IsSet(40));
    EXPECT_TRUE(classes.IsEmpty());
    EXPECT_TRUE(fields.IsSet(40));
    fields.Set(63);
    fields.Set(3);
    EXPECT_EQ(fields.Count(), 3);
    fields.Reset(40);
    EXPECT_EQ(fields.GetFirst(), 3);

    classes.Set(7);
    classes.Set(3);
    EXPECT_EQ(classes.GetFirst(), 3);
    classes.Reset(3);
    EXPECT_EQ(classes.GetFirst(), 7);
}

TEST(Bitmap, EmptyFirstAndMismatchedUnionFailTheirChecks) {
    TempHome home;  // the failed checks write their dumps here
    ClassSet classes;
    // An empty set answers 255, which is no valid bit number, and also fails a check whose dump is
    // looked for below.
    EXPECT_EQ(classes.GetFirst(), 255);
    PrintFieldSet fields;
    fields.Set(50);
    fields.Set(2);
    // The widths differ, so the check fails, yet the union still happens: bit 2 arrives and bit 50
    // is dropped because it lies beyond the 32 bits of the target.
    classes |= fields;
    EXPECT_TRUE(classes.IsSet(2));
    EXPECT_FALSE(classes.IsSet(50));

    // Each dump names the expression that failed.
    std::string dumps;
    for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
        if (entry.path().extension() == ".dmp")
            dumps += std::string(std::istreambuf_iterator<char>(std::ifstream(entry.path()).rdbuf()), {});
    EXPECT_NE(dumps.find("Assertion: false.\n"), std::string::npos);
    EXPECT_NE(dumps.find("Assertion: noBits == bitmap.noBits.\n"), std::string::npos);
}

TEST(Bitmap, StoredImagesAreClampedToWhatTheSetHolds) {
    struct Case {
        uint8_t storedBits;
        uint64_t bits;
        uint8_t noBits;
        uint8_t count;
    };
    // 0x5 has bits 0 and 2 set, so it counts 2. A stored width of 200 is cut to 32, leaving 32
    // ones. 0x1FF has nine ones, but a width of 8 drops bit 8 and leaves 8.
    for (Case c : std::vector<Case>{{32, 0x5, 32, 2}, {200, ~uint64_t{0}, 32, 32}, {8, 0x1FF, 8, 8}}) {
        ClassSet set;
        set.Assign(c.storedBits, c.bits);
        EXPECT_EQ(set.GetNoBits(), c.noBits) << int(c.storedBits);
        EXPECT_EQ(set.Count(), c.count) << int(c.storedBits);
    }
}

class ClassGroupTest : public ::testing::Test {
protected:
    TempHome home;  // the exceptions open the debug trace here

    void SetUp() override {
        calls.clear();
        ClassGroup::SetChangedCallback([](bool saved) { calls.push_back(saved); });
    }
    // The callback outlives the fixture unless it is removed here, and groups in later tests would
    // keep adding to the list.
    void TearDown() override { ClassGroup::SetChangedCallback(nullptr); }
};

TEST_F(ClassGroupTest, AbsorbTakesTheClassesAndResetsTheOther) {
    ClassGroup group, other;
    EXPECT_TRUE(calls.empty());  // construction is quiet
    group.AddClass(1);
    other.AddClass(2);
    other.AddClass(5);
    other.SetName("Combined");
    other.SetTimesFrom(2);
    other.SetRunningOrder(4);
    // The setters above have already reported, so the list is emptied to show that Absorb itself
    // reports.
    calls.clear();
    group.Absorb(other);
    EXPECT_TRUE(group.HasClass(1) && group.HasClass(2) && group.HasClass(5));
    EXPECT_EQ(group.GetClassCount(), 3);
    EXPECT_EQ(other.GetClassCount(), 0);
    EXPECT_STREQ(other.GetName(), "Class Group");
    EXPECT_EQ(other.GetTimesFrom(), 255);
    EXPECT_EQ(other.GetRunningOrder(), 255);
    EXPECT_FALSE(calls.empty());
    // Absorb leaves the name Combined behind; the group still has its default name, which is
    // displayed in angle brackets.
    EXPECT_EQ(group.GetDisplayName(), "<Class Group>");

    calls.clear();
    // Both values equal what the group already holds, so neither call may report.
    group.SetName("Class Group");
    group.SetTimesFrom(255);
    EXPECT_TRUE(calls.empty());
    // A name keeps 20 characters, so the last two are cut off here, and the shortened name is
    // reported as one change.
    group.SetName("Twenty-one characters!");
    EXPECT_STREQ(group.GetName(), "Twenty-one character");
    EXPECT_EQ(calls, std::vector<bool>{false});
}

TEST_F(ClassGroupTest, RecordIs43BytesAndShortRecordsKeepTheRest) {
    ClassGroup group;
    group.AddClass(0);
    group.AddClass(11);
    group.SetName("Open");
    group.SetTimesFrom(11);
    group.SetRunningOrder(3);
    std::vector<uint8_t> bytes = WrittenBytes([&](RecordOutput* f) { group.WriteRecord(f); });
    ASSERT_EQ(bytes.size(), 43u);
    // The size 39 leaves out its own four bytes, hence 43 in all. Class 0 is bit 0 of byte 12, and
    // class 11 is bit 3 of byte 13, which gives 0x08.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14),
              (std::vector<uint8_t>{39, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x08}));
    EXPECT_EQ(bytes[41], 11);
    EXPECT_EQ(bytes[42], 3);

    calls.clear();
    ClassGroup whole;
    FilePtr file = FileHolding(bytes);
    EXPECT_EQ(whole.ReadRecord(file.get()), 39u);
    EXPECT_EQ(whole.GetClasses(), group.GetClasses());
    EXPECT_EQ(whole.GetTimesFrom(), 11);
    EXPECT_EQ(calls, std::vector<bool>{true});

    // A size of 37 ends the record before the last two bytes, 41 and 42, so those fields keep
    // their default 255. The 0x77 behind it belongs to what follows and must still be unread
    // afterwards.
    bytes[0] = 37;
    bytes.resize(4 + 37);
    bytes.push_back(0x77);
    ClassGroup shorter;
    FilePtr shortFile = FileHolding(bytes);
    EXPECT_EQ(shorter.ReadRecord(shortFile.get()), 37u);
    EXPECT_TRUE(shorter.HasClass(11));
    EXPECT_STREQ(shorter.GetName(), "Open");
    EXPECT_EQ(shorter.GetTimesFrom(), 255);
    EXPECT_EQ(shorter.GetRunningOrder(), 255);
    EXPECT_EQ(NextByte(shortFile.get()), 0x77);

    // The size promises 39 bytes but only one follows, so the read has to throw instead of leaving
    // a half-filled group unnoticed.
    FilePtr empty = FileHolding({39, 0, 0, 0, 32});
    EXPECT_THROW(ClassGroup().ReadRecord(empty.get()), FileLoadException);
}

}  // namespace
