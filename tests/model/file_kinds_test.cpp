#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/meeting/ClassGroup.h"
#include "model/records/RecordBytes.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "support/ExceptionText.h"
#include "support/FileContents.h"
#include "support/TempHome.h"

// A file of one kind given the extension of another is refused by that load before it takes
// anything: whatever was open stays as it was, and nothing of the file is later saved over it.

namespace {

using Bytes = std::vector<uint8_t>;

// One file of each kind the program writes, with what a club puts in it, and the same kind empty.
struct KindFile {
    std::string kind;
    Bytes bytes;
};

// Everything a load could change: each owner's record, file name and save state, and the store.
std::string Everything()
{
    RecordOutput out;
    gArchive.WriteRecord(&out);
    gChampionship.WriteRecord(&out);
    MeetingFile::WriteRecord(gMeeting, &out, false);
    gPersonalBestManager.WriteRecord(&out);
    std::string state(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    for (bool flag : {gArchive.IsLoaded(), gArchive.IsModified(), gChampionship.IsLoaded(),
                      gChampionship.IsModified(), gMeeting.IsLoaded(), gMeeting.IsModified()})
        state += flag ? '1' : '0';
    return state + gArchive.GetFileName() + ";" + gChampionship.GetFileName() + ";" + gMeeting.GetFileName();
}

class FileKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        gArchive.New();
        gChampionship.New();
        gMeeting.New(true);
        SaveEveryKind("empty ");
        FillClub();
        SaveEveryKind("");
        Settings settings;
        settings.SetPrinterName("Club Laser");
        settings.Save();
        files.push_back({"settings", FileBytes(Settings::GetFileName())});
        // What is open when the other files are tried: the club's own files, just loaded.
        MeetingFile::Load(gMeeting, home.File("club.kmt").c_str(), 0);
        gPersonalBestManager.Load(home.File("club.kpb").c_str());
    }
    void TearDown() override
    {
        gMeeting.Reset(false);
        gChampionship.Reset(false);
        gArchive.Reset(false);
        gPersonalBestManager.Clear();
    }

    // A club of three members in two classes, a championship ranking two of them, a meeting of
    // all three with laps, and their personal bests.
    void FillClub()
    {
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        gArchive.AddMember(ArchiveMember(3, "Ann Lee", 0, 0, 40, {1, 7, 50}, 0, 1, 3000000, 1234), true);
        gArchive.AddMember(ArchiveMember(5, "Bob Ray", 0, 1, 20, {2}, 2, 0, 0, 0), true);
        gArchive.AddMember(ArchiveMember(9, "Cy Dunn", 1, 255, 0, {60, 61}, 255, 255, 4000000, 77), true);
        // The last entry of every table holds more than its default.
        gArchive.GetCarMake(Archive::cMaxNoOfCarMakes - 1).Set("Mugen");
        gArchive.GetMemberType(Archive::cMaxNoOfMemberTypes - 1).Set("Veteran");
        gArchive.GetClass(Archive::cMaxNoOfClasses - 1).Set("Drift");
        gArchive.SaveAs(home.File("club.kar").c_str());
        gChampionship.SetDescription("Winter Series");
        gChampionship.SetArchiveFile(gArchive.GetFileName());
        gChampionship.SetNoOfRounds(6);
        gChampionship.SetClassTablePoints(0, 20);
        for (uint16_t member : {3, 5})
            gChampionship.GetClassTable(0).AddMember(member);
        gChampionship.SetMemberPoints(3, 18, 0, &gChampionship.GetClassTable(0));
        gChampionship.SetClassTablePoints(11, 12);
        gChampionship.GetClassTable(11).AddMember(9);
        gChampionship.SetFormulaTablePoints(0, 3, 9);
        gChampionship.GetFormulaTable(0, 3).AddMember(5);
        gChampionship.SetFormulaTablePoints(11, 0, 4);
        Championship::MemberTypes types = gChampionship.GetMemberTypes();
        types.back() = 0;
        gChampionship.SetMemberTypes(types);
        gChampionship.SaveAs(home.File("club.kch").c_str());
        gMeeting.SetDate("05/03/2026");
        gMeeting.SetDescription("Summer Trophy");
        gMeeting.SetArchiveFileName(gArchive.GetFileName());
        gMeeting.SetChampionshipFileName(gChampionship.GetFileName().c_str());
        gMeeting.SetQualifyingRounds(3);
        gMeeting.GetClassTiming(11).SetRaceGap(45);
        gMeeting.GetClassGroup(11).SetName("Open Class");
        for (uint16_t member : {3, 5, 9}) {
            gMeeting.AddDriver(Driver(member, true, member == 9, member == 5, 255, 0));
            RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(0);
            for (uint32_t lap = 0; lap < 4; ++lap)
                result.AddLapTime(2000 + 37 * lap + member);
            result.SetLaps(4);
        }
        gMeeting.FindOrAddUnknownResult(3654321, 0, 1).AddLapTime(2750);
        gPersonalBestManager.AddMeetingResults(gArchive, gMeeting, false);
    }

    // The meeting, template, archive, championship and store as their owners write them, kept as
    // "club.*" too for the club's own.
    void SaveEveryKind(const std::string& prefix)
    {
        struct Save {
            const char* kind;
            const char* extension;
            std::function<void(const char*)> save;
        };
        const Save saves[] = {
            {"meeting", ".kmt", [](const char* p) { MeetingFile::SaveAs(gMeeting, p); }},
            {"template", ".ktp", [](const char* p) { MeetingFile::SaveAs(gMeeting, p); }},
            {"archive", ".kar", [](const char* p) { gArchive.SaveAs(p); }},
            {"championship", ".kch", [](const char* p) { gChampionship.SaveAs(p); }},
            {"personal bests", ".kpb", [](const char* p) { gPersonalBestManager.Save(p); }},
        };
        for (const Save& save : saves) {
            std::string path = home.File((prefix.empty() ? "club" : "empty") + std::string(save.extension));
            save.save(path.c_str());
            files.push_back({prefix + save.kind, FileBytes(path)});
        }
    }

    TempHome home;
    std::vector<KindFile> files;
};

struct Load {
    const char* as;
    const char* extension;
    int16_t kind;
    std::function<void(const char* path)> load;
};

const std::vector<Load>& Loads()
{
    static const std::vector<Load> loads = {
        {"meeting", ".kmt", FileKind_Meeting, [](const char* p) { MeetingFile::Load(gMeeting, p, 0); }},
        {"template", ".ktp", FileKind_Template, [](const char* p) { MeetingFile::Load(gMeeting, p, 0); }},
        {"archive", ".kar", FileKind_Archive, [](const char* p) { gArchive.Load(p, true); }},
        {"archive merged", ".kar", FileKind_Archive, [](const char* p) { gArchive.Merge(p); }},
        {"championship", ".kch", FileKind_Championship, [](const char* p) { gChampionship.Load(p, true); }},
        {"personal bests", ".kpb", FileKind_PersonalBests, [](const char* p) { gPersonalBestManager.Load(p); }},
    };
    return loads;
}

// A load's own kind: the loaded file's name without "empty ", or a merge of an archive.
bool IsOwnKind(const KindFile& file, const Load& load)
{
    std::string kind = file.kind.rfind("empty ", 0) == 0 ? file.kind.substr(6) : file.kind;
    return std::string(load.as).rfind(kind, 0) == 0;
}

}  // namespace

TEST_F(FileKinds, AFileOfAnotherKindIsRefusedAndWhatWasOpenStays)
{
    const std::string before = Everything();
    for (const Load& load : Loads()) {
        for (const KindFile& file : files) {
            if (IsOwnKind(file, load))
                continue;
            std::string path = home.File("renamed" + std::string(load.extension));
            WriteFile(path, file.bytes);
            std::string what = file.kind + " as " + load.as;
            try {
                load.load(path.c_str());
                ADD_FAILURE() << what << " loaded";
            } catch (const FileLoadException& e) {
                EXPECT_EQ(e.GetFileKind(), load.kind) << what;
                EXPECT_EQ(TextOf(e), "Could not load '" + path + "'.\nFile is damaged or missing.") << what;
            }
            EXPECT_TRUE(Everything() == before) << what << " changed what was open";
        }
    }
}

TEST_F(FileKinds, EveryKindLoadsAsItself)
{
    for (const Load& load : Loads()) {
        for (const KindFile& file : files) {
            if (!IsOwnKind(file, load))
                continue;
            std::string path = home.File("own" + std::string(load.extension));
            WriteFile(path, file.bytes);
            EXPECT_NO_THROW(load.load(path.c_str())) << file.kind << " as " << load.as;
        }
    }
    EXPECT_EQ(gArchive.GetMemberCount(), 3) << "the club's archive was merged into itself";
    EXPECT_EQ(gChampionship.GetClassTable(0).GetMemberCount(), 2);
    EXPECT_EQ(gPersonalBestManager.GetResults().size(), 3u);
}

namespace {

// Where an entry of a table ends, and what it adds to the size value of the record that holds it.
struct Entry {
    size_t end;
    uint32_t sizeValue;
};
using EntryAt = Entry (*)(const Bytes& bytes, size_t at);

// A record that holds no record of its own.
Entry PlainRecord(const Bytes& bytes, size_t at)
{
    return {at + 4 + U32At(bytes, at), U32At(bytes, at)};
}

// A championship table, whose rows follow two bytes of fields and its row count.
Entry ChampTableRecord(const Bytes& bytes, size_t at)
{
    uint32_t size = U32At(bytes, at);
    return {at + 4 + size + 4 * U16At(bytes, at + 6), size};
}

// A driver, whose rounds follow seven bytes of fields and their count.
Entry DriverRecord(const Bytes& bytes, size_t at)
{
    uint32_t size = U32At(bytes, at);
    return {at + 4 + size + 4 * U16At(bytes, at + 11), size};
}

// An unknown result: its own block, then its result's.
Entry UnknownResultBlocks(const Bytes& bytes, size_t at)
{
    Entry own = PlainRecord(bytes, at);
    return {PlainRecord(bytes, own.end).end, own.sizeValue};
}

// One byte of a table of flags.
Entry Flag(const Bytes&, size_t at)
{
    return {at + 1, 1};
}

// A 16-bit count at the offset, then that many entries.
template <EntryAt entryAt>
Entry Table(const Bytes& bytes, size_t at)
{
    Entry table{at + 2, 2};
    for (uint16_t i = 0; i < U16At(bytes, at); ++i) {
        Entry entry = entryAt(bytes, table.end);
        table = {entry.end, table.sizeValue + entry.sizeValue};
    }
    return table;
}

// Where each fixed table's count stands in the file its owner writes. An archive has its members
// first; a championship its description, archive path and seven bytes of rules, its class tables,
// its groups of formula tables and a byte before the member-type flags; a meeting its date,
// description, both paths and five bytes of rounds before the class timings, then the drivers, four
// bytes, the unknown results and two bytes before the class groups; a template only the archive path
// and two bytes of rounds before the class timings.
size_t CarMakesAt(const Bytes& file) { return Table<PlainRecord>(file, 4).end; }
size_t MemberTypesAt(const Bytes& file) { return Table<PlainRecord>(file, CarMakesAt(file)).end; }
size_t ClassNamesAt(const Bytes& file) { return Table<PlainRecord>(file, MemberTypesAt(file)).end; }
size_t ClassTablesAt(const Bytes&) { return 4 + 65 + 1025 + 7; }
size_t FormulaGroupsAt(const Bytes& file) { return Table<ChampTableRecord>(file, ClassTablesAt(file)).end; }
size_t FirstGroupFormulasAt(const Bytes& file) { return FormulaGroupsAt(file) + 2; }
size_t MemberTypeFlagsAt(const Bytes& file)
{
    return Table<Table<ChampTableRecord>>(file, FormulaGroupsAt(file)).end + 1;
}
size_t MeetingTimingsAt(const Bytes&) { return 4 + 11 + 65 + 2 * 1025 + 5; }
size_t ClassGroupsAt(const Bytes& file)
{
    size_t drivers = Table<PlainRecord>(file, MeetingTimingsAt(file)).end;
    size_t unknownResults = Table<DriverRecord>(file, drivers).end + 4;
    return Table<UnknownResultBlocks>(file, unknownResults).end + 2;
}
size_t TemplateTimingsAt(const Bytes&) { return 4 + 1025 + 2; }

// The file with the table whose count stands at countAt holding one entry more (a copy of its
// last) or one fewer, as a file of a later or an earlier layout holds it: the count and the size
// value of the file's record changed to match.
Bytes WithEntries(const Bytes& file, size_t countAt, EntryAt entryAt, bool more)
{
    uint16_t count = U16At(file, countAt);
    size_t last = countAt + 2;
    for (uint16_t i = 0; i + 1 < count; ++i)
        last = entryAt(file, last).end;
    Entry entry = entryAt(file, last);
    Bytes edited = file;
    using Offset = Bytes::difference_type;
    if (more)
        edited.insert(edited.begin() + static_cast<Offset>(entry.end), file.begin() + static_cast<Offset>(last),
                      file.begin() + static_cast<Offset>(entry.end));
    else
        edited.erase(edited.begin() + static_cast<Offset>(last), edited.begin() + static_cast<Offset>(entry.end));
    PutU16(edited, countAt, static_cast<uint16_t>(more ? count + 1 : count - 1));
    PutU32(edited, 0, more ? U32At(file, 0) + entry.sizeValue : U32At(file, 0) - entry.sizeValue);
    return edited;
}

// A file's owner: how its file is loaded and written again.
struct Owner {
    const char* extension;
    std::function<void(const char* path)> load;
    std::function<void(const char* path)> save;
};

const Owner cArchiveOwner{".kar", [](const char* p) { gArchive.Load(p, true); },
                          [](const char* p) { gArchive.SaveAs(p); }};
const Owner cChampionshipOwner{".kch", [](const char* p) { gChampionship.Load(p, true); },
                               [](const char* p) { gChampionship.SaveAs(p); }};
const Owner cMeetingOwner{".kmt", [](const char* p) { MeetingFile::Load(gMeeting, p, 0); },
                          [](const char* p) { MeetingFile::SaveAs(gMeeting, p); }};
const Owner cTemplateOwner{".ktp", cMeetingOwner.load, cMeetingOwner.save};

struct TableCase {
    const char* table;
    const Owner& owner;
    size_t (*countAt)(const Bytes& file);
    EntryAt entryAt;
    // The last entry as a load leaves it when the file holds none: its default.
    std::function<void()> clearLast;
};

const std::vector<TableCase>& TableCases()
{
    static const std::vector<TableCase> cases = {
        {"archive car makes", cArchiveOwner, CarMakesAt, PlainRecord, [] { gArchive.GetCarMake(19).Clear(); }},
        {"archive member types", cArchiveOwner, MemberTypesAt, PlainRecord,
         [] { gArchive.GetMemberType(19).Clear(); }},
        {"archive class names", cArchiveOwner, ClassNamesAt, PlainRecord, [] { gArchive.GetClass(11).Clear(); }},
        {"championship class tables", cChampionshipOwner, ClassTablesAt, ChampTableRecord,
         [] { gChampionship.GetClassTable(11).Clear(); }},
        {"championship formula groups", cChampionshipOwner, FormulaGroupsAt, Table<ChampTableRecord>,
         [] {
             for (uint8_t formula = 0; formula < Championship::cMaxNoOfFormulas; ++formula)
                 gChampionship.GetFormulaTable(11, formula).Clear();
         }},
        {"championship formula tables of a class", cChampionshipOwner, FirstGroupFormulasAt, ChampTableRecord,
         [] { gChampionship.GetFormulaTable(0, 3).Clear(); }},
        {"championship member-type flags", cChampionshipOwner, MemberTypeFlagsAt, Flag,
         [] {
             Championship::MemberTypes types = gChampionship.GetMemberTypes();
             types.back() = 1;
             gChampionship.SetMemberTypes(types);
         }},
        {"meeting class timings", cMeetingOwner, MeetingTimingsAt, PlainRecord,
         [] { gMeeting.GetClassTiming(11).Reset(); }},
        {"meeting class groups", cMeetingOwner, ClassGroupsAt, PlainRecord,
         [] {
             ClassGroup& group = gMeeting.GetClassGroup(11);
             group.Reset();
             group.AddClass(11);
             group.SetTimesFrom(11);
             group.SetRunningOrder(11);
         }},
        {"template class timings", cTemplateOwner, TemplateTimingsAt, PlainRecord,
         [] { gMeeting.GetClassTiming(11).Reset(); }},
    };
    return cases;
}

}  // namespace

// Files of earlier and later layouts hold more entries in a fixed table, or fewer: a load drops
// the entries beyond the table and keeps the defaults of those the file lacks.
TEST_F(FileKinds, AFixedTableWithAnEntryMoreOrFewerLoads)
{
    for (const TableCase& c : TableCases()) {
        const Owner& owner = c.owner;
        const std::string club = home.File("club" + std::string(owner.extension));
        const Bytes written = FileBytes(club);
        for (bool more : {true, false}) {
            std::string what = std::string(c.table) + (more ? " with an entry more" : " with an entry fewer");
            owner.load(club.c_str());
            if (!more)
                c.clearLast();
            std::string expected = home.File("expected" + std::string(owner.extension));
            owner.save(expected.c_str());
            std::string edited = home.File("edited" + std::string(owner.extension));
            WriteFile(edited, WithEntries(written, c.countAt(written), c.entryAt, more));
            try {
                owner.load(edited.c_str());
            } catch (const VantrelException& e) {
                ADD_FAILURE() << what << ": " << TextOf(e);
                continue;
            }
            std::string loaded = home.File("loaded" + std::string(owner.extension));
            owner.save(loaded.c_str());
            EXPECT_TRUE(FileBytes(loaded) == FileBytes(expected)) << what;
            if (&owner == &cArchiveOwner) {
                gArchive.New();
                EXPECT_NO_THROW(gArchive.Merge(edited.c_str())) << what << ", merged";
                EXPECT_EQ(gArchive.GetMemberCount(), 3) << what << ", merged";
            }
        }
    }
}

// The store's record of a later layout has a field after its results; one of an earlier layout
// ends after its classes.
TEST_F(FileKinds, AStoreOfPersonalBestsOfAnotherLayoutLoads)
{
    const Bytes written = FileBytes(home.File("club.kpb"));
    const uint16_t classes = U16At(written, 4);
    const size_t classesEnd = 6 + 27u * classes;
    Bytes later = written;
    later.insert(later.end(), {1, 2, 3, 4});
    PutU32(later, 0, U32At(written, 0) + 4);
    Bytes earlier(written.begin(), written.begin() + static_cast<Bytes::difference_type>(classesEnd));
    PutU32(earlier, 0, 2 + 23u * classes);
    struct Case {
        const char* layout;
        Bytes bytes;
        size_t results;
    };
    for (const Case& c : {Case{"later", later, 3}, Case{"earlier", earlier, 0}}) {
        std::string path = home.File("other.kpb");
        WriteFile(path, c.bytes);
        try {
            gPersonalBestManager.Load(path.c_str());
        } catch (const VantrelException& e) {
            ADD_FAILURE() << c.layout << ": " << TextOf(e);
            continue;
        }
        EXPECT_EQ(gPersonalBestManager.GetClasses().size(), classes) << c.layout;
        EXPECT_EQ(gPersonalBestManager.GetResults().size(), c.results) << c.layout;
    }
}
