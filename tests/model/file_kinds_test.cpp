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
        gArchive.SaveAs(home.File("club.kar").c_str());
        gChampionship.SetDescription("Winter Series");
        gChampionship.SetArchiveFile(gArchive.GetFileName());
        gChampionship.SetNoOfRounds(6);
        gChampionship.SetClassTablePoints(0, 20);
        for (uint16_t member : {3, 5})
            gChampionship.GetClassTable(0).AddMember(member);
        gChampionship.SetMemberPoints(3, 18, 0, &gChampionship.GetClassTable(0));
        gChampionship.SaveAs(home.File("club.kch").c_str());
        gMeeting.SetDate("05/03/2026");
        gMeeting.SetDescription("Summer Trophy");
        gMeeting.SetArchiveFileName(gArchive.GetFileName());
        gMeeting.SetChampionshipFileName(gChampionship.GetFileName().c_str());
        gMeeting.SetQualifyingRounds(3);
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
