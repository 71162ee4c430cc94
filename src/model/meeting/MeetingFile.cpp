/*
 * Moves a meeting between memory and disk, picking the format by the file's extension. A load
 * reads the blocks, then makes drivers, race table and record of races run agree before it opens
 * the championship and archive the meeting names. The repair steps build on one another, so their
 * order matters. A save writes first and takes the name and the saved mark only afterwards. Load
 * and SaveAs hold the meeting's file mutex and call SetFileName, which locks it again, so the
 * mutex must let its owner lock it twice.
 */
#include "model/meeting/MeetingFile.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/import/DriverListImport.h"
#include "model/meeting/Meeting.h"
#include "model/records/LoadFile.h"
#include "model/records/SafeFileWriter.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/FileFunctions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"

namespace {

enum class FileType { Other, Meeting, Template, DriverList };

FileType TypeOf(const char* fileName)
{
    // The extension is compared without its dot, so "may.KMT" counts as a meeting file.
    const char* extension = FileExtension(fileName);
    // A name without an extension gives null, which strcasecmp must not be handed.
    if (!extension)
        return FileType::Other;
    if (strcasecmp(extension, "kmt") == 0)
        return FileType::Meeting;
    if (strcasecmp(extension, "ktp") == 0)
        return FileType::Template;
    if (strcasecmp(extension, "csv") == 0 || strcasecmp(extension, "brca") == 0)
        return FileType::DriverList;
    return FileType::Other;
}

// True for whatever stat can reach under the path, a folder as well as a file.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

// ---- loading

void MeetingFile::Load(Meeting& meeting, const char* fileName, int profileNo)
{
    // Refused before the lock is taken and before anything of the open meeting changes.
    meeting.CheckNotRunning();
    MutexGuard guard(meeting.pFileMutex);
    try {
        switch (TypeOf(fileName)) {
        case FileType::Meeting:
            LoadMeetingFile(meeting, fileName);
            break;
        case FileType::Template:
            LoadTemplateFile(meeting, fileName);
            break;
        case FileType::DriverList:
            DriverListImport(meeting, gArchive).Import(fileName, profileNo);
            break;
        case FileType::Other:
            break;
        }
    } catch (...) {
        // A read that failed halfway has already reset the meeting, so the listeners must look
        // again before the error passes on.
        meeting.NotifyListeners();
        throw;
    }
    meeting.NotifyListeners();
}

// Drivers are placed first, because fitting the record asks which races have cars; the record is
// fitted next, because moving on from an empty race asks which races have run.
void MeetingFile::LoadMeetingFile(Meeting& meeting, const char* fileName)
{
    ReadFile(meeting, fileName, false);
    PlaceDrivers(meeting);
    FitRacesRun(meeting);
    GiveWayIfNextRaceEmpty(meeting);
    // Each overall result due was made at its final's end or with the change that brought it: none is due again.
    meeting.overallFinalsMade[meeting.finalRounds] = meeting.GetFinalsThroughLastLeg();
    // The saved mark comes after the repairs, since moving to another race marks the meeting
    // modified. Both name and mark are set before the named files load, so an error there leaves
    // the meeting named.
    meeting.SetFileName(fileName);
    meeting.SetSaved();
    LoadNamedFiles(meeting, fileName, true);
}

// The first driver in the list wins a disputed place: of two filed in race 2, slot 3, the second
// ends with neither race nor slot.
void MeetingFile::PlaceDrivers(Meeting& meeting)
{
    for (const auto& driver : meeting.drivers) {
        const uint8_t race = driver->GetRace();
        const uint8_t slot = driver->GetCarNo();
        const bool placed = race < Meeting::cMaxNoOfRaces && slot < Race::cMaxNoOfCars;
        // The range test stands first so that the table is asked only about places it has; member
        // 0 means a free slot.
        if (!placed || meeting.raceTable.GetMember(race, slot) != 0) {
            driver->SetRace(Meeting::cNone);
            driver->SetCarNo(Meeting::cNone);
            continue;
        }
        meeting.raceTable.AddDriver(*driver);
    }
}

// Results are dropped before the record is looked at, because recalling the record reads them. A
// recalled record needs no trimming: it marks only races with drivers, in a round of the present
// phase.
void MeetingFile::FitRacesRun(Meeting& meeting)
{
    if (meeting.phase == MeetingPhase_Qualifying)
        DropResultsPastQualifying(meeting);
    else
        meeting.DropRoundResults(meeting.qualifyingRounds + meeting.finalRounds, Meeting::cMaxNoOfMeetingRounds);
    if (!meeting.racesRun.WasRead()) {
        meeting.RecallRacesRun();
        return;
    }
    // No final runs before the finals are sorted, and no heat of either phase past its rounds.
    meeting.racesRun.ForgetRoundsFrom(meeting.phase == MeetingPhase_Finals
                                          ? meeting.qualifyingRounds + meeting.finalRounds
                                          : meeting.qualifyingRounds);
    // These two loops rely on the drivers being placed: before that, each race would look empty
    // and lose its marks.
    for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race)
        meeting.ForgetIfEmptied(race);
    for (uint16_t member = 0; member < Meeting::cIndexSize; ++member)
        if (!meeting.IsDriverBooked(member))
            meeting.racesRun.ForgetMember(member);
}

// Has to run before the rounds are forgotten in the record, as HasRaced is what tells a result
// left by a heat from one typed in. With 4 qualifying rounds, the rounds looked at start at index
// 4.
void MeetingFile::DropResultsPastQualifying(Meeting& meeting)
{
    for (const auto& driver : meeting.drivers)
        for (uint8_t round = meeting.qualifyingRounds; round < Meeting::cMaxNoOfMeetingRounds; ++round)
            if (meeting.racesRun.HasRaced(driver->GetMemberNumber(), round))
                driver->GetRoundResult(round).Clear();
    std::erase_if(meeting.unknownResults,
                  [&](const auto& result) { return result->GetRound() >= meeting.qualifyingRounds; });
}

// With the phase's rounds used up there is no next race to replace, so the round is tested too.
void MeetingFile::GiveWayIfNextRaceEmpty(Meeting& meeting)
{
    // A table without a car has no heat to give way to: the operator sorts the heats of the round filed.
    if (meeting.raceTable.CountRaces() != 0 && meeting.currentRound < meeting.GetRoundsInPhase() &&
        meeting.IsCurrentRaceEmpty())
        meeting.MoveToNextRaceToRun();
}

// The template's path is not taken as the meeting's file name, and its championship is not loaded.
// The meeting counts as modified, since no meeting file holds it yet.
void MeetingFile::LoadTemplateFile(Meeting& meeting, const char* fileName)
{
    ReadFile(meeting, fileName, true);
    meeting.SetModified();
    LoadNamedFiles(meeting, fileName, false);
}

void MeetingFile::LoadNamedFiles(Meeting& meeting, const std::string& fileName, bool withChampionship)
{
    // Loading tells the meeting where each file was found (or that it was emptied); the meeting
    // keeps naming them as its file does, and stays as saved as it was.
    std::string archivePath = meeting.archiveFileName;
    std::string championshipPath = meeting.championshipFileName;
    bool saved = meeting.GetSaveState() == SaveState_Saved;
    // Run on success and on failure alike. Only a meeting that was saved before gets its saved
    // mark back, so one made from a template stays modified.
    auto keepStoredPaths = [&] {
        SafeStrCopy(meeting.archiveFileName, archivePath.c_str(), sizeof meeting.archiveFileName);
        SafeStrCopy(meeting.championshipFileName, championshipPath.c_str(), sizeof meeting.championshipFileName);
        if (saved)
            meeting.SetSaved();
    };
    try {
        if (withChampionship && !championshipPath.empty()) {
            try {
                gChampionship.Load(FindStoredFile(championshipPath.c_str(), fileName).c_str(), true);
            } catch (const VantrelException&) {
                // A championship that fails must not cost the meeting its archive, so that is
                // loaded before the championship's error passes on.
                if (!archivePath.empty())
                    LoadArchiveOnce(FindStoredFile(archivePath.c_str(), fileName));
                throw;
            }
        }
        if (!archivePath.empty())
            LoadArchiveOnce(FindStoredFile(archivePath.c_str(), fileName));
    } catch (...) {
        keepStoredPaths();
        throw;
    }
    keepStoredPaths();
}

void MeetingFile::LoadArchiveOnce(const std::string& path)
{
    // The championship loads the archive it names; loading that file again would close it first
    // and tell the championship of an empty path, leaving it modified.
    if (!gArchive.IsLoaded() || path != gArchive.GetFileName())
        gArchive.Load(path.c_str(), true);
}

// Stored "C:\Club\a.dat", named by "/meets/may.kmt", is tried as "C:/Club/a.dat", then
// "/meets/a.dat", then "a.dat" in the data directory.
std::string MeetingFile::FindStoredFile(const char* storedPath, const std::string& namedBy)
{
    std::string path = storedPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (Exists(path))
        return path;
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so a bare name is kept
    // whole.
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t folderEnd = namedBy.find_last_of('/');
    std::string beside = (folderEnd == std::string::npos ? "" : namedBy.substr(0, folderEnd + 1)) + name;
    if (Exists(beside))
        return beside;
    // Joined without a separator, so the data directory has to end with one.
    std::string inDataDirectory = std::string(gSettings.GetDataDirectory()) + name;
    return Exists(inDataDirectory) ? inDataDirectory : path;
}

// The check passes over the same blocks, in the same order, as the read below; a change to the
// layout has to reach both, and WriteFile too.
void MeetingFile::ReadFile(Meeting& meeting, const char* fileName, bool isTemplate)
{
    int16_t kind = isTemplate ? FileKind_Template : FileKind_Meeting;
    LoadFile(fileName, kind, [&](RecordInput* file) {
        CheckFileKind(file, kind, [isTemplate](RecordInput* passed) {
            PassRecord(passed, isTemplate);
            if (!isTemplate)
                RaceTable::PassRecord(passed);
        });
        // Closing waits until the check has passed, so a file of the wrong kind leaves the open
        // meeting alone.
        meeting.Close(false);
        try {
            ReadRecord(meeting, file, isTemplate);
            if (!isTemplate)
                meeting.raceTable.ReadRecord(file);
        } catch (const FileLoadException&) {
            // A half-read meeting or template is no meeting.
            meeting.Reset(false);
            throw;
        }
    });
}

// ---- saving

void MeetingFile::Save(Meeting& meeting)
{
    if (!meeting.IsLoaded() || !meeting.IsModified())
        return;
    // A copy taken under the mutex, which is free again until SaveAs locks it for the write.
    std::string fileName = meeting.GetFileName();
    if (fileName.empty())
        throw VantrelException(MessageCode_NoFileName);
    SaveAs(meeting, fileName.c_str());
}

void MeetingFile::SaveAs(Meeting& meeting, const char* fileName)
{
    if (!meeting.IsLoaded())
        return;
    // Refused before anything is written, as the meeting could not take the name afterwards.
    if (fileName && strlen(fileName) >= Meeting::cFileNameSize)
        throw VantrelException(MessageCode_FileNameTooLong);
    MutexGuard guard(meeting.pFileMutex);
    switch (TypeOf(fileName)) {
    case FileType::Meeting:
        // A failed write throws here, before the name or the saved mark changes, so the meeting
        // still counts as modified.
        WriteFile(meeting, fileName, false);
        meeting.SetFileName(fileName);
        meeting.SetSaved();
        break;
    case FileType::Template:
        WriteFile(meeting, fileName, true);
        break;
    default:
        // Nothing written must not pass for a save.
        throw FileSaveException(fileName, FileKind_Meeting);
    }
}

// The race table follows the meeting block because ReadFile takes them in that order; a template
// has no table.
void MeetingFile::WriteFile(const Meeting& meeting, const char* fileName, bool isTemplate)
{
    SaveFile(fileName, isTemplate ? FileKind_Template : FileKind_Meeting, [&](RecordOutput* file) {
        WriteRecord(meeting, file, isTemplate);
        if (!isTemplate)
            meeting.raceTable.WriteRecord(file);
    });
}
