/*
 * Tests the archive of members as a file format and as an editable list. The tests share the
 * global gArchive: the fixture unlocks it, starts it anew with the classes Buggy and Truck, and
 * records what its callbacks report. Format tests build the expected bytes by hand and compare
 * them with what WriteRecord or SaveAs writes, or feed altered records to the readers. The rest
 * cover duplicate questions, numbering, searches, sorting, merging and the state left after
 * refused saves, loads and merges.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "model/archive/Archive.h"
#include "model/settings/CrystalDatabase.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/ByteBuilder.h"
#include "support/ExceptionText.h"
#include "support/FileContents.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

const std::vector<const char*> cCarMakes = {"Associated", "Corally", "HPI",   "Kyosho",  "Losi",
                                            "RC-Lab",     "Schumacher", "Serpent", "Tamiya", "Traxxas",
                                            "Trinity",    "TTech",   "X-Ray", "Yokomo"};
const std::vector<const char*> cMemberTypes = {"Junior", "Senior", "Non-Member"};

// Three name tables follow the members in the file: 20 car makes, 20 member types and 12 classes,
// the classes 21 bytes wide and the others 13. Unused slots are written too.
Bytes EmptyArchiveBody() {
    Bytes b;
    b.Names(cCarMakes, 20, 13).Names(cMemberTypes, 20, 13).Names({}, 12, 21);
    return b;
}

// Filled by the callbacks that SetUp installs: the number of save queries, and per state change
// whether the archive became saved (true) or modified (false).
int saveQueries = 0;
std::vector<bool> stateCalls;

// Association comes before transponder here but after it in ArchiveMember's constructor, so the
// two numbers are easy to swap by mistake.
ArchiveMember Member(uint16_t number, const char* name, uint8_t classIndex = 0, int32_t association = 0,
                     uint32_t transponder = 0) {
    return ArchiveMember(number, name, classIndex, 255, 0, {}, 255, 255, transponder, association);
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCrystalDatabase.SelectRegion(0);  // the region's terms reach the exception texts
        gArchive.Unlock();
        Archive::SetSaveQueryCallback([] { ++saveQueries; });
        Archive::SetStateChangedCallback([](bool saved) { stateCalls.push_back(saved); });
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        // New and the naming of classes may themselves trigger callbacks, which is why the
        // counters are cleared after them.
        saveQueries = 0;
        stateCalls.clear();
    }
    void TearDown() override {
        EXPECT_EQ(DumpsWritten(), 0);
        Archive::SetSaveQueryCallback(nullptr);
        Archive::SetStateChangedCallback(nullptr);
        // The archive outlives the fixture, and FailedLoadsAndSaveWithoutName leaves it locked, so
        // the lock is lifted before the reset.
        gArchive.Unlock();
        gArchive.Reset(false);
    }
    std::vector<uint16_t> Numbers() const {
        std::vector<ArchiveMember*> list;
        gArchive.ListByNumber(list);
        std::vector<uint16_t> numbers;
        for (auto* m : list)
            numbers.push_back(m->GetNumber());
        return numbers;
    }

    TempHome home;
};

TEST_F(ArchiveTest, EmptyArchiveIs992BytesWithSizeValue780) {
    gArchive.New();  // without the fixture's class names
    Bytes expected;
    // 780 is 2 for the member count plus three tables with a two-byte count each: 262 + 262 + 254.
    // Size fields are not counted, neither the record's own nor the four bytes that go with each
    // of the 52 names: 780 + 4 + 52 * 4 = 992.
    expected.U32(780).U16(0);
    std::vector<uint8_t> body = EmptyArchiveBody().v;
    expected.v.insert(expected.v.end(), body.begin(), body.end());

    EXPECT_EQ(gArchive.GetRecordSize(), 780u);
    EXPECT_EQ(WrittenBytes([](RecordOutput* f) { gArchive.WriteRecord(f); }), expected.v);
    // SaveAs must produce the same bytes as WriteRecord: the file is the record alone, with no
    // header before it.
    gArchive.SaveAs(home.File("empty.kar").c_str());
    EXPECT_EQ(FileBytes(home.File("empty.kar")), expected.v);
    EXPECT_EQ(expected.v.size(), 992u);
}

TEST_F(ArchiveTest, MemberRecordListsCrystalsAsAddedAndReadsBackFlagsFirst) {
    ArchiveMember member(7, "Ann Lee", 1, 0, 55, {}, 2, 1, 3000000, 1234);
    // 50 lies beyond the 46 flags and 3 within them, so the record below sets flag 3 while its
    // list names both.
    member.AddCrystal(50);
    member.AddCrystal(3);
    Bytes expected;
    // 86 is 33 bytes up to the end of the name, 2 + 46 for the flags, 1 for the member type, 2 for
    // the list's count and 2 crystals. Its own four bytes are not included.
    expected.U32(86).U16(7).U16(1234).U32(3000000).U8(1).U8(0).U8(55).U8(2).Text("Ann Lee", 21).U16(46);
    for (int i = 0; i < 46; ++i)
        expected.U8(i == 3 ? 1 : 0);
    expected.U8(1).U16(2).U8(50).U8(3);

    std::vector<uint8_t> first = WrittenBytes([&](RecordOutput* f) { member.WriteRecord(f); });
    ASSERT_EQ(first, expected.v);

    ArchiveMember readBack;
    FilePtr file = FileHolding(first);
    EXPECT_EQ(readBack.ReadRecord(file.get()), 86u);
    // Flags are read first and give 3; the list then adds 50, and its 3 is already there.
    EXPECT_EQ(readBack.GetCrystals(), (std::vector<uint8_t>{3, 50}));
    EXPECT_STREQ(readBack.GetName(), "Ann Lee");
    EXPECT_EQ(readBack.GetAssociationNumber(), 1234);
    EXPECT_EQ(readBack.GetMemberType(), 1);

    // Only the list changes order; from then on the bytes are stable.
    std::vector<uint8_t> second = WrittenBytes([&](RecordOutput* f) { readBack.WriteRecord(f); });
    std::vector<uint8_t> reordered = expected.v;
    // The list's two entries, at 4 + 84 and the byte after.
    std::swap(reordered[88], reordered[89]);
    EXPECT_EQ(second, reordered);
    ArchiveMember again;
    FilePtr secondFile = FileHolding(second);
    again.ReadRecord(secondFile.get());
    EXPECT_EQ(WrittenBytes([&](RecordOutput* f) { again.WriteRecord(f); }), second);
}

// A member of many crystals: more than a list keeps in place, some of them flagged, some repeated.
TEST_F(ArchiveTest, ALongCrystalListKeepsItsOrderThroughEditsAndTheFile) {
    std::vector<uint8_t> crystals;
    // 37 and 200 share no factor, so the 40 values differ; being below 200, they also leave 250
    // unused for the addition below.
    for (uint8_t c = 0; c < 40; ++c)
        crystals.push_back(static_cast<uint8_t>((c * 37 + 11) % 200));
    ArchiveMember member(7, "Ann Lee", 1, 0, 55, crystals, 2, 1, 3000000, 1234);
    member.AddCrystal(crystals[5]);  // already listed
    member.RemoveCrystal(crystals[0]);
    member.RemoveCrystal(crystals[39]);
    member.AddCrystal(250);
    // The first and last were removed and the repeated crystals[5] changed nothing; 250 goes to
    // the end.
    std::vector<uint8_t> expected(crystals.begin() + 1, crystals.end() - 1);
    expected.push_back(250);
    EXPECT_EQ(member.GetCrystals(), expected);

    ArchiveMember readBack;
    FilePtr file = FileHolding(WrittenBytes([&](RecordOutput* f) { member.WriteRecord(f); }));
    readBack.ReadRecord(file.get());
    // Read back flags first (ascending), then the rest of the list in its order.
    std::vector<uint8_t> flagged, listed;
    for (uint8_t c : expected)
        (c < ArchiveMember::cCrystalFlagCount ? flagged : listed).push_back(c);
    std::sort(flagged.begin(), flagged.end());
    flagged.insert(flagged.end(), listed.begin(), listed.end());
    EXPECT_EQ(readBack.GetCrystals(), flagged);
    for (uint8_t c : expected)
        EXPECT_TRUE(readBack.HasCrystal(c)) << int(c);
    readBack.ClearCrystals();
    EXPECT_TRUE(readBack.GetCrystals().empty());
    readBack.AddCrystal(9);
    EXPECT_EQ(readBack.GetCrystals(), (std::vector<uint8_t>{9}));
}

TEST_F(ArchiveTest, ArchiveFileRoundTripsThroughSaveAndLoad) {
    ArchiveMember& ann = gArchive.AddMember(ArchiveMember(7, "Ann Lee", 1, 0, 55, {50, 3}, 2, 1, 3000000, 1234), true);
    (void)ann;
    gArchive.AddMember(Member(4095, "Bob Ray"), true);
    std::string path = home.File("club.KAR");
    gArchive.SaveAs(path.c_str());
    EXPECT_EQ(gArchive.GetState(), SaveState_Saved);
    std::vector<uint8_t> saved = FileBytes(path);
    // An empty archive plus Ann's record with two crystals, 86 + 4, and Bob's with none, 84 + 4.
    EXPECT_EQ(saved.size(), 992u + 90 + 88);

    gArchive.Close(false);
    gArchive.Load(path.c_str(), false);
    EXPECT_EQ(gArchive.GetState(), SaveState_Saved);
    EXPECT_STREQ(gArchive.GetFileName(), path.c_str());
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{7, 4095}));
    EXPECT_STREQ(gArchive.GetClassName(1), "Truck");
    EXPECT_EQ(gArchive.GetMember(7).GetCrystals(), (std::vector<uint8_t>{3, 50}));
}

// ---- the tolerant reader

struct ReadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    // The record's size value, which ReadRecord returns; the four bytes holding it are not
    // counted.
    uint32_t size;
    const char* name;
    std::vector<uint8_t> crystals;
    uint8_t memberType;
};

TEST_F(ArchiveTest, MemberReaderKeepsDefaultsOfShortRecordsAndSkipsSurplus) {
    // Writes the size and the 33 bytes from number to name; callers append the rest. A record with
    // 46 flags and an empty list has 33 + 2 + 46 + 1 + 2 = 84.
    auto head = [](uint32_t size) {
        Bytes b;
        b.U32(size).U16(9).U16(0).U32(0).U8(0).U8(255).U8(10).U8(255).Text("Cy Doe", 21);
        return b;
    };
    // One list entry and three surplus bytes that the reader has to skip.
    Bytes full = head(84 + 1 + 3);
    full.U16(46);
    for (int i = 0; i < 46; ++i)
        full.U8(i == 5 ? 1 : 0);
    full.U8(2).U16(1).U8(60).U8(0xEE).U8(0xEE).U8(0xEE);
    // Four flags beyond 46 and one list entry; flag 45 is the last one inside the usual table.
    Bytes longFlags = head(84 + 4 + 1);
    longFlags.U16(50);
    for (int i = 0; i < 50; ++i)
        longFlags.U8(i == 45 ? 1 : 0);
    longFlags.U8(1).U16(1).U8(7);
    // Set flags at each edge of the eight-byte steps the reader takes, among bytes that are not 1.
    Bytes edgeFlags = head(84);
    edgeFlags.U16(46);
    for (int i = 0; i < 46; ++i) {
        bool set = i == 0 || i == 7 || i == 8 || i == 39 || i == 40 || i == 45;
        // 0x81 and 0xFF have their lowest bit set and 2 does not, so neither a test for nonzero
        // nor one of the low bit would pass; the byte must equal 1.
        edgeFlags.U8(set ? 1 : i % 3 == 0 ? 0x81 : i % 3 == 1 ? 2 : 0xFF);
    }
    edgeFlags.U8(3).U16(0);

    std::vector<ReadCase> cases = {
        {"size 0 reads nothing", Bytes().U32(0).v, 0, "", {}, 255},
        {"record ends after the name", head(33).v, 33, "Cy Doe", {}, 255},
        {"surplus after the list is skipped", full.v, 88, "Cy Doe", {5, 60}, 2},
        {"longer flag table is skipped", longFlags.v, 89, "Cy Doe", {45, 7}, 1},
        {"only flags of 1 are set", edgeFlags.v, 84, "Cy Doe", {0, 7, 8, 39, 40, 45}, 3},
    };
    for (const ReadCase& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        bytes.push_back(0x5A);  // the next record's first byte
        FilePtr file = FileHolding(bytes);
        ArchiveMember member;
        EXPECT_EQ(member.ReadRecord(file.get()), c.size) << c.what;
        EXPECT_STREQ(member.GetName(), c.name) << c.what;
        EXPECT_EQ(member.GetCrystals(), c.crystals) << c.what;
        EXPECT_EQ(member.GetMemberType(), c.memberType) << c.what;
        // If the reader stopped short of the record's end or ran past it, something other than
        // 0x5A would come next.
        EXPECT_EQ(NextByte(file.get()), 0x5A) << c.what;
    }
}

TEST_F(ArchiveTest, ArchiveReaderFillsMissingTablesAndDropsExtraNames) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* carMake0;
        const char* memberType2;
        const char* class0;
    };
    Bytes noTables;
    // Size 2 covers the member count alone, so the default names present after Reset remain.
    noTables.U32(2).U16(0);
    Bytes extraMakes;
    // Two car makes more than the 20 kept: they must be read and dropped, or the following tables
    // would start at the wrong place and "Open" would not be class 0. The empty member type table
    // replaces the defaults.
    extraMakes.U32(2 + 2 + 22 * 13 + 2 + 20 * 13 + 2 + 12 * 21).U16(0).Names({"Mine"}, 22, 13).Names({}, 20, 13).Names(
        {"Open"}, 12, 21);
    std::vector<Case> cases = {
        {"record ends before the tables", noTables, "Associated", "Non-Member", ""},
        {"22 car makes", extraMakes, "Mine", "", "Open"},
    };
    for (const Case& c : cases) {
        gArchive.Reset(false);
        FilePtr file = FileHolding(c.bytes.v);
        gArchive.ReadRecord(file.get(), false);
        EXPECT_STREQ(gArchive.GetCarMake(0).GetText(), c.carMake0) << c.what;
        EXPECT_STREQ(gArchive.GetMemberType(2).GetText(), c.memberType2) << c.what;
        EXPECT_STREQ(gArchive.GetClassName(0), c.class0) << c.what;
        EXPECT_EQ(NextByte(file.get()), EOF) << c.what;
    }
}

// ---- adding, deleting, numbering

TEST_F(ArchiveTest, DuplicateQuestionsComeInOrderWithTheirTexts) {
    gArchive.AddMember(Member(1, "John Smith", 0, 1234, 3000000), false);
    struct Case {
        ArchiveMember candidate;
        const char* question;
    };
    // Name, BRCA number and transponder are asked about in this order, and within one class. The
    // first candidate matches in all three and gets the name question; the last two are in other
    // classes and are added.
    std::vector<Case> cases = {
        {Member(2, "JOHN smith", 0, 1234, 3000000),
         "Archive Number 1 (John Smith) in Class Buggy already exists.\nCreate Anyway?"},
        {Member(2, "Jon Smith", 0, 1234, 3000000),
         "Archive Number 1 (John Smith) with BRCA Number 1234 in Class Buggy already exists.\nCreate Anyway?"},
        {Member(2, "Jon Smith", 0, 99, 3000000),
         "Archive Number 1 (John Smith) with Transponder Number 3000000 in Class Buggy already exists.\nCreate "
         "Anyway?"},
        {Member(2, "John Smith", 1, 1234, 3000000), nullptr},
        {Member(3, "John Smith", 255, 1234, 3000000), nullptr},
    };
    for (const Case& c : cases) {
        if (!c.question) {
            EXPECT_NO_THROW(gArchive.AddMember(c.candidate, false)) << c.candidate.GetName();
            continue;
        }
        try {
            // The three refused candidates bear number 2: had one been kept, the later candidate
            // with that number would fail.
            gArchive.AddMember(c.candidate, false);
            ADD_FAILURE() << "no question for " << c.candidate.GetName();
        } catch (const DuplicateMemberException& e) {
            EXPECT_EQ(TextOf(e), c.question);
        }
    }
    ArchiveMember forced = Member(4, "john smith", 0);
    gArchive.AddMember(forced, true);
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST_F(ArchiveTest, NumbersAreCheckedAndDeletingReindexes) {
    struct Case {
        uint16_t number;
        int code;
    };
    gArchive.AddMember(Member(5, "Taken"), true);
    // Numbers run from 1 to 4095; outside them the code is 25, for one in use 24. Passing true
    // does not bypass this check.
    for (Case c : std::vector<Case>{{0, 25}, {4096, 25}, {5, 24}}) {
        try {
            gArchive.AddMember(Member(c.number, "X Y"), true);
            ADD_FAILURE() << c.number;
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), c.code) << c.number;
        }
    }
    gArchive.AddMember(Member(4095, "Last One"), true);
    gArchive.DeleteMember(5);
    gArchive.AddMember(Member(1, "A A"), true);
    gArchive.AddMember(Member(2, "B B"), true);
    gArchive.AddMember(Member(4, "D D"), true);
    // 3 is the lowest gap among 1, 2, 4 and 4095.
    EXPECT_EQ(gArchive.GetNextFreeNumber(), 3);

    gArchive.DeleteMember(4095);  // the first in the list
    // With the first entry gone the others move up, and their numbers must still lead to the right
    // members.
    EXPECT_STREQ(gArchive.GetMember(1).GetName(), "A A");
    EXPECT_STREQ(gArchive.GetMember(4).GetName(), "D D");
    EXPECT_FALSE(gArchive.MemberExists(4095));
    EXPECT_THROW(gArchive.GetMember(4095), UnknownMemberException);
    EXPECT_THROW(gArchive.DeleteMember(4095), UnknownMemberException);
    gArchive.GetMember(2).Lock();
    try {
        gArchive.DeleteMember(2);
        ADD_FAILURE();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 30);
    }
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 4}));
}

TEST_F(ArchiveTest, FullArchiveHasNoFreeNumber) {
    for (uint16_t n = 1; n < 4096; ++n)
        gArchive.AddMember(Member(n, ""), true);
    try {
        gArchive.GetNextFreeNumber();
        ADD_FAILURE();
    } catch (const VantrelException& e) {
        EXPECT_EQ(TextOf(e), "Archive is full. Please delete some members.");
    }
}

TEST_F(ArchiveTest, ChangesAfterARefusedCreateAreStillReported) {
    gArchive.AddMember(Member(1, "John Smith"), true);
    gArchive.SaveAs(home.File("a.kar").c_str());
    ASSERT_FALSE(gArchive.IsModified());

    EXPECT_THROW(gArchive.AddMember(Member(2, "John Smith"), false), DuplicateMemberException);
    EXPECT_FALSE(gArchive.IsModified());  // building the member and refusing it changed nothing
    // Change reporting must still work after the refusal; if it stayed switched off, this edit
    // would go unnoticed and Close would not ask.
    gArchive.GetMember(1).SetAbility(40);
    EXPECT_TRUE(gArchive.IsModified());
    gArchive.Close(false);
    EXPECT_EQ(saveQueries, 1);
}

TEST_F(ArchiveTest, ChangesReportOnceUntilSaved) {
    gArchive.AddMember(Member(1, "John Smith"), true);
    gArchive.SaveAs(home.File("a.kar").c_str());
    stateCalls.clear();
    ArchiveMember& m = gArchive.GetMember(1);
    m.SetName("John Smith");  // unchanged
    EXPECT_TRUE(stateCalls.empty());
    m.SetName("John Smyth");
    m.AddCrystal(4);
    gArchive.GetCarMake(3).Set("Mugen");
    // Three edits, one report: the first turns the saved archive into a modified one, and the
    // later two find it modified already.
    EXPECT_EQ(stateCalls, std::vector<bool>{false});
    gArchive.Save();
    EXPECT_EQ(stateCalls, (std::vector<bool>{false, true}));
}

// ---- finding

TEST_F(ArchiveTest, FindsMembersByNameNumbersAndTransponder) {
    gArchive.AddMember(Member(1, "Ann Lee", 0, 77, 2097152), true);
    gArchive.AddMember(Member(2, "Lee Marvin", 1, 77, 0), true);
    gArchive.AddMember(Member(3, "Bob Ann", 0, 0, 2097152), true);

    std::vector<uint16_t> found;
    // Matches part of a name regardless of case: "Ann Lee" and "Lee Marvin" both hold "lee".
    gArchive.FindMembersByName("LEE", found);
    EXPECT_EQ(found, (std::vector<uint16_t>{1, 2}));
    // An empty text is refused rather than matching all members.
    EXPECT_THROW(gArchive.FindMembersByName("", found), UnknownMemberException);
    EXPECT_THROW(gArchive.FindMembersByName("zed", found), UnknownMemberException);

    found.clear();
    gArchive.FindMembersByAssociationNumber(77, found);
    EXPECT_EQ(found, (std::vector<uint16_t>{1, 2}));
    // Zero finds nothing even though Bob has it, yet raises nothing and leaves the two earlier
    // results in the list.
    gArchive.FindMembersByAssociationNumber(0, found);
    EXPECT_EQ(found.size(), 2u);
    try {
        gArchive.FindMembersByAssociationNumber(1234, found);
        ADD_FAILURE();
    } catch (const UnknownMemberException& e) {
        EXPECT_EQ(TextOf(e), "'1234' is not an existing BRCA number.");
    }

    // Members 1 and 3 share this transponder and the first is returned. Zero is looked up like
    // other values, giving member 2.
    EXPECT_EQ(gArchive.FindMemberByTransponder(2097152), 1);
    EXPECT_EQ(gArchive.FindMemberByTransponder(0), 2);
    // 0 stands for no match, which works because no member can have that number.
    EXPECT_EQ(gArchive.FindMemberInClassByTransponder(2097152, 1), 0);
    EXPECT_EQ(gArchive.FindMemberInClassByAssociationNumber(77, 1), 2);
    EXPECT_EQ(gArchive.FindMemberInClassByName("bob ANN", 0), 3);
    EXPECT_EQ(gArchive.FindMemberInClassByName("Bob Ann", 255), 0);
}

TEST_F(ArchiveTest, NameTablesAndUnderTypes) {
    // Class indexes end at 11. The name lookup answers 12 with question marks, whereas GetClass
    // throws.
    EXPECT_STREQ(gArchive.GetClassName(12), "???????????????");
    EXPECT_THROW(gArchive.GetCarMake(20), InvalidValueException);
    EXPECT_THROW(gArchive.GetClass(12), InvalidValueException);
    // The three default types occupy 0 to 2, so the first new one lands in slot 3; asking again
    // returns the same slot.
    uint8_t first = gArchive.FindOrAddUnderMemberType(12);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(gArchive.FindOrAddUnderMemberType(12), first);
    EXPECT_STREQ(gArchive.GetMemberType(3).GetText(), "Under 12");
    EXPECT_STREQ(gArchive.GetMemberType(4).GetText(), "");
    // Ages 13 to 28 take slots 4 to 19 and fill the table, so 29 already finds no room and 40 gets
    // 255.
    for (int age = 13; age < 30; ++age)
        gArchive.FindOrAddUnderMemberType(age);
    EXPECT_EQ(gArchive.FindOrAddUnderMemberType(40), 255);
}

TEST_F(ArchiveTest, NameListsOrderBySurnameThenFirstNamesLaterEqualFirst) {
    gArchive.AddMember(Member(1, "amy BROWN", 1), true);
    gArchive.AddMember(Member(2, "Zoe Adams", 1), true);
    gArchive.AddMember(Member(3, "Amy Brown", 0), true);
    gArchive.AddMember(Member(4, "Al Brown", 255), true);
    gArchive.AddMember(Member(5, "Cher", 0), true);
    auto numbers = [](const std::vector<ArchiveMember*>& list) {
        std::vector<uint16_t> n;
        for (auto* m : list)
            n.push_back(m->GetNumber());
        return n;
    };
    std::vector<ArchiveMember*> byName, byClass;
    gArchive.ListByName(byName);
    gArchive.ListByClassAndName(byClass);
    // Adams, then the Browns: Al, then the two Amys, equal but for case, with the later-added 3
    // before 1; Cher is last by its single word.
    EXPECT_EQ(numbers(byName), (std::vector<uint16_t>{2, 4, 3, 1, 5}));
    // Class 0 holds 3 and 5, class 1 holds 2 and 1, and member 4 with class 255 comes last.
    EXPECT_EQ(numbers(byClass), (std::vector<uint16_t>{3, 5, 2, 1, 4}));
}

// ---- merge and files

class ArchiveFileTest : public ArchiveTest {
protected:
    // A second archive file: its classes are named differently from ours.
    std::string WriteOtherArchive() {
        // New drops the class names set by SetUp, so class 1 stays empty here. Both helpers work
        // on the one gArchive, so this one must run before OurArchive.
        gArchive.New();
        gArchive.GetClass(0).Set("Truck");
        gArchive.GetClass(2).Set("Buggy");
        gArchive.GetClass(3).Set("Rally");
        gArchive.AddMember(Member(1, "Ann Lee", 0), true);   // a Truck, as ours
        gArchive.AddMember(Member(2, "Ann Lee", 2), true);   // a Buggy, which we have
        gArchive.AddMember(Member(9, "Cy Doe", 3), true);    // a Rally: a class we lack
        std::string path = home.File("other.kar");
        gArchive.SaveAs(path.c_str());
        return path;
    }
    void OurArchive() {
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        gArchive.AddMember(Member(1, "ann lee", 1), true);
        // Saving gives the archive a file name and the saved state that the tests start from.
        gArchive.SaveAs(home.File("ours.kar").c_str());
    }
};

TEST_F(ArchiveFileTest, MergeMapsClassesByNameAndMarksModified) {
    std::string other = WriteOtherArchive();
    OurArchive();
    gArchive.Merge(other.c_str());

    EXPECT_TRUE(gArchive.IsModified());
    EXPECT_STREQ(gArchive.GetFileName(), home.File("ours.kar").c_str());
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3}));  // the Truck "Ann Lee" was ours already
    EXPECT_STREQ(gArchive.GetMember(2).GetName(), "Ann Lee");
    EXPECT_EQ(gArchive.GetMember(2).GetClass(), 0);  // Buggy
    EXPECT_STREQ(gArchive.GetMember(3).GetName(), "Cy Doe");
    EXPECT_EQ(gArchive.GetMember(3).GetClass(), 2);  // Rally, in our first free slot
    EXPECT_STREQ(gArchive.GetClassName(2), "Rally");
    EXPECT_STREQ(gArchive.GetClassName(1), "Truck");
}

TEST_F(ArchiveFileTest, ReplaceKeepsTheFirstOfANumberMergeRenumbers) {
    Bytes file;
    Bytes body = EmptyArchiveBody();
    auto member = [](uint16_t number, const char* name) {
        Bytes b;
        b.U32(84).U16(number).U16(0).U32(0).U8(0).U8(255).U8(0).U8(255).Text(name, 21).U16(46);
        for (int i = 0; i < 46; ++i)
            b.U8(0);
        return b.U8(255).U16(0);
    };
    // The three members' own size fields are not counted, so each adds 84 although it takes 88
    // bytes.
    file.U32(780 + 3 * 84).U16(3);
    for (const Bytes& m : {member(6, "First Six"), member(6, "Second Six"), member(0, "Zero")})
        file.v.insert(file.v.end(), m.v.begin(), m.v.end());
    file.v.insert(file.v.end(), body.v.begin(), body.v.end());
    std::string path = home.File("twice.kar");
    WriteFile(path, file.v);

    gArchive.Load(path.c_str(), false);
    // Load keeps numbers as they are, so the second 6 and the invalid 0 are left out.
    EXPECT_EQ(Numbers(), std::vector<uint16_t>{6});
    EXPECT_STREQ(gArchive.GetMember(6).GetName(), "First Six");

    gArchive.New();
    gArchive.AddMember(Member(1, "Own"), true);
    gArchive.Merge(path.c_str());
    // Merge instead hands out new numbers in file order: 2, 3 and 4 after our 1.
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_STREQ(gArchive.GetMember(3).GetName(), "Second Six");
    EXPECT_STREQ(gArchive.GetMember(4).GetName(), "Zero");
}

TEST_F(ArchiveFileTest, FailedSaveKeepsTheOldFileAndTheState) {
    OurArchive();
    std::string ours = home.File("ours.kar");
    std::vector<uint8_t> before = FileBytes(ours);
    gArchive.GetMember(1).SetName("Changed");
    ASSERT_TRUE(gArchive.IsModified());

    std::string txt = home.File("notes.txt");
    WriteFile(txt, {'k', 'e', 'e', 'p'});
    std::string folder = home.File("folder.kar");
    mkdir(folder.c_str(), 0755);
    // Each target fails for its own reason: a wrong extension, a directory, a folder that does not
    // exist.
    for (const std::string& target : {txt, folder, home.File("missing/x.kar")}) {
        try {
            gArchive.SaveAs(target.c_str());
            ADD_FAILURE() << target;
        } catch (const FileSaveException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_Archive);
            EXPECT_STREQ(e.GetFileName(), target.c_str());
        }
        EXPECT_TRUE(gArchive.IsModified()) << target;
        EXPECT_STREQ(gArchive.GetFileName(), ours.c_str()) << target;
    }
    EXPECT_EQ(FileBytes(txt), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(FileBytes(ours), before);
    struct stat info;
    EXPECT_TRUE(stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

TEST_F(ArchiveFileTest, FailedLoadsAndSaveWithoutName) {
    OurArchive();
    std::string ours = home.File("ours.kar");
    std::string renamed = home.File("ours.bak");
    // The content is a good archive, so nothing but the extension can cause the refusal.
    WriteFile(renamed, FileBytes(ours));
    EXPECT_THROW(gArchive.Load(renamed.c_str(), false), FileLoadException);
    EXPECT_EQ(gArchive.GetState(), SaveState_Saved);  // a wrong extension touches nothing
    EXPECT_EQ(Numbers(), std::vector<uint16_t>{1});

    // A file cut short is no archive's: refused before anything is read.
    std::vector<uint8_t> damaged = FileBytes(ours);
    // The size value still says 864, that is 780 and one member's 84, but 100 bytes are left.
    damaged.resize(100);
    std::string broken = home.File("broken.kar");
    WriteFile(broken, damaged);
    try {
        gArchive.Load(broken.c_str(), false);
        ADD_FAILURE();
    } catch (const FileLoadException& e) {
        EXPECT_STREQ(e.GetFileName(), broken.c_str());
        EXPECT_EQ(e.GetFileKind(), FileKind_Archive);
    }
    EXPECT_EQ(gArchive.GetState(), SaveState_Saved);
    EXPECT_EQ(Numbers(), std::vector<uint16_t>{1});
    gArchive.Reset(false);

    try {
        // After Reset without New there is no archive to merge into, which gives 19.
        gArchive.Merge(ours.c_str());
        ADD_FAILURE();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 19);
    }
    gArchive.New();
    try {
        gArchive.Save();
        ADD_FAILURE();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 29);
    }
    gArchive.Lock();
    // x.kar is not created here, yet the code is 30: the lock is checked before the file is looked
    // at.
    for (auto action : {+[] { gArchive.Close(false); }, +[] { gArchive.Load("x.kar", false); }}) {
        try {
            action();
            ADD_FAILURE();
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), 30);
        }
    }
}

TEST_F(ArchiveFileTest, AFailedOrEmptyMergeLeavesASavedArchiveSaved) {
    OurArchive();
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool fails;
    };
    // Little-endian bytes: four for the size, two for a member count of 0. Size 2 matches what
    // follows; size 3 promises one byte more than there is.
    for (const Case& c : std::vector<Case>{
             {"no members and no tables", {2, 0, 0, 0, 0, 0}, false},
             {"no tables, cut short", {3, 0, 0, 0, 0, 0}, true},
         }) {
        std::string path = home.File("merged.kar");
        WriteFile(path, c.file);
        if (c.fails)
            EXPECT_THROW(gArchive.Merge(path.c_str()), FileLoadException) << c.what;
        else
            gArchive.Merge(path.c_str());
        EXPECT_EQ(gArchive.GetState(), SaveState_Saved) << c.what;
        EXPECT_EQ(Numbers(), std::vector<uint16_t>{1}) << c.what;
        // The merged files bring no class names, and ours must stay.
        EXPECT_STREQ(gArchive.GetClassName(1), "Truck") << c.what;
    }
}

TEST_F(ArchiveTest, FileNameListenersHearTheArchivePath) {
    // Static because the listener is kept after the test ends and writes here on later path
    // changes; a local would be gone by then.
    static std::string heard;
    // Added once for the program's run: the archive keeps its listeners.
    [[maybe_unused]] static const bool listening =
        (Archive::AddFileNameListener([](const char* path) { heard = path; }), true);
    gArchive.SaveAs(home.File("told.kar").c_str());
    EXPECT_EQ(heard, home.File("told.kar"));
    gArchive.Close(true);
    EXPECT_EQ(heard, "");
    std::string tooLong(1025, 'a');
    EXPECT_THROW(gArchive.SetFileName(tooLong.c_str(), false), VantrelException);
}

}  // namespace
