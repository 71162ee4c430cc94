/*
 * Checks the sized-record file form and the helpers around it: little-endian fields, names in
 * fixed arrays, the save state of an archive and the reuse of freed blocks. The record tests build
 * bytes with a RecordWriter, put them in a file and read them with a RecordReader. A reader takes
 * the whole fields that fit the stated size and then moves to the record's end, so a sentinel
 * placed behind the record shows where the reading stopped. The hook and callback tests log into
 * shared lists that SetUp clears.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/records/ArchiveState.h"
#include "model/records/FixedName.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/records/SpareBlocks.h"
#include "runtime/errors/Exceptions.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

// File-wide because the free function RecordHook has no object to log into; FixedNameTest empties
// it before each test.
std::vector<bool> hookCalls;
void RecordHook(bool saved) { hookCalls.push_back(saved); }

// A record of a layout the reader knows: name[21], x u32, y u16, z u32 (31 bytes).
struct Sample {
    // The defaults differ from what the raw test records carry in these places, so a field left
    // unread can be told from one that was read.
    char name[21] = "default";
    uint32_t x = 7;
    uint16_t y = 8;
    uint32_t z = 9;

    // Takes the fields in the order they are written. Finish skips what the record holds beyond
    // them and returns its size value; without it the next record would be read from the middle of
    // this one.
    uint32_t Read(RecordInput* file)
    {
        RecordReader reader(file, FileKind_Meeting);
        reader.Text(name, sizeof name);
        reader.Fields(x, y, z);
        return reader.Finish();
    }
};

// A record of size value `size` whose bytes count up from 1, so that any field read shows it.
void WriteRawRecord(RecordWriter& writer, uint32_t size)
{
    writer.U32(size);
    for (uint32_t i = 0; i < size; ++i)
        writer.U8(static_cast<uint8_t>(i + 1));
}

TEST(RecordWriter, WritesEachFieldLittleEndianAtItsWidth)
{
    std::vector<uint8_t> bytes = WrittenBytes([](RecordOutput* file) {
        RecordWriter writer(file, FileKind_Archive);
        writer.U8(0xAB);
        writer.U16(0x1234);
        writer.I16(-2);
        writer.U32(0x89ABCDEF);
        writer.I32(-3);
        // The length 3 takes in the terminator of the literal; the writer adds no size or padding
        // of its own.
        writer.Bytes("xy", 3);
    });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0xFD, 0xFF, 0xFF,
                                           0xFF, 'x', 'y', 0}));
}

TEST(RecordWriter, MissingFileRaisesWithTheFileKind)
{
    TempHome home;  // the exceptions open the debug trace here
    try {
        // The constructor itself raises when there is no file, so no field can be written into
        // nothing.
        RecordWriter writer(nullptr, FileKind_Championship);
        FAIL() << "no exception";
    } catch (const FileSaveException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_Championship);
        EXPECT_STREQ(e.GetFileName(), "");
    }
}

// Sizes 0, 30 and 60 around the 31 bytes the reader knows, each followed by a sentinel record.
TEST(RecordReader, ReadsWholeFieldsOnlyAndSkipsToTheNextRecord)
{
    struct Case {
        uint32_t size;
        std::string name;
        uint32_t x, y, z;
    };
    // Byte i of the raw record is i + 1 and the name takes bytes 0 to 20, so x has the values 22
    // to 25, y 26 and 27, and z 28 to 31. The name's own last byte, 21, gives way to the
    // terminator.
    const uint32_t xFromBytes = 22 | 23 << 8 | 24 << 16 | 25u << 24;
    const uint32_t zFromBytes = 28 | 29 << 8 | 30 << 16 | 31u << 24;
    for (const Case& c : std::vector<Case>{
             {0, "default", 7, 8, 9},
             // x is cut: the reading ends there, so y is not taken from x's bytes although it would fit.
             {24, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14", 7, 8, 9},
             // z would need 31 bytes: cut by the record's end, it keeps its default.
             {30, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14", xFromBytes,
              26 | 27 << 8, 9},
             {60, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14", xFromBytes,
              26 | 27 << 8, zFromBytes},
         }) {
        FilePtr file = FileHolding(WrittenBytes([&](RecordOutput* out) {
            RecordWriter writer(out, FileKind_Meeting);
            WriteRawRecord(writer, c.size);
            // A sentinel record of size 4, read correctly only if the file stands exactly behind
            // the first record.
            writer.U32(4);
            writer.U32(0xC0FFEE);
        }));
        Sample sample;
        EXPECT_EQ(sample.Read(file.get()), c.size);
        EXPECT_EQ(std::string(sample.name), c.name) << c.size;
        EXPECT_EQ(sample.x, c.x) << c.size;
        EXPECT_EQ(sample.y, c.y) << c.size;
        EXPECT_EQ(sample.z, c.z) << c.size;
        RecordReader sentinel(file.get(), FileKind_Meeting);
        uint32_t value = 0;
        EXPECT_TRUE(sentinel.U32(value));
        EXPECT_EQ(value, 0xC0FFEEu) << c.size;
    }
}

TEST(RecordReader, DamagedFilesRaiseFileLoadException)
{
    TempHome home;  // the exceptions open the debug trace here
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Where the size is 0x1F, 31, the record is complete and it is the file that ends too early. A
    // field that does not fit the record quietly keeps its default, whereas a field the file
    // cannot deliver raises.
    for (const Case& c : std::vector<Case>{
             {"short size value", {0x05, 0x00}},
             {"field cut by the end of the file", {0x1F, 0, 0, 0, 'a', 'b'}},
             {"field after the text cut by the end of the file",
              {0x1F, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
               's', 't', 'u', 1, 2, 3}},
             {"surplus past the end of the file", {0xFF, 0, 0, 0, 'a', 'b', 'c'}},
         }) {
        FilePtr file = FileHolding(c.bytes);
        try {
            Sample().Read(file.get());
            ADD_FAILURE() << c.what;
        } catch (const FileLoadException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_Meeting) << c.what;
        }
    }
    EXPECT_THROW(RecordReader(nullptr, FileKind_Meeting), FileLoadException);
}

TEST(RecordReader, TextIsTerminatedInsideItsArray)
{
    FilePtr file = FileHolding(WrittenBytes([](RecordOutput* out) {
        RecordWriter writer(out, FileKind_Meeting);
        writer.U32(21);
        // Fills all 21 places with letters and no zero; the reader gives up the last one, U, for
        // the terminator.
        writer.Bytes("ABCDEFGHIJKLMNOPQRSTU", 21);
    }));
    Sample sample;
    sample.Read(file.get());
    EXPECT_STREQ(sample.name, "ABCDEFGHIJKLMNOPQRST");
}

TEST(RecordReader, CountedBytesKeepTheCapacityAndSkipTheRest)
{
    FilePtr file = FileHolding(WrittenBytes([](RecordOutput* out) {
        RecordWriter writer(out, FileKind_Archive);
        // The count, its five bytes and the byte after them. Three fit into flags; the other two
        // must be passed over, or after would get 4 instead of 0x77.
        writer.U32(2 + 5 + 1);
        writer.U16(5);
        writer.Bytes("\x01\x02\x03\x04\x05", 5);
        writer.U8(0x77);
    }));
    RecordReader reader(file.get(), FileKind_Archive);
    uint16_t count = 0;
    uint8_t flags[3] = {};
    uint8_t after = 0;
    ASSERT_TRUE(reader.U16(count));
    EXPECT_TRUE(reader.CountedBytes(flags, sizeof flags, count));
    EXPECT_TRUE(reader.U8(after));
    EXPECT_EQ(reader.Finish(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(after, 0x77);
}

// A parent of a u16 and two nested names: size value 2 + 13 + 21 = 36; 36 + 8 bytes follow it.
TEST(RecordReader, NestedRecordsCountByTheirSizeValue)
{
    CarMakeName make;
    ArchiveClassName className;
    make.Set("Mugen");
    className.Set("Touring");
    std::vector<uint8_t> bytes = WrittenBytes([&](RecordOutput* out) {
        RecordWriter writer(out, FileKind_Archive);
        // The two nested size values, 8 bytes, are left out of this sum. A reader that charged
        // them to the parent would run out 8 bytes early.
        writer.U32(2 + make.GetRecordSize() + className.GetRecordSize());
        writer.U16(0x0102);
        make.WriteRecord(out);
        className.WriteRecord(out);
        writer.U8(0xEE);  // the next record's first byte
    });
    ASSERT_EQ(bytes.size(), 4u + 36 + 8 + 1);
    EXPECT_EQ(bytes[0], 36);

    FilePtr file = FileHolding(bytes);
    RecordReader reader(file.get(), FileKind_Archive);
    uint16_t value = 0;
    CarMakeName readMake;
    ArchiveClassName readClass;
    CarMakeName beyond;
    reader.U16(value);
    // The function returns the child's size value, and that is what uses up the parent: 36 - 2 -
    // 13 - 21 = 0.
    EXPECT_TRUE(reader.Nested([&](RecordInput* f) { return readMake.ReadRecord(f); }));
    EXPECT_TRUE(reader.Nested([&](RecordInput* f) { return readClass.ReadRecord(f); }));
    // Nothing is left of the parent, so the function must not read: it would take the 0xEE of the
    // next record.
    EXPECT_FALSE(reader.Nested([&](RecordInput* f) { return beyond.ReadRecord(f); }));
    EXPECT_EQ(reader.Finish(), 36u);
    EXPECT_STREQ(readMake.GetText(), "Mugen");
    EXPECT_STREQ(readClass.GetText(), "Touring");
    EXPECT_EQ(NextByte(file.get()), 0xEE);
}

class FixedNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hookCalls.clear();
        ArchiveClassName::SetChangedHook(RecordHook);
    }
    // The hook belongs to the class and not to one name, so it has to come off for the tests that
    // follow.
    void TearDown() override { ArchiveClassName::SetChangedHook(nullptr); }
};

TEST_F(FixedNameTest, ReportsRealChangesOnlyAndKeepsTwentyCharacters)
{
    ArchiveClassName name;
    EXPECT_TRUE(hookCalls.empty()) << "the constructor is quiet";
    EXPECT_TRUE(ArchiveClassName::GetNotifier().IsEnabled());
    name.Set("Scratch");
    EXPECT_TRUE(hookCalls.empty()) << "a name the archive does not hold";
    name.Hold();
    // 25 letters, cut to 20 before they are compared. Compared uncut, the second call would look
    // like another change.
    name.Set("ABCDEFGHIJKLMNOPQRSTUVWXY");
    name.Set("ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_STREQ(name.GetText(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(hookCalls, std::vector<bool>{false});
    name.Set("Buggy");
    EXPECT_EQ(hookCalls, (std::vector<bool>{false, false}));
}

TEST_F(FixedNameTest, RecordIsItsSizeAndBytesAndReportsSavedOnce)
{
    ArchiveClassName name;
    name.Hold();
    name.Set("1/10 Electric");
    // Set has logged a change of its own, and only the report of the writing is wanted.
    hookCalls.clear();
    std::vector<uint8_t> bytes = WrittenBytes([&](RecordOutput* out) { name.WriteRecord(out); });
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{21, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "1/10 Electric");
    EXPECT_EQ(hookCalls, std::vector<bool>{true});

    hookCalls.clear();
    ArchiveClassName read;
    read.Hold();
    FilePtr file = FileHolding(bytes);
    EXPECT_EQ(read.ReadRecord(file.get()), 21u);
    EXPECT_STREQ(read.GetText(), "1/10 Electric");
    // Loading counts as saved and not as a change, though it gives the name new text.
    EXPECT_EQ(hookCalls, std::vector<bool>{true});
}

TEST_F(FixedNameTest, RecordShorterThanTheNameKeepsTheTextAndIsSkipped)
{
    FilePtr file = FileHolding({5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0x42});
    ArchiveClassName name;
    name.Set("Kept");
    // The record ends inside the name, so no part of it is taken: its 5 bytes are skipped and the
    // old text stays.
    EXPECT_EQ(name.ReadRecord(file.get()), 5u);
    EXPECT_STREQ(name.GetText(), "Kept");
    EXPECT_EQ(NextByte(file.get()), 0x42);
}

class ArchiveStateTest : public ::testing::Test {
protected:
    static void StateChanged(bool saved) { calls.push_back(saved ? "saved" : "modified"); }
    static void SaveQuery() { calls.push_back("query"); }
    void SetUp() override
    {
        calls.clear();
        callbacks.stateChanged = StateChanged;
        callbacks.saveQuery = SaveQuery;
    }
    // Static because the callbacks are static functions, which have no test object to log into.
    static inline std::vector<std::string> calls;
    OwnerCallbacks callbacks;
};

TEST_F(ArchiveStateTest, ReportsEachMoveOnce)
{
    ArchiveState state(callbacks);
    // A new state is silent, but after Reset its moves are reported without a call to
    // SetNotificationsOn. Repeated calls that find the state already reached add nothing to the
    // log.
    state.Reset([] { calls.push_back("clear"); });
    EXPECT_FALSE(state.IsLoaded());
    state.OnItemChanged(true);
    state.OnItemChanged(false);
    state.OnItemChanged(false);
    EXPECT_TRUE(state.IsModified());
    state.MarkSaved();
    state.MarkSaved();
    EXPECT_EQ(state.Get(), SaveState_Saved);
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "saved", "modified", "saved"}));
}

TEST_F(ArchiveStateTest, CloseAsksFirstOnlyWhenModified)
{
    ArchiveState state(callbacks);
    state.SetNotificationsOn(true);
    state.MarkSaved();
    calls.clear();
    state.Close([] {});
    EXPECT_EQ(calls, std::vector<std::string>{"saved"});
    state.MarkModified();
    calls.clear();
    // The query callback here saves nothing, and Close still goes on to the end and leaves the
    // state at SaveState_None.
    state.Close([] {});
    EXPECT_EQ(calls, (std::vector<std::string>{"query", "saved"}));
    EXPECT_EQ(state.Get(), SaveState_None);
}

TEST_F(ArchiveStateTest, SilentWhileNotificationsAreOff)
{
    ArchiveState state(callbacks);
    // The state itself moves on while silent; only the callback is held back.
    state.MarkModified();
    EXPECT_TRUE(state.IsModified());
    EXPECT_TRUE(calls.empty());
}

// Counts the objects alive, so a test sees which blocks a SpareBlocks keeps and which it frees.
struct Counted {
    Counted() { ++alive; }
    ~Counted() { --alive; }
    // Tells a rebuilt object from one handed out as it was: the test sets 1, and construction
    // brings back 7.
    int value = 7;
    static inline int alive = 0;
};

// Take calls Renew on a kept object of such a class instead of building it anew; a rebuild alone
// would leave renewals at 0.
struct Renewed {
    void Renew() { ++renewals; }
    int renewals = 0;
};

TEST(SpareBlocks, BuildsInTheBlocksOfTheListLastClearedAndFreesOlderOnes)
{
    SpareBlocks<Counted> spares;
    std::vector<std::unique_ptr<Counted>> list;
    for (int i = 0; i < 3; ++i)
        list.push_back(std::make_unique<Counted>());
    // Addresses kept aside, because Keep empties the list and Take has to hand out this same
    // memory.
    std::vector<Counted*> blocks = {list[0].get(), list[1].get(), list[2].get()};
    for (Counted* object : blocks)
        object->value = 1;
    spares.Keep(list);
    EXPECT_TRUE(list.empty());

    std::vector<std::unique_ptr<Counted>> taken;
    taken.push_back(spares.Take());
    spares.Keep(list);  // an empty list keeps the spares
    taken.push_back(spares.Take());
    for (const auto& object : taken) {
        EXPECT_EQ(object->value, 7);
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), object.get()), blocks.end());
    }
    // Two taken and one spare: a spare stays alive as an object until it is rebuilt or freed.
    EXPECT_EQ(Counted::alive, 3);

    list.push_back(std::make_unique<Counted>());
    spares.Keep(list);  // the one spare left of the first list is freed
    EXPECT_EQ(Counted::alive, 3);
    taken.clear();
    // The taken objects belong to their pointers and do not return to the spares, so only the new
    // spare is left.
    EXPECT_EQ(Counted::alive, 1);
}

TEST(SpareBlocks, AClassWithRenewPutsItselfBack)
{
    SpareBlocks<Renewed> spares;
    std::vector<std::unique_ptr<Renewed>> list;
    list.push_back(std::make_unique<Renewed>());
    Renewed* block = list[0].get();
    spares.Keep(list);
    std::unique_ptr<Renewed> taken = spares.Take();
    EXPECT_EQ(taken.get(), block);
    EXPECT_EQ(taken->renewals, 1);
    EXPECT_EQ(spares.Take()->renewals, 0);  // none kept: a new one
}

}  // namespace
