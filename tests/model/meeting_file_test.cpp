#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/Settings.h"
#include "platform/ProcessSetup.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/MeetingListenerCount.h"
#include "support/TempHome.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of the full meeting block without drivers or unknown results.
constexpr size_t cDateAt = 4, cArchiveAt = 80, cChampionshipAt = 1105, cQualifyingRoundsAt = 2130, cPhaseAt = 2134,
                 cTimingCountAt = 2135, cDriverCountAt = 2737, cCountingAt = 2739, cUnknownCountAt = 2743,
                 cQualifyingTypeAt = 2745, cGroupCountAt = 2747, cTieBreak2At = 3283, cRaceTableAt = 3287;
constexpr size_t cEmptyMeetingSize = 3293, cEmptyTemplateSize = 1643;
// Each driver without lap times: size field, 14 bytes of fields, 15 round blocks of 16 bytes.
constexpr size_t cEmptyDriverBytes = 4 + 14 + 15 * 16;

class MeetingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountMeetingListenerCalls();
        gListenerCalls = 0;
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        for (uint16_t n : {3, 5, 9})
            gArchive.AddMember(ArchiveMember(n, ("Driver " + std::to_string(n)).c_str(), n == 9 ? 1 : 0, 255, 0, {},
                                             255, 255, 0, 0),
                               true);
        // Named by every meeting, so that each load brings back the class names the file holds.
        gArchive.SaveAs(home.File("club.kar").c_str());
        gMeeting.New(true);
    }
    void TearDown() override
    {
        gMeeting.Reset(false);
        gChampionship.Reset(false);
        gArchive.Reset(false);
    }
    TempHome home;
    // Details, rounds, a class timing, drivers in two heats, an unknown result, groups and sizes.
    static void FillMeeting()
    {
        gMeeting.SetDate("05/03/2026");
        gMeeting.SetDescription("Spring Cup");
        gMeeting.SetQualifyingRounds(3);
        gMeeting.SetFinalRounds(2);
        gMeeting.SetQualifyingRoundsToCount(2);
        gMeeting.SetQualifyingType(QualifyingType_FastestLap);
        gMeeting.SetFinalTieBreak1(3);
        gMeeting.SetFinalTieBreak2(4);
        gMeeting.SetTrackNumber(7);
        gMeeting.SetInterRoundGap(5);
        gMeeting.SetRulesType(1);
        gMeeting.GetClassTiming(0).SetRaceGap(120);
        gMeeting.GetClassTiming(0).SetHeatLength(RaceDuration::FromText("5m"));
        gMeeting.GetClassGroup(1).SetRunningOrder(0);
        gMeeting.GetRaceSortInfo().SetRaceSize(0, 8);
        gMeeting.AddDriver(Driver(3, true, 0, 0, 255, 0));
        gMeeting.AddDriver(Driver(5, false, 0, 4, 255, 0));
        gMeeting.AddDriver(Driver(9, false, 1, 2, 255, 0));
        RaceResult& result = gMeeting.GetBookedDriver(5).GetRoundResult(1);
        result.AddLapTime(2210);
        result.AddLapTime(2105);
        result.SetLaps(2);
        result.SetTime(4315);
        UnknownResult& unknown = gMeeting.FindOrAddUnknownResult(3123456, 1, 0);
        unknown.AddLapTime(3000);
        unknown.SetLaps(1);
    }
};

TEST_F(MeetingFileTest, EmptyMeetingAndTemplateLieAtTheirOffsetsAndWriteBackIdentically)
{
    gMeeting.SetDate("05/03/2026");
    gMeeting.SetQualifyingRounds(4);
    gMeeting.SetQualifyingType(QualifyingType_Points);
    gMeeting.SetTrackNumber(7);
    std::string meetingPath = home.File("empty.kmt"), templatePath = home.File("empty.ktp");
    MeetingFile::SaveAs(gMeeting, meetingPath.c_str());
    MeetingFile::SaveAs(gMeeting, templatePath.c_str());

    Bytes meeting = FileBytes(meetingPath);
    ASSERT_EQ(meeting.size(), cEmptyMeetingSize);
    EXPECT_EQ(U32At(meeting, 0), 1039u + 12 * 46 + 1106 + 2 + 2 + 12 * 39 + 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&meeting[cDateAt])), "05/03/2026");
    EXPECT_EQ(meeting[cQualifyingRoundsAt], 4);
    EXPECT_EQ(meeting[cPhaseAt], MeetingPhase_Qualifying);
    EXPECT_EQ(meeting[cTimingCountAt], 12);
    EXPECT_EQ(U32At(meeting, cTimingCountAt + 2), 46u);
    EXPECT_EQ(meeting[cDriverCountAt], 0);
    EXPECT_EQ(meeting[cCountingAt], 4);          // the counting rounds follow the rounds
    EXPECT_EQ(meeting[cCountingAt + 3], 1);      // finals tie-break 1
    EXPECT_EQ(meeting[cQualifyingTypeAt], 1);
    EXPECT_EQ(meeting[cGroupCountAt], 12);
    EXPECT_EQ(meeting[cTieBreak2At + 1], 7);     // track
    EXPECT_EQ(U32At(meeting, cRaceTableAt), 1u);

    Bytes templateBytes = FileBytes(templatePath);
    ASSERT_EQ(templateBytes.size(), cEmptyTemplateSize);
    EXPECT_EQ(U32At(templateBytes, 0), 1039u + 12 * 46);
    EXPECT_EQ(templateBytes[4 + 1025], 4);
    EXPECT_EQ(templateBytes[1637], 1);  // qualifying type
    EXPECT_EQ(templateBytes[1640], 7);  // track

    MeetingFile::Load(gMeeting, meetingPath.c_str(), 0);
    MeetingFile::SaveAs(gMeeting, home.File("again.kmt").c_str());
    EXPECT_EQ(FileBytes(home.File("again.kmt")), meeting);
    MeetingFile::Load(gMeeting, templatePath.c_str(), 0);
    MeetingFile::SaveAs(gMeeting, home.File("again.ktp").c_str());
    EXPECT_EQ(FileBytes(home.File("again.ktp")), templateBytes);
}

TEST_F(MeetingFileTest, MeetingWithDriversAndHeatsComesBackWhole)
{
    FillMeeting();
    std::string path = home.File("cup.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    EXPECT_EQ(gMeeting.GetFileName(), path);
    EXPECT_FALSE(gMeeting.IsModified());
    Bytes saved = FileBytes(path);

    gMeeting.Reset(false);
    gListenerCalls = 0;
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gListenerCalls, 1);
    EXPECT_TRUE(gMeeting.IsLoaded() && !gMeeting.IsModified());
    EXPECT_EQ(gMeeting.GetFileName(), path);
    EXPECT_STREQ(gMeeting.GetDescription(), "Spring Cup");
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 3);
    EXPECT_EQ(gMeeting.GetFinalRounds(), 2);
    EXPECT_EQ(gMeeting.GetQualifyingRoundsToCount(), 2);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak1(), 3);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak2(), 4);
    EXPECT_EQ(gMeeting.GetRulesType(), 1);
    EXPECT_EQ(gMeeting.GetInterRoundGap(), 5);
    EXPECT_EQ(gMeeting.GetClassTiming(0).GetRaceGap(), 120);
    EXPECT_EQ(gMeeting.GetClassGroup(1).GetRunningOrder(), 0);
    EXPECT_EQ(gMeeting.GetRaceSize(0), 8);
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 2);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 4), 5);
    EXPECT_EQ(gMeeting.GetRaceMember(1, 2), 9);
    EXPECT_EQ(gMeeting.GetRace(1).GetClassGroup(), 1);
    EXPECT_TRUE(gMeeting.GetBookedDriver(3).GetPaid());
    EXPECT_EQ(gMeeting.GetBookedDriver(5).GetRoundResult(1).GetLapTime(1), 2105u);
    std::vector<UnknownResult*> unknown;
    gMeeting.GetUnknownResults(1, unknown);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->GetTransponder(), 3123456u);

    gMeeting.SetModified();
    MeetingFile::Save(gMeeting);
    EXPECT_EQ(FileBytes(path), saved);
}

// The second load reads into the drivers the first one built; nothing of theirs may come with them.
TEST_F(MeetingFileTest, AMeetingLoadedOverAnotherKeepsNothingOfItsDrivers)
{
    FillMeeting();
    std::string cup = home.File("cup.kmt"), plain = home.File("plain.kmt");
    MeetingFile::SaveAs(gMeeting, cup.c_str());
    Bytes cupBytes = FileBytes(cup);
    gMeeting.New(true);
    for (uint16_t n : {3, 5, 9})
        gMeeting.AddDriver(Driver(n, false, 255, 255, 255, 0));
    MeetingFile::SaveAs(gMeeting, plain.c_str());

    MeetingFile::Load(gMeeting, cup.c_str(), 0);
    for (uint16_t n : {3, 5, 9}) {
        Driver& driver = gMeeting.GetBookedDriver(n);
        driver.SetClassPosition(2);
        driver.SetSuggestedCrystal(4);
        driver.AddRoundPoints(10);
    }
    MeetingFile::Load(gMeeting, plain.c_str(), 0);
    ASSERT_EQ(gMeeting.GetNoOfDrivers(), 3);
    for (uint16_t n : {3, 5, 9}) {
        const Driver& driver = gMeeting.GetBookedDriver(n);
        EXPECT_FALSE(driver.GetPaid()) << n;
        EXPECT_EQ(driver.GetRace(), Driver::cNone) << n;
        EXPECT_EQ(driver.GetClassPosition(), -1) << n;
        EXPECT_EQ(driver.GetSuggestedCrystal(), Driver::cNone) << n;
        EXPECT_EQ(driver.GetRoundPoints().GetCount(), 0u) << n;
        for (uint8_t round = 0; round < Driver::cMaxNoOfMeetingRounds; ++round) {
            const RaceResult& result = driver.GetRoundResult(round);
            EXPECT_EQ(result.GetLapCount() + result.GetLaps() + result.GetTime(), 0u) << n << " round " << +round;
        }
    }
    EXPECT_FALSE(gMeeting.IsModified());
    gMeeting.GetBookedDriver(5).GetRoundResult(1).SetLaps(3);
    EXPECT_TRUE(gMeeting.IsModified());

    MeetingFile::Load(gMeeting, cup.c_str(), 0);
    gMeeting.SetModified();
    MeetingFile::Save(gMeeting);
    EXPECT_EQ(FileBytes(cup), cupBytes);
}

TEST_F(MeetingFileTest, NothingLoadsWhileARaceRuns)
{
    FillMeeting();
    std::string path = home.File("cup.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    gMeeting.StartRace();
    gListenerCalls = 0;
    for (const char* name : {"cup.kmt", "list.csv"}) {
        try {
            MeetingFile::Load(gMeeting, home.File(name).c_str(), 0);
            ADD_FAILURE() << name;
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), 30) << name;
        }
    }
    EXPECT_TRUE(gMeeting.IsRaceRunning());
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 3);
    EXPECT_EQ(gListenerCalls, 0);
    gMeeting.EndRace();
}

TEST_F(MeetingFileTest, TemplateKeepsOnlyWhatAClubReuses)
{
    FillMeeting();
    std::string path = home.File("club.ktp");
    gMeeting.SetFileName(home.File("cup.kmt").c_str());
    MeetingFile::SaveAs(gMeeting, path.c_str());
    EXPECT_EQ(FileBytes(path).size(), cEmptyTemplateSize);
    EXPECT_EQ(gMeeting.GetFileName(), home.File("cup.kmt"));  // a template changes neither
    EXPECT_TRUE(gMeeting.IsModified());

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_TRUE(gMeeting.IsModified());
    EXPECT_FALSE(gMeeting.HasFileName());
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 0);
    EXPECT_EQ(gMeeting.GetNoOfUnknownResults(), 0);
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 3);
    EXPECT_EQ(gMeeting.GetQualifyingType(), QualifyingType_FastestLap);
    EXPECT_EQ(gMeeting.GetTrackNumber(), 7);
    EXPECT_EQ(gMeeting.GetClassTiming(0).GetRaceGap(), 120);
    EXPECT_EQ(gMeeting.GetClassGroup(1).GetRunningOrder(), 1);  // default groups
    EXPECT_EQ(gMeeting.GetRaceSize(0), 10);
    EXPECT_STREQ(gMeeting.GetDescription(), "");
}

TEST_F(MeetingFileTest, OlderShorterAndOddRecordsLoad)
{
    gMeeting.SetTrackNumber(7);
    gMeeting.AddDriver(Driver(3, false, 255, 255, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 255, 255, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 255, 255, 255, 0));
    std::string path = home.File("odd.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes bytes = FileBytes(path);
    size_t shift = 3 * cEmptyDriverBytes;

    Bytes odd = bytes;
    odd[cPhaseAt] = 2;
    odd[cDriverCountAt + 2 + cEmptyDriverBytes + 4] = 5000 & 0xFF;  // the middle driver's member number
    odd[cDriverCountAt + 2 + cEmptyDriverBytes + 5] = 5000 >> 8;
    WriteFile(path, odd);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 2);
    EXPECT_EQ(gMeeting.GetBookedDriver(3).GetMemberNumber(), 3);
    EXPECT_EQ(gMeeting.GetBookedDriver(9).GetMemberNumber(), 9);

    // A second record of a booked member is dropped; the drivers still report their changes.
    Bytes twice = bytes;
    twice[cDriverCountAt + 2 + 2 * cEmptyDriverBytes + 4] = 3;
    twice[cDriverCountAt + 2 + 2 * cEmptyDriverBytes + 5] = 0;
    WriteFile(path, twice);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 2);
    EXPECT_FALSE(gMeeting.IsDriverBooked(9));
    ASSERT_FALSE(gMeeting.IsModified());
    gMeeting.GetBookedDriver(5).SetPaid(true);
    EXPECT_TRUE(gMeeting.IsModified());

    // A block that ends after the qualifying type: the rest keeps its defaults.
    size_t end = cQualifyingTypeAt + shift + 1;
    // The block's bytes up to there, then the race-table block's last 6 bytes.
    Bytes older(end + 6);
    std::copy_n(bytes.begin(), end, older.begin());
    std::copy_n(bytes.end() - 6, 6, older.begin() + static_cast<std::ptrdiff_t>(end));
    uint32_t nestedSizeFields = 12 * 4 + 3 * (4 + 15 * 4);
    PutU32(older, 0, static_cast<uint32_t>(end - 4 - nestedSizeFields));
    WriteFile(path, older);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetTrackNumber(), 0);
    EXPECT_EQ(gMeeting.GetRaceSize(0), 10);
    EXPECT_EQ(gMeeting.GetClassGroup(1).GetRunningOrder(), 1);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 3);
}

TEST_F(MeetingFileTest, StoredWindowsPathsKeepTheirBytesAndAreFoundBesideTheMeeting)
{
    const char* stored = "C:\\Race Data\\club.kar";
    gMeeting.SetArchiveFileName(stored);
    std::string path = home.File("cup.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes saved = FileBytes(path);
    gArchive.Reset(false);

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_TRUE(gArchive.IsLoaded());
    EXPECT_STREQ(gArchive.GetFileName(), home.File("club.kar").c_str());
    EXPECT_STREQ(gMeeting.GetArchiveFileName(), stored);
    EXPECT_FALSE(gMeeting.IsModified());
    MeetingFile::SaveAs(gMeeting, path.c_str());
    EXPECT_EQ(FileBytes(path), saved);

    EXPECT_EQ(MeetingFile::FindStoredFile("D:\\x\\missing.kar", path), "D:/x/missing.kar");
}

TEST_F(MeetingFileTest, TheChampionshipItNamesComesWithItOrReportsItsOwnError)
{
    gChampionship.New();
    std::string championship = home.File("winter.kch");
    gChampionship.SaveAs(championship.c_str());
    std::string path = home.File("cup.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    gChampionship.Reset(false);
    gArchive.Reset(false);

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gChampionship.GetFileName(), championship);
    EXPECT_TRUE(gArchive.IsLoaded());
    EXPECT_FALSE(gMeeting.IsModified());
    EXPECT_FALSE(gChampionship.IsModified()) << "loading changes no save state";
    EXPECT_FALSE(gArchive.IsModified());

    // A damaged championship reports its own error; the meeting and its archive stay.
    WriteFile(championship, {1, 2, 3});
    gListenerCalls = 0;
    try {
        MeetingFile::Load(gMeeting, path.c_str(), 0);
        ADD_FAILURE() << "a damaged championship loaded";
    } catch (const FileLoadException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_Championship);
    }
    EXPECT_EQ(gListenerCalls, 1);
    EXPECT_FALSE(gChampionship.IsLoaded());
    EXPECT_TRUE(gArchive.IsLoaded());
    EXPECT_TRUE(gMeeting.IsLoaded() && !gMeeting.IsModified());
    EXPECT_EQ(gMeeting.GetChampionshipFileName(), championship);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 0);
}

TEST_F(MeetingFileTest, StoredPathsAreLookedForBesideTheFileThenInTheDataDirectory)
{
    // The data directory lies in the home folder, here the temporary one.
    gSettings = Settings();
    std::string data = gSettings.GetDataDirectory();
    ASSERT_EQ(data, home.File("Race Data/"));
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(home.File("meetings"));
    for (const std::string& file : {data + "club.kar", data + "both.kar", home.File("meetings/both.kar")})
        WriteFile(file, {0});
    std::string meeting = home.File("meetings/cup.kmt");

    struct Case {
        const char* stored;
        std::string found;
    };
    for (const Case& c : std::vector<Case>{{"C:\\Race Data\\both.kar", home.File("meetings/both.kar")},
                                           {"C:\\Race Data\\club.kar", data + "club.kar"},
                                           {"club.kar", data + "club.kar"},
                                           {"C:\\Race Data\\none.kar", "C:/Race Data/none.kar"}})
        EXPECT_EQ(MeetingFile::FindStoredFile(c.stored, meeting), c.found) << c.stored;
    std::string there = home.File("club.kar");
    EXPECT_EQ(MeetingFile::FindStoredFile(there.c_str(), meeting), there);
    gSettings = Settings();
}

TEST_F(MeetingFileTest, DamagedFilesRaiseTheirKindAndLeaveTheMeeting)
{
    FillMeeting();
    struct Kind {
        const char* name;
        int16_t kind;
        Bytes good;
    };
    Kind kinds[] = {{"cup.kmt", FileKind_Meeting, {}}, {"cup.ktp", FileKind_Template, {}}};
    for (Kind& k : kinds) {
        MeetingFile::SaveAs(gMeeting, home.File(k.name).c_str());
        k.good = FileBytes(home.File(k.name));
    }
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](Bytes& b) { b.resize(1500); }},
        {"cut in its last field", [](Bytes& b) { b.pop_back(); }},
        {"a size value beyond the file", [](Bytes& b) { PutU32(b, 0, 0xFFFFFFF0); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    for (const Kind& k : kinds) {
        for (const Damage& d : damages) {
            std::string path = home.File(k.name);
            Bytes bytes = k.good;
            d.apply(bytes);
            WriteFile(path, bytes);
            gMeeting.New(true);
            gMeeting.SetQualifyingRounds(2);
            gListenerCalls = 0;
            try {
                MeetingFile::Load(gMeeting, path.c_str(), 0);
                ADD_FAILURE() << k.name << ", " << d.what;
            } catch (const FileLoadException& e) {
                EXPECT_EQ(e.GetFileKind(), k.kind) << k.name << ", " << d.what;
                EXPECT_STREQ(e.GetFileName(), path.c_str());
            }
            // Refused before anything was taken.
            EXPECT_TRUE(gMeeting.IsLoaded()) << k.name << ", " << d.what;
            EXPECT_EQ(gMeeting.GetQualifyingRounds(), 2) << k.name << ", " << d.what;
            EXPECT_EQ(gListenerCalls, 1) << k.name << ", " << d.what;
        }
    }
}

TEST_F(MeetingFileTest, FailedSavesKeepTheOldFileAndTheSaveStateAndOtherNamesWriteNothing)
{
    std::string path = home.File("cup.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes before = FileBytes(path);
    gMeeting.SetDescription("changed");
    for (const char* name : {"no/such/cup.kmt", "no/such/cup.ktp"}) {
        try {
            MeetingFile::SaveAs(gMeeting, home.File(name).c_str());
            FAIL() << name;
        } catch (const FileSaveException& e) {
            EXPECT_EQ(e.GetFileKind(), strstr(name, "ktp") ? FileKind_Template : FileKind_Meeting);
        }
        EXPECT_TRUE(gMeeting.IsModified());
        EXPECT_EQ(gMeeting.GetFileName(), path);
    }
    EXPECT_EQ(FileBytes(path), before);

    try {
        MeetingFile::SaveAs(gMeeting, home.File("cup.txt").c_str());
        FAIL() << "cup.txt";
    } catch (const FileSaveException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_Meeting);
    }
    EXPECT_TRUE(FileBytes(home.File("cup.txt")).empty());
    EXPECT_TRUE(gMeeting.IsModified());
    gMeeting.Reset(false);
    gMeeting.New(true);
    try {
        MeetingFile::Save(gMeeting);
        FAIL();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 29);
    }
}

}  // namespace

namespace {

// ---- damaged and awkward meetings

constexpr size_t cGroupNameAt = cGroupCountAt + 2 + 20;  // class group 0's name

// Three drivers without results, in the order booked.
constexpr size_t DriverAt(int index)
{
    return cDriverCountAt + 2 + static_cast<size_t>(index) * cEmptyDriverBytes;
}

// A file-size limit below the meeting's size (ulimit -f, a quota): once the program's start-up step
// has prepared the process, the save fails as on a full disk and the edits stay; without it the
// process ends by SIGXFSZ in the middle of the save.
TEST_F(MeetingFileTest, AFileSizeLimitFailsTheSaveOfAPreparedProcessAndKeepsTheEdits)
{
    std::string path = home.File("cup.kmt");
    FillMeeting();
    MeetingFile::SaveAs(gMeeting, path.c_str());
    const Bytes before = FileBytes(path);
    ASSERT_GT(before.size(), 1024u);
    for (bool prepared : {true, false}) {
        int status = StatusUnderFileSizeLimit(
            1024,
            [&] {
                if (prepared)
                    PrepareProcess();
                gMeeting.SetDescription("Autumn Cup");
                try {
                    MeetingFile::Save(gMeeting);
                } catch (const FileSaveException& e) {
                    bool kept = gMeeting.IsModified() && std::string(gMeeting.GetDescription()) == "Autumn Cup";
                    return std::string(e.GetFileName()) == path && kept ? 0 : 2;
                }
                return 1;
            },
            FileSizeSignal::Default);
        if (prepared) {
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: wrong file or edits lost";
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_EQ(FileBytes(path), before) << prepared;
    }
}

TEST_F(MeetingFileTest, AMemberZeroDriverIsDroppedAndTheSlotKeepsItsOwnDriver)
{
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 0, 4, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 255, 255, 255, 0));
    std::string path = home.File("zero.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes bytes = FileBytes(path);
    // The third record becomes member 0 booked into driver 5's car slot.
    bytes[DriverAt(2) + 4] = 0;
    bytes[DriverAt(2) + 5] = 0;
    bytes[DriverAt(2) + 7] = 0;
    bytes[DriverAt(2) + 8] = 4;
    WriteFile(path, bytes);

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 2);
    EXPECT_FALSE(gMeeting.IsDriverBooked(0));
    EXPECT_EQ(gMeeting.GetRaceMember(0, 4), 5);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 0), 3);
}

TEST_F(MeetingFileTest, ALongSaveAsPathIsRefusedBeforeAnythingIsWritten)
{
    std::string folder = home.Path();
    while (folder.size() < 1000)
        folder += std::string(60, 'd') + "/";
    std::filesystem::create_directories(folder);
    std::string path = folder + std::string(40, 'm') + ".kmt";
    gMeeting.SetDescription("Unsaved");
    try {
        MeetingFile::SaveAs(gMeeting, path.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), MessageCode_FileNameTooLong);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(gMeeting.IsModified());
    EXPECT_EQ(std::string(gMeeting.GetFileName()), "");
}

TEST_F(MeetingFileTest, ClassGroupNamesAreWrittenZeroPadded)
{
    gMeeting.GetClassGroup(0).SetName("Mixed Group Long");
    gMeeting.GetClassGroup(0).SetName("Mix");
    std::string path = home.File("groups.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes bytes = FileBytes(path);
    Bytes padded = {'M', 'i', 'x'};
    padded.resize(21, 0);
    EXPECT_EQ(Bytes(bytes.begin() + cGroupNameAt, bytes.begin() + cGroupNameAt + 21), padded);

    // A stored name with bytes after its terminator is written back without them.
    const char stored[] = "Ab\0old tail";
    std::copy(std::begin(stored), std::end(stored), bytes.begin() + cGroupNameAt);
    WriteFile(path, bytes);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_STREQ(gMeeting.GetClassGroup(0).GetName(), "Ab");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    padded = {'A', 'b'};
    padded.resize(21, 0);
    bytes = FileBytes(path);
    EXPECT_EQ(Bytes(bytes.begin() + cGroupNameAt, bytes.begin() + cGroupNameAt + 21), padded);
}

TEST_F(MeetingFileTest, DamagedFinalsTieBreaksReadAsTheirDefaults)
{
    gMeeting.SetFinalRounds(2);
    gMeeting.SetFinalTieBreak1(3);
    gMeeting.SetFinalTieBreak2(4);
    std::string path = home.File("ties.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes bytes = FileBytes(path);
    bytes[cCountingAt + 3] = 200;
    bytes[cTieBreak2At] = 250;
    WriteFile(path, bytes);

    int dumps = DumpsWritten();
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak1(), 1);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak2(), 0);
    EXPECT_EQ(gMeeting.GetFinalTieBreak1(), 1);
    EXPECT_EQ(gMeeting.GetFinalTieBreak2(), 0);
    EXPECT_EQ(DumpsWritten(), dumps);
}

}  // namespace

// Which heats have run and who raced: nothing of it in a meeting before its first heat's end; after it,
// a record after the block's last field, counted in the block's size, so that a reader that skips the
// bytes past the fields it knows reads the meeting as before. A file without it is recalled from its
// results; a template never holds it.
TEST_F(MeetingFileTest, WhatHasRunIsKeptAfterTheBlocksLastFieldWhereOlderReadersSkipIt)
{
    gMeeting.SetQualifyingRounds(2);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 0, 1, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 1, 0, 255, 0));
    const std::string before = home.File("before.kmt"), after = home.File("after.kmt");
    MeetingFile::SaveAs(gMeeting, before.c_str());
    const Bytes unrun = FileBytes(before);

    // Race 2 run first, its car making no lap; race 1 is next.
    gMeeting.SetCurrentRaceAndRound(1, 0);
    gMeeting.SetCurrentRaceRun();
    gMeeting.SetCurrentRace(0);
    MeetingFile::SaveAs(gMeeting, after.c_str());
    MeetingFile::SaveAs(gMeeting, home.File("after.ktp").c_str());
    const Bytes run = FileBytes(after);
    constexpr size_t cRecordSize = 1 + 15 * 4 + 2 + 4;
    ASSERT_EQ(run.size(), unrun.size() + cRecordSize);
    EXPECT_EQ(U32At(run, 0), U32At(unrun, 0) + cRecordSize);
    const size_t at = static_cast<size_t>(
        std::mismatch(unrun.begin() + 4, unrun.end(), run.begin() + 4).first - unrun.begin());
    EXPECT_TRUE(std::equal(unrun.begin() + static_cast<std::ptrdiff_t>(at), unrun.end(),
                           run.begin() + static_cast<std::ptrdiff_t>(at + cRecordSize)));
    EXPECT_EQ(run[at], 15);                 // the rounds
    EXPECT_EQ(U32At(run, at + 1), 2u);      // round 1: race 2
    EXPECT_EQ(U32At(run, at + 5), 0u);      // round 2: none
    EXPECT_EQ(U16At(run, at + 61), 1);      // one member raced
    EXPECT_EQ(U16At(run, at + 63), 9);
    EXPECT_EQ(U16At(run, at + 65), 1);      // in round 1
    EXPECT_EQ(U32At(FileBytes(home.File("after.ktp")), 0), 1039u + 12 * 46);

    MeetingFile::Load(gMeeting, after.c_str(), 0);
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(1));
    EXPECT_TRUE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(9), 0));
    EXPECT_EQ(gMeeting.GetNextRaceToRun(), Meeting::cNone);
    MeetingFile::SaveAs(gMeeting, home.File("again.kmt").c_str());
    EXPECT_EQ(FileBytes(home.File("again.kmt")), run);

    // The same file as an older program writes it, race 1 run with a result and race 2 next: recalled.
    Bytes older = unrun;
    older[cPhaseAt - 2] = 1;  // the current race
    WriteFile(before, older);
    MeetingFile::Load(gMeeting, before.c_str(), 0);
    EXPECT_FALSE(gMeeting.HasRaceRunInRound(0));
    gMeeting.GetBookedDriver(3).GetRoundResult(0).SetLaps(5);
    MeetingFile::SaveAs(gMeeting, after.c_str());
    Bytes withResult = FileBytes(after);
    const size_t recordAt = withResult.size() - (unrun.size() - at) - cRecordSize + 4;
    withResult.erase(withResult.begin() + static_cast<std::ptrdiff_t>(recordAt),
                     withResult.begin() + static_cast<std::ptrdiff_t>(recordAt + cRecordSize - 4));
    PutU32(withResult, 0, U32At(withResult, 0) - (cRecordSize - 4));
    WriteFile(after, withResult);
    MeetingFile::Load(gMeeting, after.c_str(), 0);
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(0));
    EXPECT_TRUE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(5), 0));
}

namespace {

// The record of what has run for that many members raced: the meeting block's last field, just
// before the race table of that many races (its size and count, then each race's size, group and letter).
size_t RacesRunSize(size_t members)
{
    return 1 + 15 * 4 + 2 + 4 * members;
}

size_t RacesRunAt(const Bytes& file, size_t members, size_t races)
{
    return file.size() - (6 + 6 * races) - RacesRunSize(members);
}

// The record cut to its first `kept` bytes, the block's size with it.
void CutRacesRun(Bytes& file, size_t members, size_t races, size_t kept)
{
    const size_t at = RacesRunAt(file, members, races);
    const size_t cut = RacesRunSize(members) - kept;
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at + kept),
               file.begin() + static_cast<std::ptrdiff_t>(at + kept + cut));
    PutU32(file, 0, U32At(file, 0) - static_cast<uint32_t>(cut));
}

}  // namespace

// Marks of a race past the file's table and a member raced who is not booked are dropped once the
// drivers and the table are read: a late entry placed there races in the round.
TEST_F(MeetingFileTest, TheRecordOfWhatHasRunKeepsOnlyTheRacesAndMembersTheFileHolds)
{
    gMeeting.SetQualifyingRounds(2);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 1, 0, 255, 0));
    gMeeting.SetCurrentRaceAndRound(1, 0);
    gMeeting.SetCurrentRaceRun();
    gMeeting.SetCurrentRace(0);
    const std::string path = home.File("foreign.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes bytes = FileBytes(path);
    const size_t at = RacesRunAt(bytes, 1, 2);
    ASSERT_EQ(bytes[at], 15);
    PutU32(bytes, at + 1, U32At(bytes, at + 1) | 1u << 5);  // race 6 ran in round 1
    bytes[at + 63] = 4;                                     // member 4 raced there, not member 9
    WriteFile(path, bytes);

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    gArchive.AddMember(ArchiveMember(4, "Late Entry", 0, 255, 0, {}, 255, 255, 0, 0), true);
    gMeeting.AddDriver(Driver(4, false, 5, 0, 255, 0));
    EXPECT_FALSE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(4), 0));
    EXPECT_TRUE(gMeeting.IsRaceToRun(5));
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(1)) << "race 2's mark fits";
}

// Race 1 ran, driver 3 making laps and driver 5 none; race 2 is next. A record cut short anywhere
// is not taken: the file is recalled from its results, race 1 counting as run.
TEST_F(MeetingFileTest, ARecordOfWhatHasRunCutShortIsRecalledFromTheResults)
{
    gMeeting.SetQualifyingRounds(2);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 0, 1, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 1, 0, 255, 0));
    gMeeting.GetBookedDriver(3).GetRoundResult(0).SetLaps(6);
    gMeeting.SetCurrentRaceRun();
    gMeeting.SetCurrentRace(1);
    const std::string path = home.File("short.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    const Bytes whole = FileBytes(path);
    for (size_t kept : {size_t(1), size_t(30), size_t(1 + 60 + 2), size_t(1 + 60 + 2 + 4 + 2)}) {
        Bytes bytes = whole;
        CutRacesRun(bytes, 2, 2, kept);
        WriteFile(path, bytes);
        MeetingFile::Load(gMeeting, path.c_str(), 0);
        EXPECT_TRUE(gMeeting.HasRaceRunInRound(0)) << kept;
        EXPECT_TRUE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(5), 0)) << kept;
        EXPECT_EQ(gMeeting.GetCurrentRace(), 1) << kept;
    }
}

// An older program saved the meeting with its next race emptied: the load makes the next heat to
// run the next race, or with none left moves the round on, telling only that it loaded.
TEST_F(MeetingFileTest, AFileWhoseNextRaceIsEmptyLoadsWithTheNextHeatToRun)
{
    gMeeting.SetQualifyingRounds(2);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 2, 0, 255, 0));
    const std::string path = home.File("emptied.kmt");
    struct Case {
        const char* name;
        std::vector<uint8_t> run;
        uint8_t race;
        uint8_t round;
    };
    for (const Case& c : std::vector<Case>{{"heat 3 to run", {0}, 2, 0}, {"none left", {0, 2}, 0, 1}}) {
        for (uint8_t race : c.run) {
            gMeeting.SetCurrentRace(race);
            gMeeting.SetCurrentRaceRun();
        }
        gMeeting.SetCurrentRace(1);
        MeetingFile::SaveAs(gMeeting, path.c_str());
        gListenerCalls = 0;
        MeetingFile::Load(gMeeting, path.c_str(), 0);
        EXPECT_EQ(gMeeting.GetCurrentRace(), c.race) << c.name;
        EXPECT_EQ(gMeeting.GetCurrentRound(), c.round) << c.name;
        EXPECT_EQ(gListenerCalls, 1) << c.name;
        EXPECT_FALSE(gMeeting.IsModified()) << c.name;
    }
}

// Driver 9's record claims driver 3's place, or only one of a race and a car in range: driver 3 keeps
// his place, and driver 9 is booked without one, naming no race, in the table and in his own record alike.
TEST_F(MeetingFileTest, ADriverFiledWithoutAPlaceOfHisOwnIsBookedWithoutOne)
{
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 0, 4, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 1, 0, 255, 0));
    const std::string path = home.File("twice.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    const Bytes saved = FileBytes(path);
    struct Case {
        const char* name;
        uint8_t race;
        uint8_t car;
    };
    for (const Case& c : std::vector<Case>{{"driver 3's place", 0, 0}, {"race 2 with car 251", 1, 250},
                                           {"race 2 with car 101", 1, 100}, {"car 3 with no race", 255, 2}}) {
        Bytes bytes = saved;
        bytes[DriverAt(2) + 7] = c.race;
        bytes[DriverAt(2) + 8] = c.car;
        WriteFile(path, bytes);

        MeetingFile::Load(gMeeting, path.c_str(), 0);
        EXPECT_EQ(gMeeting.GetRaceMember(0, 0), 3) << c.name;
        EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRace(), 0) << c.name;
        EXPECT_EQ(gMeeting.GetBookedDriver(3).GetCarNo(), 0) << c.name;
        const Driver& driver = gMeeting.GetBookedDriver(9);
        EXPECT_EQ(driver.GetRace(), Meeting::cNone) << c.name;
        EXPECT_EQ(driver.GetCarNo(), Meeting::cNone) << c.name;
        EXPECT_EQ(driver.GetRaceText(), "") << c.name;
        EXPECT_EQ(gMeeting.GetNoOfRaces(), 2) << c.name;
        std::vector<Driver*> second;
        gMeeting.GetRaceDrivers(second, 1);
        EXPECT_TRUE(second.empty()) << c.name;
        EXPECT_FALSE(gMeeting.IsModified()) << c.name;
    }
}

// A file states its rounds whatever has run: two qualifying rounds, though round 3 began.
TEST_F(MeetingFileTest, AFileIsReadWithTheQualifyingRoundsItStates)
{
    gMeeting.SetQualifyingRounds(3);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.SetCurrentRaceAndRound(0, 2);
    gMeeting.SetCurrentRaceRun();
    const std::string path = home.File("rounds.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    Bytes bytes = FileBytes(path);
    bytes[cQualifyingRoundsAt] = 2;
    WriteFile(path, bytes);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 2);
}

namespace {

// A heat's end as the race timer stores it: each car's result, an unknown transponder's car with them
// making 7 laps; the cars of the members named make no lap, the others 10 plus the meeting round.
void RunHeat(uint8_t race, uint8_t round, const std::vector<uint16_t>& lapless = {})
{
    gMeeting.SetCurrentRaceAndRound(race, round);
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    for (const Driver* driver : drivers) {
        const uint16_t member = driver->GetMemberNumber();
        RaceResult made;
        if (std::find(lapless.begin(), lapless.end(), member) == lapless.end())
            made.SetLaps(static_cast<uint16_t>(10 + gMeeting.GetCurrentMeetingRound()));
        gMeeting.StoreRaceResult(member, 0, race, made);
    }
    RaceResult unknown;
    unknown.SetLaps(7);
    gMeeting.StoreRaceResult(0, 7777777, race, unknown);
    gMeeting.SetCurrentRaceRun();
}

// The file states those rounds and counting rounds, as a program that took a lowering with a later
// round begun wrote them; its drivers hold no lap times.
void PutRounds(const std::string& path, uint8_t qualifying, uint8_t finals, size_t drivers)
{
    Bytes bytes = FileBytes(path);
    bytes[cQualifyingRoundsAt] = qualifying;
    bytes[cQualifyingRoundsAt + 1] = finals;
    bytes[cCountingAt + drivers * cEmptyDriverBytes] = qualifying;
    bytes[cCountingAt + drivers * cEmptyDriverBytes + 1] = finals;
    WriteFile(path, bytes);
}

// The rounds of the unknown results recorded in the race, in stored order.
std::vector<uint8_t> UnknownRounds(uint8_t race)
{
    std::vector<UnknownResult*> results;
    gMeeting.GetUnknownResults(race, results);
    std::vector<uint8_t> rounds;
    for (const UnknownResult* result : results)
        rounds.push_back(result->GetRound());
    return rounds;
}

// Drivers 3 and 5 in heat 1 and driver 9 in heat 2 of three qualifying rounds: both heats ran in rounds
// 1 and 2, and heat 1 in round 3, driver 5's car making no lap there; driver 9 holds a result typed in
// for round 3, and heat 2 is next. Saved at path; gives the file's bytes.
Bytes SaveRoundThreeBegun(const std::string& path)
{
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetFinalRounds(1);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 0, 1, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 1, 0, 255, 0));
    for (uint8_t round : {0, 1})
        for (uint8_t race : {0, 1})
            RunHeat(race, round);
    RunHeat(0, 2, {5});
    gMeeting.GetBookedDriver(9).GetRoundResult(2).SetLaps(6);
    gMeeting.SetCurrentRace(1);
    MeetingFile::SaveAs(gMeeting, path.c_str());
    return FileBytes(path);
}

}  // namespace

// An older program lowered the qualifying rounds from 3 to 2 once round 3 had begun: heat 1 ran there,
// driver 5's car making no lap, and driver 9 holds a result typed in for it. Loaded, no heat has run
// there: its marks go, with the results its drivers and the unknown transponder hold of it; the typed
// result and rounds 1 and 2 stay. The meeting loads saved, and a later save holds nothing of what went.
// Without the record a heat's results cannot be told from typed ones and stay; an unknown transponder's
// goes all the same, as only a heat's end leaves one.
TEST_F(MeetingFileTest, AQualifyingLoadDropsWhatRanPastItsRounds)
{
    const std::string path = home.File("lowered.kmt");
    const Bytes saved = SaveRoundThreeBegun(path);

    // Read back with its rounds, it keeps everything.
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(0, 2));
    EXPECT_TRUE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(5), 2));
    EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRoundResult(2).GetLaps(), 12);
    EXPECT_EQ(UnknownRounds(0), (std::vector<uint8_t>{0, 1, 2}));

    const auto roundThreeDropped = [](const char* file) {
        for (uint16_t member : {3, 5}) {
            const Driver& driver = gMeeting.GetBookedDriver(member);
            EXPECT_FALSE(gMeeting.HasDriverRacedInRound(driver, 2)) << file << " " << member;
            EXPECT_EQ(driver.GetRoundResult(1).GetLaps(), 11) << file << " " << member;
            EXPECT_TRUE(gMeeting.HasDriverRacedInRound(driver, 1)) << file << " " << member;
        }
        EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRoundResult(2).GetLaps(), 0) << file;
        EXPECT_EQ(gMeeting.GetBookedDriver(9).GetRoundResult(2).GetLaps(), 6) << file;
        EXPECT_EQ(UnknownRounds(0), (std::vector<uint8_t>{0, 1})) << file;
        EXPECT_EQ(UnknownRounds(1), (std::vector<uint8_t>{0, 1})) << file;
    };
    PutRounds(path, 2, 1, 3);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 2);
    roundThreeDropped("lowered");
    EXPECT_FALSE(gMeeting.IsModified());

    gMeeting.SetDescription("Changed");
    MeetingFile::Save(gMeeting);
    PutRounds(path, 3, 1, 3);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 3);
    EXPECT_FALSE(gMeeting.HasRaceRunInRound(0, 2));
    roundThreeDropped("saved after the load");

    Bytes older = saved;
    CutRacesRun(older, 3, 2, 0);
    WriteFile(path, older);
    PutRounds(path, 2, 1, 3);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRoundResult(2).GetLaps(), 12);
    EXPECT_EQ(gMeeting.GetBookedDriver(9).GetRoundResult(2).GetLaps(), 6);
    EXPECT_EQ(UnknownRounds(0), (std::vector<uint8_t>{0, 1}));
    EXPECT_FALSE(gMeeting.IsModified());
}

// The same file's finals sort: the first leg is meeting round 3, where no final has run; the final of
// drivers 3 and 5 is next, neither holding a result of it, while driver 9 keeps the one typed in.
TEST_F(MeetingFileTest, TheFinalsSortAfterALoweredFileRunsTheFirstLeg)
{
    const std::string path = home.File("lowered.kmt");
    SaveRoundThreeBegun(path);
    PutRounds(path, 2, 1, 3);

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    info.SetSortType(DriverOrder_QualifyingWithResults);
    info.SetSortMode(MeetingPhase_Finals);
    gMeeting.SortRaces();
    ASSERT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetCurrentRound(), 0);
    EXPECT_EQ(gMeeting.GetCurrentMeetingRound(), 2);
    const uint8_t final = gMeeting.GetBookedDriver(3).GetRace();
    EXPECT_EQ(gMeeting.GetCurrentRace(), final);
    EXPECT_TRUE(gMeeting.IsRaceToRun(final));
    EXPECT_NO_THROW(gMeeting.CheckCurrentRaceAndRound());
    for (uint16_t member : {3, 5}) {
        EXPECT_EQ(gMeeting.GetBookedDriver(member).GetRace(), final) << member;
        EXPECT_TRUE(gMeeting.GetBookedDriver(member).GetRoundResult(2).IsEmpty()) << member;
    }
    EXPECT_EQ(gMeeting.GetBookedDriver(9).GetRoundResult(2).GetLaps(), 6);
}

// A finals file keeps what ran in its legs; of a leg past its final rounds (an older program took fewer
// legs with it run) nothing stays, as a lowering keeps nothing of the legs cut off: its marks, its
// drivers' results and the unknown transponder's go. Read back with that leg again, it is still to run.
TEST_F(MeetingFileTest, AFinalsLoadDropsWhatRanPastItsLegs)
{
    gMeeting.SetQualifyingRounds(1);
    gMeeting.SetFinalRounds(3);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 0, 1, 255, 0));
    gMeeting.StartFinals();
    RunHeat(0, 0);
    RunHeat(0, 2, {5});
    gMeeting.SetCurrentRaceAndRound(0, 1);
    const std::string path = home.File("legs.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    PutRounds(path, 1, 2, 2);

    MeetingFile::Load(gMeeting, path.c_str(), 0);
    ASSERT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetFinalRounds(), 2);
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(0, 0));
    EXPECT_TRUE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(5), 1));
    EXPECT_FALSE(gMeeting.HasDriverRacedInRound(gMeeting.GetBookedDriver(5), 3));
    EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRoundResult(1).GetLaps(), 11);
    EXPECT_EQ(gMeeting.GetBookedDriver(3).GetRoundResult(3).GetLaps(), 0);
    EXPECT_EQ(UnknownRounds(0), (std::vector<uint8_t>{1}));
    EXPECT_FALSE(gMeeting.IsModified());

    gMeeting.SetDescription("Changed");
    MeetingFile::Save(gMeeting);
    PutRounds(path, 1, 3, 2);
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(0, 0));
    EXPECT_FALSE(gMeeting.HasRaceRunInRound(0, 2));
    gMeeting.SetCurrentRaceAndRound(0, 2);
    EXPECT_TRUE(gMeeting.IsRaceToRun(0));
}

// A finals file of one qualifying round and three legs, drivers 3 and 5 holding results typed in for
// legs 1 and 3 (12 and 14 laps) and the tie-breaks 3 and 4 as filed, loaded as each case changed its
// bytes, with the default rules type of the settings: the legs a lowering cut off hold nothing; rounds
// to count above the rounds, which the fields refuse, count every round; the tie-breaks that the rules
// type sets for several legs stand where the file ends before its own.
TEST_F(MeetingFileTest, AFinalsFileLoadsItsRoundsCountsAndTieBreaksAsTheFieldsTakeThem)
{
    gMeeting.SetQualifyingRounds(1);
    gMeeting.SetFinalRounds(3);
    gMeeting.SetFinalTieBreak1(3);
    gMeeting.SetFinalTieBreak2(4);
    for (uint16_t member : {3, 5}) {
        gMeeting.AddDriver(Driver(member, false, 255, 255, 255, 0));
        gMeeting.GetBookedDriver(member).GetRoundResult(1).SetLaps(12);
        gMeeting.GetBookedDriver(member).GetRoundResult(3).SetLaps(14);
    }
    gMeeting.StartFinals();
    const std::string path = home.File("finals.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    const Bytes saved = FileBytes(path);
    const size_t shift = 2 * cEmptyDriverBytes;
    // The block's bytes up to `end`, then the race-table block's last 6 bytes.
    const auto endAt = [&](size_t end) {
        Bytes older(end + 6);
        std::copy_n(saved.begin(), end, older.begin());
        std::copy_n(saved.end() - 6, 6, older.begin() + static_cast<std::ptrdiff_t>(end));
        const uint32_t nestedSizeFields = 12 * 4 + 2 * (4 + 15 * 4);
        PutU32(older, 0, static_cast<uint32_t>(end - 4 - nestedSizeFields));
        return older;
    };
    const size_t countingAt = cCountingAt + shift;
    struct Case {
        const char* name;
        size_t blockEnd;  // the block cut short there, 0 whole
        uint8_t legsFiled, qualifyingToCountFiled, finalsToCountFiled;
        uint8_t defaultRules;
        uint8_t finalRounds, qualifyingToCount, finalsToCount, tieBreak1, tieBreak2;
        uint16_t legThreeLaps;
    };
    const uint8_t legTieBreaks = RulesType_BRCAOffRoad, noLegTieBreaks = RulesType_BRCAOnRoad;
    const size_t afterQualifyingType = cQualifyingTypeAt + shift + 1;
    const std::vector<Case> cases = {
        {"as filed", 0, 3, 1, 3, legTieBreaks, 3, 1, 3, 3, 4, 14},
        {"legs lowered to two by an older program", 0, 2, 1, 2, noLegTieBreaks, 2, 1, 2, 3, 4, 0},
        {"rounds to count above the rounds", 0, 3, 4, 9, noLegTieBreaks, 3, 1, 3, 3, 4, 14},
        {"rounds to count below the rounds", 0, 3, 0, 2, noLegTieBreaks, 3, 0, 2, 3, 4, 14},
        {"a block ending before the tie-breaks", countingAt + 2, 3, 1, 3, legTieBreaks, 3, 1, 3, 2, 6, 14},
        {"a block ending after the qualifying type", afterQualifyingType, 3, 1, 3, legTieBreaks, 3, 1, 3, 3, 6, 14},
        {"a block ending before the tie-breaks, rules without leg tie-breaks", countingAt + 2, 3, 1, 3, noLegTieBreaks,
         3, 1, 3, 1, 0, 14},
    };
    const uint8_t defaultRules = gSettings.GetDefaultRulesType();
    for (const Case& c : cases) {
        gSettings.SetDefaultRulesType(c.defaultRules);
        Bytes bytes = c.blockEnd == 0 ? saved : endAt(c.blockEnd);
        bytes[cQualifyingRoundsAt + 1] = c.legsFiled;
        bytes[countingAt] = c.qualifyingToCountFiled;
        bytes[countingAt + 1] = c.finalsToCountFiled;
        WriteFile(path, bytes);
        MeetingFile::Load(gMeeting, path.c_str(), 0);
        EXPECT_EQ(gMeeting.GetFinalRounds(), c.finalRounds) << c.name;
        EXPECT_EQ(gMeeting.GetQualifyingRoundsToCount(), c.qualifyingToCount) << c.name;
        EXPECT_EQ(gMeeting.GetFinalRoundsToCount(), c.finalsToCount) << c.name;
        EXPECT_EQ(gMeeting.GetStoredFinalTieBreak1(), c.tieBreak1) << c.name;
        EXPECT_EQ(gMeeting.GetStoredFinalTieBreak2(), c.tieBreak2) << c.name;
        for (uint16_t member : {3, 5}) {
            EXPECT_EQ(gMeeting.GetBookedDriver(member).GetRoundResult(1).GetLaps(), 12) << c.name;
            EXPECT_EQ(gMeeting.GetBookedDriver(member).GetRoundResult(3).GetLaps(), c.legThreeLaps) << c.name;
        }
        EXPECT_FALSE(gMeeting.IsModified()) << c.name;
    }
    gSettings.SetDefaultRulesType(defaultRules);
}

// Each driver's record lost its place, as in a damaged file or an older program's, while the race
// table still states three heats: nothing of the table is to run, and the round stays as filed for the
// operator to sort the heats, which then run from round 1 of 3. A table with a car gives way to it,
// its filed race count kept.
TEST_F(MeetingFileTest, ALoadWhoseTableHoldsNoCarLeavesTheRoundAsFiled)
{
    gMeeting.SetQualifyingRounds(3);
    gMeeting.AddDriver(Driver(3, false, 0, 0, 255, 0));
    gMeeting.AddDriver(Driver(5, false, 1, 0, 255, 0));
    gMeeting.AddDriver(Driver(9, false, 2, 0, 255, 0));
    gMeeting.SetCurrentRace(1);
    const std::string path = home.File("unplaced.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    const Bytes saved = FileBytes(path);
    struct Case {
        const char* name;
        std::vector<int> unplaced;
        uint8_t race;
    };
    for (const Case& c : std::vector<Case>{{"heat 1 holds a car", {1, 2}, 0}, {"no driver placed", {0, 1, 2}, 1}}) {
        Bytes bytes = saved;
        for (int driver : c.unplaced)
            bytes[DriverAt(driver) + 7] = bytes[DriverAt(driver) + 8] = 255;
        WriteFile(path, bytes);
        MeetingFile::Load(gMeeting, path.c_str(), 0);
        EXPECT_EQ(gMeeting.GetNoOfRaces(), 3) << c.name;
        EXPECT_EQ(gMeeting.GetCurrentRace(), c.race) << c.name;
        EXPECT_EQ(gMeeting.GetCurrentRound(), 0) << c.name;
        EXPECT_FALSE(gMeeting.IsModified()) << c.name;
    }

    RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    info.SetRaceSize(0, 1);
    info.SetSortType(DriverOrder_Ability);
    info.SetSortMode(MeetingPhase_Qualifying);
    gMeeting.SortRaces();
    EXPECT_EQ(gMeeting.GetCurrentRound(), 0);
    EXPECT_EQ(gMeeting.GetRoundsInPhase(), 3);
    EXPECT_TRUE(gMeeting.IsRaceToRun(gMeeting.GetCurrentRace()));
    EXPECT_NO_THROW(gMeeting.CheckCurrentRaceAndRound());
}
