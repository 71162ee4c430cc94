// Writes each fuzz target's first inputs into <folder>/<target>/: files the program's own saves
// write, and the decoder streams the hardware tests speak.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "support/Amb20Simulator.h"
#include "support/AmbRc3Simulator.h"
#include "support/AmbRcSimulator.h"
#include "support/FuzzFiles.h"

namespace {

// Set by main before any seeding, with its trailing slash, because Seed appends the target's name
// directly.
std::string seedFolder;

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the target's folder when it is missing and replaces a seed of the same name. The temporary
// stream closes the file at the end of the statement.
void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(seedFolder + target);
    std::ofstream(seedFolder + target + "/" + name, std::ios::binary) << bytes;
}

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Builds each model through its own setters, saves it in the temporary folder and copies the saved
// bytes into the seed folder. The archive comes first because the meeting and the championship use
// its member numbers.
void SeedFiles()
{
    // Must come before the first save: making the folder also points VANTREL_HOME and HOME at it.
    const std::string& folder = FuzzFolder();
    Settings().Save();
    Seed("settings_fuzz", "defaults", Contents(Settings::GetFileName()));

    gArchive.New();
    gArchive.GetClass(0).Set("Buggy");
    gArchive.GetClass(1).Set("Truck");
    gArchive.GetCarMake(0).Set("Kestrel");
    gArchive.AddMember(ArchiveMember(3, "Ann Lee", 0, 0, 40, {1, 7, 50}, 0, 1, 3000000, 1234), true);
    gArchive.AddMember(ArchiveMember(5, "Bob Ray", 0, 1, 20, {2}, 2, 0, 0, 0), true);
    gArchive.AddMember(ArchiveMember(9, "Cy Dunn", 1, 255, 0, {60, 61}, 255, 255, 4000000, 77), true);
    gArchive.SaveAs((folder + "club.kar").c_str());
    Seed("archive_fuzz", "club", Contents(folder + "club.kar"));

    gMeeting.New(true);
    gMeeting.SetDescription("Summer Trophy");
    gMeeting.SetQualifyingRounds(4);
    gMeeting.SetFinalRounds(2);
    gMeeting.GetClassTiming(1).SetHeatLength(RaceDuration::FromText("6m"));
    gMeeting.GetRaceSortInfo().SetRaceSize(1, 10);
    // Each entry is member, race and car; 3, 5 and 9 are the members added to the archive above.
    for (auto [member, race, car] : {std::tuple<uint16_t, uint8_t, uint8_t>{3, 0, 1}, {5, 0, 3}, {9, 1, 0}}) {
        gMeeting.AddDriver(Driver(member, member == 5, race, car, 255, 0));
        RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(2);
        // Gives every driver four different laps: member 3 gets 2003, 2040, 2077 and 2114.
        for (uint32_t lap = 0; lap < 4; ++lap)
            result.AddLapTime(2000 + 37 * lap + member);
        result.SetLaps(4);
    }
    // 3654321 is none of the numbers the three archive members carry, so the file also holds a
    // result without a driver.
    gMeeting.FindOrAddUnknownResult(3654321, 0, 1).AddLapTime(2750);
    MeetingFile::SaveAs(gMeeting, (folder + "cup.kmt").c_str());
    MeetingFile::SaveAs(gMeeting, (folder + "cup.ktp").c_str());
    // meeting_fuzz takes the lowest bit of the first byte as its choice, 0 for a meeting and 1 for
    // a template, and loads only the rest.
    Seed("meeting_fuzz", "meeting", std::string(1, '\0') + Contents(folder + "cup.kmt"));
    Seed("meeting_fuzz", "template", std::string(1, '\1') + Contents(folder + "cup.ktp"));

    gChampionship.New();
    gChampionship.SetDescription("Winter Series");
    gChampionship.SetNoOfRounds(6);
    gChampionship.SetClassTablePoints(0, 20);
    gChampionship.GetClassTable(0).AddMember(3);
    gChampionship.SetMemberPoints(3, 18, 0, &gChampionship.GetClassTable(0));
    gChampionship.SaveAs((folder + "series.kch").c_str());
    Seed("championship_fuzz", "series", Contents(folder + "series.kch"));

    CPersonalBestManager store;
    int16_t meeting = store.FindOrAddMeeting("05/03/2026", "Spring Cup");
    store.AddResult(0, meeting, store.FindOrAddClass("Buggy"), "Ann Lee", BasicResult(12, 30000, 2400));
    store.AddResult(2, meeting, store.FindOrAddClass("Truck"), "Cy Dunn", BasicResult(11, 30100, 2500));
    store.Save((folder + "PersonalBests.kpb").c_str());
    Seed("personal_best_fuzz", "store", Contents(folder + "PersonalBests.kpb"));

    // The leading zero byte selects import profile 0. The rows mix line ends, a blank line, empty
    // fields, a number with a leading zero and a name that differs from the archive's only in
    // case.
    Seed("driver_list_fuzz", "list",
         std::string(1, '\0') +
             "\"Name\",\"Club Number\",\"Class Number\",\"Grade\",\"Crystals\",\"Junior\",\"Entry Desc\"\n"
             "\"Cy Dunn\",\"12\",\"2\",\"\",\"665,BROWN,nonsense\",\"12\",\"entry\"\r\n"
             "\"ann LEE\",\"\",\"2\",\"55\",\"\",\"0\",\"\"\n\n"
             "\"Dee Fox\",\"012\",\"3\",\"30\",\"\",\"0\",\"reserve\"\n");
}

// These seeds have no leading choice byte: ambrc3_fuzz passes its whole input on to be cut into
// messages. Several messages are joined in each seed, so the step from one to the next is covered
// too.
void SeedDecoderStreams()
{
    Seed("ambrc_fuzz", "passings",
         AmbRcSimulator::PassingRecord(20, 8533156, "596.126", 163, 2) +
             AmbRcSimulator::PassingRecord(20, 5123456, "0.29", 75, 1) + "\x01#\t20\t7\t\r\n");
    Seed("ambrc3_fuzz", "frames",
         Text(AmbRc3Simulator::PassingFrame(0x8E8D8F, 5'001'500'000, 150)) + Text(AmbRc3Simulator::StatusFrame()) +
             Text(AmbRc3Simulator::ClockAnswerFrame(5'000'000'000)));
    Seed("amb20_fuzz", "lines", Amb20Simulator::PassingLine(7, 123456, 3) + Amb20Simulator::PassingLine(12, 99, 1));
}

}  // namespace

// The temporary folder goes when the process exits; only the copies under the given folder remain.
int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    seedFolder = std::string(argv[1]) + "/";
    SeedFiles();
    SeedDecoderStreams();
    return 0;
}
