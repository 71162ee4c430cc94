/*
 * Corrupts valid archive, championship, meeting, template, personal best, driver list and settings
 * files, and checks what loading them leaves behind. A test builds a valid file with real content,
 * then hands FeedDamage its bytes with two callbacks: one that loads the damaged copy and one that
 * judges the outcome. Where the check compares states, the load callback notes the state just
 * before loading. For most kinds of file, data that loaded must also survive being saved and
 * loaded again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FileContents.h"
#include "support/TempHome.h"

// Each loader is fed seeded damage of a valid file with real content: every load must end in a
// success or in the program's own exception, leaving what the loader promises.

namespace {

using Bytes = std::vector<uint8_t>;

// Loads that save what they read, or load a named archive too, take fewer: each save syncs to disk.
constexpr uint32_t cMutations = 2000, cMutationsWithSaves = 600;

// One seeded damage of the bytes: bits flipped, bytes overwritten, a 32-bit or 16-bit field set to
// an extreme, the file cut, or a block duplicated or deleted.
Bytes Damage(const Bytes& original, uint32_t seed)
{
    // The seed fixes the whole damage, so the seed in a failure message is enough to repeat it
    // from the same bytes. The results of uniform_int_distribution differ between standard
    // libraries, so a seed repeats only with the same one.
    std::mt19937 random(seed);
    Bytes bytes = original;
    // Picks a start at which width bytes still fit: with 10 bytes and a width of 4 it gives 0 to
    // 6. A width of 0 can also give the end of the data. It reads the current size, so it stays
    // right after earlier steps have cut or grown the bytes.
    auto at = [&](size_t width) {
        return bytes.size() > width ? std::uniform_int_distribution<size_t>(0, bytes.size() - width)(random) : 0;
    };
    int steps = 1 + static_cast<int>(random() % 3);
    // One to three steps, stopping once nothing is left: at(1) would give 0 for an empty vector,
    // and writing there would be out of bounds.
    for (int step = 0; step < steps && !bytes.empty(); ++step) {
        switch (random() % 7) {
        case 0:
            // Two flips can hit the same bit and cancel out, so a damaged copy may equal the
            // original and load normally.
            for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips)
                bytes[at(1)] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            for (int bytesSet = 1 + static_cast<int>(random() % 8); bytesSet > 0; --bytesSet)
                bytes[at(1)] = static_cast<uint8_t>(random());
            break;
        case 2: {
            // Small counts and values around the signed and unsigned limits of 16 and 32 bits,
            // where sums and size checks tend to overflow: adding 16 to 0xFFFFFFF0 gives 0 in 32
            // bits.
            static const uint32_t cValues[] = {0, 1, 2, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFF0};
            uint32_t value = cValues[random() % std::size(cValues)];
            // This leaves only the switch: a file too short for the field passes this step
            // unchanged.
            if (bytes.size() < 4)
                break;
            size_t place = at(4);
            // The low byte goes first, so 0x10000 is written as 00 00 01 00.
            for (int i = 0; i < 4; ++i)
                bytes[place + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
        case 3: {
            static const uint16_t cCounts[] = {0, 1, 2, 13, 21, 0x7FFF, 0xFFFF};
            uint16_t value = cCounts[random() % std::size(cCounts)];
            if (bytes.size() < 2)
                break;
            size_t place = at(2);
            bytes[place] = static_cast<uint8_t>(value);
            bytes[place + 1] = static_cast<uint8_t>(value >> 8);
            break;
        }
        case 4:
            // The new size runs from 0 to the current one, so the file may end up empty or keep
            // its full length.
            bytes.resize(at(0));
            break;
        case 5: {
            size_t from = at(1);
            // At least one byte and at most 256, limited to what follows the start so that the
            // block does not run past the end.
            size_t length = std::min<size_t>(1 + random() % 256, bytes.size() - from);
            // The block is copied first because a vector must not be given its own elements as the
            // range to insert.
            Bytes block(bytes.begin() + from, bytes.begin() + from + length);
            // A width of 0 allows the place after the last byte, so the block can also be
            // appended.
            bytes.insert(bytes.begin() + at(0), block.begin(), block.end());
            break;
        }
        default: {
            size_t from = at(1);
            size_t length = std::min<size_t>(1 + random() % 256, bytes.size() - from);
            bytes.erase(bytes.begin() + from, bytes.begin() + from + length);
            break;
        }
        }
    }
    return bytes;
}

// Writes each damaged copy of the valid file to path and loads it; check tells whether what the
// load ended in (nullptr for a success) is allowed.
void FeedDamage(const std::string& path, const Bytes& valid, uint32_t seedBase, uint32_t mutations,
                const std::function<void()>& load, const std::function<bool(const VantrelException*)>& check)
{
    // A failed internal check writes a dump but need not raise anything, so the number of dumps is
    // compared as well as the outcome.
    int dumpsBefore = DumpsWritten();
    for (uint32_t seed = seedBase; seed < seedBase + mutations; ++seed) {
        WriteFile(path, Damage(valid, seed));
        bool allowed;
        try {
            load();
            // This call lies inside the try block too, so an exception from check would be handled
            // as if the load had raised it. SavesAndLoadsAgain therefore turns the program's
            // exceptions into a result.
            allowed = check(nullptr);
        } catch (const VantrelException& e) {
            allowed = check(&e);
        } catch (const std::exception& e) {
            // Standard exceptions, such as a failed allocation for an absurd size, are never an
            // allowed ending.
            ADD_FAILURE() << "seed " << seed << ": " << e.what();
            return;
        }
        // Stops at the first bad seed, since what it left behind could upset the later ones. The
        // text " failed a check" tells an allowed outcome with a dump from an outcome that check
        // refused.
        if (!allowed || DumpsWritten() != dumpsBefore) {
            ADD_FAILURE() << "seed " << seed << (allowed ? " failed a check" : "");
            return;
        }
    }
}

bool IsLoadOf(const VantrelException* e, int16_t kind)
{
    // A dynamic_cast of a null pointer gives null, so a success, passed as nullptr, is not a
    // failure of any kind.
    auto* load = dynamic_cast<const FileLoadException*>(e);
    return load && load->GetFileKind() == kind;
}

// What a damaged file loaded as must save and load again: false when that raises, but for the
// kinds of the files the saved one names.
bool SavesAndLoadsAgain(const std::function<void()>& saveAndLoad, std::vector<int16_t> namedKinds = {})
{
    try {
        saveAndLoad();
    } catch (const VantrelException& e) {
        // Damage may have changed the name of another file stored inside this one. Failing to load
        // that other file does not count against the file under test.
        for (int16_t kind : namedKinds)
            if (IsLoadOf(&e, kind))
                return true;
        return false;
    }
    return true;
}

// What an owner holds, as far as a load can change it: its record's size value, save state and
// file name. A refused load leaves it as it was.
template <class Owner>
std::string Held(const Owner& owner)
{
    return std::to_string(owner.GetRecordSize()) + ";" + std::to_string(owner.IsLoaded()) +
           std::to_string(owner.IsModified()) + ";" + owner.GetFileName();
}

// Holds a saved archive of three members, numbered 3, 5 and 9, as the common starting point.
// Several tests take a count of three as proof that a refused file added nothing. The members
// differ in class, crystals and numbers, so that damage meets filled fields as well as empty ones.
class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        gArchive.GetCarMake(0).Set("Kestrel");
        gArchive.AddMember(ArchiveMember(3, "Ann Lee", 0, 0, 40, {1, 7, 50}, 0, 1, 3000000, 1234), true);
        gArchive.AddMember(ArchiveMember(5, "Bob Ray", 0, 1, 20, {2}, 2, 0, 0, 0), true);
        gArchive.AddMember(ArchiveMember(9, "Cy Dunn", 1, 255, 0, {60, 61}, 255, 255, 4000000, 77), true);
        archivePath = home.File("club.kar");
        // Saving gives the archive a file of its own, which a championship or meeting that names
        // it can load again.
        gArchive.SaveAs(archivePath.c_str());
    }
    void TearDown() override
    {
        gMeeting.Reset(false);
        gChampionship.Reset(false);
        gArchive.Reset(false);
    }
    static std::string MeetingHeld()
    {
        // The counterpart of Held for the meeting, whose record size comes from MeetingFile
        // instead of the object itself.
        return std::to_string(MeetingFile::GetRecordSize(gMeeting, false)) + ";" + std::to_string(gMeeting.IsLoaded()) +
               std::to_string(gMeeting.IsModified()) + ";" + gMeeting.GetFileName();
    }
    static void FillMeeting()
    {
        gMeeting.New(true);
        gMeeting.SetDescription("Summer Trophy");
        gMeeting.SetQualifyingRounds(4);
        gMeeting.SetFinalRounds(1);
        gMeeting.GetClassTiming(1).SetHeatLength(RaceDuration::FromText("6m"));
        gMeeting.GetRaceSortInfo().SetRaceSize(1, 10);
        // Two heats; every driver has laps in two rounds.
        struct Entry { uint16_t member; uint8_t race, car; };
        for (Entry entry : {Entry{3, 0, 1}, Entry{5, 0, 3}, Entry{9, 1, 0}}) {
            gMeeting.AddDriver(Driver(entry.member, entry.member == 5, entry.race, entry.car, 255, 0));
            // Rounds 0 and 2 are filled and round 1 is left without laps, so the saved results
            // have a gap.
            for (uint8_t round : {0, 2}) {
                RaceResult& result = gMeeting.GetBookedDriver(entry.member).GetRoundResult(round);
                // Three laps in round 0 and five in round 2, matching SetLaps below. For member 3
                // the first times are 2003, 2040 and 2077.
                for (uint32_t lap = 0; lap < 3u + round; ++lap)
                    result.AddLapTime(2000 + 37 * lap + entry.member);
                result.SetLaps(static_cast<uint16_t>(3 + round));
            }
        }
        // No member of the archive has this number, so the file also holds a result without a
        // driver.
        gMeeting.FindOrAddUnknownResult(3654321, 0, 1).AddLapTime(2750);
    }
    TempHome home;
    std::string archivePath;
};

TEST_F(DamagedFiles, ArchiveLoadsOrIsRefusedOrLeavesNothingLoaded)
{
    Bytes valid = FileBytes(archivePath);
    std::string path = home.File("damaged.kar");
    std::string before;
    FeedDamage(path, valid, 1000, cMutations, [&] {
        // Taken anew for each seed, because the load before may have replaced or emptied the
        // archive.
        before = Held(gArchive);
        gArchive.Load(path.c_str(), false);
    },
               [&](const VantrelException* e) {
                   if (!e)
                       return gArchive.IsLoaded() && SavesAndLoadsAgain([&] {
                                  gArchive.SaveAs(home.File("again.kar").c_str());
                                  gArchive.Load(home.File("again.kar").c_str(), false);
                              });
                   // A refusal may come before anything is touched or after the old archive was
                   // dropped; a half-filled archive is not allowed.
                   return IsLoadOf(e, FileKind_Archive) &&
                          (Held(gArchive) == before || (!gArchive.IsLoaded() && gArchive.GetMemberCount() == 0));
               });
}

TEST_F(DamagedFiles, ArchiveMergeAddsOrRaisesAndKeepsTheArchive)
{
    Bytes valid = FileBytes(archivePath);
    std::string path = home.File("damaged.kar");
    FeedDamage(path, valid, 2000, cMutations, [&] {
        // Each seed starts from the valid archive again, since a merge that succeeded has changed
        // it. This is why a failed merge can be judged by three members and no unsaved change.
        gArchive.Load(archivePath.c_str(), false);
        gArchive.Merge(path.c_str());
    },
               [&](const VantrelException* e) {
                   if (!e)
                       return gArchive.IsLoaded() && SavesAndLoadsAgain([&] {
                                  gArchive.SaveAs(home.File("again.kar").c_str());
                                  gArchive.Load(home.File("again.kar").c_str(), false);
                              });
                   return IsLoadOf(e, FileKind_Archive) && gArchive.GetMemberCount() == 3 && !gArchive.IsModified();
               });
}

TEST_F(DamagedFiles, ChampionshipLoadsOrIsRefusedOrLeavesNothingLoaded)
{
    gChampionship.New();
    gChampionship.SetDescription("Winter Series");
    gChampionship.SetNoOfRounds(6);
    gChampionship.SetRoundsToCount(4);
    gChampionship.SetClassTablePoints(0, 20);
    gChampionship.SetFormulaTablePoints(0, 1, 10);
    for (uint16_t member : {3, 5})
        gChampionship.GetClassTable(0).AddMember(member);
    // Members and points go into a class table and a formula table, so that damage can fall on
    // both kinds.
    gChampionship.GetFormulaTable(0, 1).AddMember(5);
    gChampionship.SetMemberPoints(3, 18, 0, &gChampionship.GetClassTable(0));
    gChampionship.SetMemberPoints(5, 20, 1, &gChampionship.GetClassTable(0));
    gChampionship.SetMemberPoints(5, 9, 2, &gChampionship.GetFormulaTable(0, 1));
    std::string valid = home.File("series.kch");
    gChampionship.SaveAs(valid.c_str());
    std::string path = home.File("damaged.kch");
    std::string before;
    FeedDamage(path, FileBytes(valid), 3000, cMutationsWithSaves, [&] {
        before = Held(gChampionship);
        gChampionship.Load(path.c_str(), false);
    },
               [&](const VantrelException* e) {
                   // An error about the archive means that the championship itself was read and
                   // just the archive it names failed, so it must be loaded and fit to save.
                   if (!e || IsLoadOf(e, FileKind_Archive))
                       return gChampionship.IsLoaded() && SavesAndLoadsAgain([&] {
                                  gChampionship.SaveAs(home.File("again.kch").c_str());
                                  gChampionship.Load(home.File("again.kch").c_str(), false);
                              }, {FileKind_Archive});
                   // Any other refusal must concern the championship file, with the old
                   // championship kept or none loaded.
                   return IsLoadOf(e, FileKind_Championship) &&
                          (Held(gChampionship) == before || !gChampionship.IsLoaded());
               });
}

TEST_F(DamagedFiles, MeetingAndTemplateLoadOrAreRefusedOrLeaveNoMeeting)
{
    FillMeeting();
    // The same SaveAs call writes both files: the extension decides whether the result is a
    // meeting or a template, and so which kind a refusal must report.
    std::string validMeeting = home.File("cup.kmt"), validTemplate = home.File("cup.ktp");
    MeetingFile::SaveAs(gMeeting, validMeeting.c_str());
    MeetingFile::SaveAs(gMeeting, validTemplate.c_str());
    for (const std::string& valid : {validMeeting, validTemplate}) {
        bool isTemplate = valid == validTemplate;
        std::string path = home.File(isTemplate ? "damaged.ktp" : "damaged.kmt");
        int16_t kind = isTemplate ? FileKind_Template : FileKind_Meeting;
        std::string before;
        // Half the mutations for each of the two files, 300 and 300, keeps the test at the cost of
        // one full run.
        FeedDamage(path, FileBytes(valid), isTemplate ? 5000 : 4000, cMutationsWithSaves / 2,
                   [&] {
                       before = MeetingHeld();
                       MeetingFile::Load(gMeeting, path.c_str(), 0);
                   },
                   [&, kind](const VantrelException* e) {
                       std::string again = home.File(isTemplate ? "again.ktp" : "again.kmt");
                       // A meeting can name an archive and a championship; when either fails to
                       // load, the meeting must still be open and survive being saved.
                       if (!e || IsLoadOf(e, FileKind_Archive) || IsLoadOf(e, FileKind_Championship))
                           return gMeeting.IsLoaded() && SavesAndLoadsAgain([&] {
                                      MeetingFile::SaveAs(gMeeting, again.c_str());
                                      MeetingFile::Load(gMeeting, again.c_str(), 0);
                                  }, {FileKind_Archive, FileKind_Championship});
                       // When the old meeting is gone, its drivers must be gone too, not left
                       // behind in an unloaded meeting.
                       return IsLoadOf(e, kind) && (MeetingHeld() == before ||
                                                    (!gMeeting.IsLoaded() && gMeeting.GetNoOfDrivers() == 0));
                   });
    }
}

TEST_F(DamagedFiles, PersonalBestsLoadOrRaiseAndKeepTheStore)
{
    // One store serves all seeds, so the check has to put it back into a known state after each
    // load.
    CPersonalBestManager store;
    int16_t meeting = store.FindOrAddMeeting("05/03/2026", "Spring Cup");
    int16_t buggy = store.FindOrAddClass("Buggy");
    int16_t truck = store.FindOrAddClass("Truck");
    store.AddResult(0, meeting, buggy, "Ann Lee", BasicResult(12, 30000, 2400));
    store.AddResult(0, meeting, truck, "Cy Dunn", BasicResult(11, 30100, 2500));
    store.AddResult(2, meeting, buggy, "Bob Ray", BasicResult(10, 29000, 2600));
    std::string valid = home.File("PersonalBests.kpb");
    store.Save(valid.c_str());
    std::string path = home.File("damaged.kpb");
    FeedDamage(path, FileBytes(valid), 6000, cMutations, [&] { store.Load(path.c_str()); },
               [&store, &valid, again = home.File("again.kpb")](const VantrelException* e) {
                   if (e && !IsLoadOf(e, FileKind_PersonalBests))
                       return false;
                   // A refused file must leave the three results added above; an accepted one may
                   // hold other results but has to survive a save and a load.
                   bool kept = e ? store.GetResults().size() == 3 : SavesAndLoadsAgain([&] {
                       store.Save(again.c_str());
                       store.Load(again.c_str());
                   });
                   // Brings back the valid results after the verdict is taken, so that the next
                   // seed starts with three again.
                   store.Load(valid.c_str());
                   return kept;
               });
}

TEST_F(DamagedFiles, DriverListsImportOrRaiseAndChangeNothing)
{
    std::string valid = home.File("valid.csv");
    // The line ends are mixed on purpose of coverage: "\n", "\r\n" and a blank line, next to a
    // crystal that does not exist and a number in octal.
    std::ofstream(valid, std::ios::binary)
        << "\"Name\",\"Club Number\",\"Class Number\",\"Grade\",\"Crystals\",\"Junior\",\"Entry Desc\"\n"
           "\"Cy Dunn\",\"12\",\"2\",\"\",\"665,BROWN,nonsense\",\"12\",\"entry\"\r\n"
           "\"ann LEE\",\"\",\"2\",\"55\",\"\",\"0\",\"\"\n\n"
           "\"Dee Fox\",\"012\",\"3\",\"30\",\"\",\"0\",\"reserve\"\n";
    Bytes bytes = FileBytes(valid);
    for (const char* name : {"damaged.csv", "damaged.brca"}) {
        std::string path = home.File(name);
        // "damaged." has eight characters, so name[8] is the first letter of the extension: 'c'
        // starts the seeds at 7000 and 'b' at 8000.
        FeedDamage(path, bytes, name[8] == 'c' ? 7000 : 8000, cMutations / 2, [&] {
            // A list that imports opens a meeting and adds members, so both are put back before
            // each seed. A refused list must then leave no meeting and three members.
            gMeeting.Reset(false);
            gArchive.Load(archivePath.c_str(), false);
            MeetingFile::Load(gMeeting, path.c_str(), 0);
        },
                   [](const VantrelException* e) {
                       // A list with some failed rows counts as imported, because its good rows
                       // are kept and the meeting is open.
                       if (!e || e->GetType() == MessageCode_LoadCompletedWithErrors)
                           return gMeeting.IsLoaded();
                       return IsLoadOf(e, FileKind_CsvImport) && !gMeeting.IsLoaded() &&
                              gArchive.GetMemberCount() == 3;
                   });
    }
}

TEST_F(DamagedFiles, SettingsLoadIntoUsableValues)
{
    // The data folder that loading creates lies in the temporary home.
    Settings settings;
    settings.Save();
    std::string path = Settings::GetFileName();
    Bytes valid = FileBytes(path);
    // No exception at all is allowed here: Load has to turn whatever it reads into settings that
    // Save can write. A new object for each seed keeps values from carrying over, and the saved
    // result is overwritten by the next damaged copy.
    FeedDamage(path, valid, 9000, cMutationsWithSaves, [&] {
        Settings loaded;
        loaded.Load();
        loaded.Save();
    },
               [](const VantrelException* e) { return e == nullptr; });
}

}  // namespace
