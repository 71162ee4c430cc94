/*
 * Stores drivers' best results by track, class and meeting, and builds ranked lists from them.
 * Results refer to classes and meetings by id, so deleting one of those takes its results along.
 * Filing a meeting first removes what was filed for it before, which makes filing it again a
 * replacement. New ids come from the last entry of a list, so the lists have to stay in ascending
 * id order: entries are added at the end and erasing keeps the order of the rest. The ranked lists
 * hold pointers into the stored results and must not be used after those change.
 */
#include "model/personalbests/PersonalBestManager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <strings.h>
#include <sys/stat.h>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/records/LoadFile.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/records/SafeFileWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/helpers/FileFunctions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/system/Clock.h"

CPersonalBestManager gPersonalBestManager;

namespace {

// Names come from the archive by a bounded copy of 20 bytes: at most 19 characters.
constexpr size_t cDriverNameCopySize = 20;

// A name as a result stores it.
std::string StoredName(const char* name)
{
    // Cut to the same length as in SetDriverName, so that a long archive name still equals the
    // name in a stored result.
    char stored[cDriverNameCopySize];
    SafeStrCopy(stored, name, sizeof stored);
    return stored;
}

template <class Entry>
int16_t NextId(const std::vector<Entry>& list)
{
    // Ids 1, 2, 5 give 6. Once 5 is deleted the next id is 3, so an id can be given out again;
    // that is why deleting a class or meeting must also remove its results.
    return list.empty() ? 1 : static_cast<int16_t>(list.back().GetId() + 1);
}

// Before the first entry that result ranks better than or equal to: best first, and of equals the
// one inserted later first.
void InsertRanked(PersonalBestList& output, const CPersonalBestResult* result)
{
    // The list must already be ranked, as the search stops at the first entry that is not better
    // than the new one. When there is none, the result goes to the end.
    auto place = std::find_if(output.begin(), output.end(), [&](const CPersonalBestResult* listed) {
        return result->Compare(listed, BasicResult::cModeLapsAndTime) != BasicResult::cWorse;
    });
    output.insert(place, result);
}

bool FileExists(const char* path)
{
    // A failure of stat for another reason, such as a directory that may not be searched, also
    // counts as not existing.
    struct stat info;
    return stat(path, &info) == 0;
}

// "<name>-YYYYMMDD-HHMMSS<n>.kpb" beside the file, a name not yet taken.
std::string DatedName(const char* path)
{
    LocalTime now = GetLocalTime();
    char stamp[40];
    snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
             now.second);
    const char* extension = FileExtension(path);
    std::string stem = StripExtension(path) + stamp;
    std::string suffix = extension ? std::string(".") + extension : "";
    std::string name = stem + suffix;
    // The plain stamped name is tried first, then the same name with -2, -3 and so on before the
    // extension, until one is free.
    for (int n = 2; FileExists(name.c_str()); ++n)
        name = stem + "-" + std::to_string(n) + suffix;
    return name;
}

}  // namespace

// ---- the entries

CPersonalBestClass::CPersonalBestClass(int16_t id, const char* className) : id(id)
{
    SafeStrCopy(name, className, sizeof name);
}

// The name is written as its whole array, which keeps the record at one fixed size. ReadRecord has
// to take the fields in this same order.
void CPersonalBestClass::WriteRecord(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_PersonalBests);
    writer.U32(cRecordSize);
    writer.I16(id);
    writer.Bytes(name, sizeof name);
}

// The single reads are not checked here; Finish closes the record and gives the size that
// ReadList's nested read needs.
uint32_t CPersonalBestClass::ReadRecord(RecordInput* file)
{
    RecordReader reader(file, FileKind_PersonalBests);
    reader.I16(id);
    reader.Text(name, sizeof name);
    return reader.Finish();
}

CPersonalBestMeeting::CPersonalBestMeeting(int16_t id, const char* meetingDate, const char* meetingDescription)
    : id(id)
{
    SafeStrCopy(date, meetingDate, sizeof date);
    SafeStrCopy(description, meetingDescription, sizeof description);
}

void CPersonalBestMeeting::WriteRecord(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_PersonalBests);
    writer.U32(cRecordSize);
    writer.I16(id);
    writer.Bytes(date, sizeof date);
    writer.Bytes(description, sizeof description);
}

uint32_t CPersonalBestMeeting::ReadRecord(RecordInput* file)
{
    RecordReader reader(file, FileKind_PersonalBests);
    reader.I16(id);
    reader.Text(date, sizeof date);
    reader.Text(description, sizeof description);
    return reader.Finish();
}

// Only laps, time and best lap are taken over from the result, so a RaceResult passed in leaves
// its further data behind.
CPersonalBestResult::CPersonalBestResult(uint32_t resultId, uint8_t track, int16_t meetingId, int16_t classId,
                                         const char* name, const BasicResult& result)
    : BasicResult(result.GetLaps(), result.GetTime(), result.GetBestLap()),
      resultId(resultId),
      track(track),
      meetingId(meetingId),
      classId(classId)
{
    SetDriverName(name);
}

void CPersonalBestResult::SetDriverName(const char* name)
{
    // The bound is the copy size of 20 and not the size of the field, so at most 19 characters are
    // kept and StoredName gives the same text.
    SafeStrCopy(driverName, name, cDriverNameCopySize);
}

// The fields of the BasicResult part come first, then the ids and the name, as ReadRecord expects
// them. The time goes out as a signed value and is read back as an unsigned one.
void CPersonalBestResult::WriteRecord(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_PersonalBests);
    writer.U32(cRecordSize);
    writer.I32(static_cast<int32_t>(time));
    writer.U16(laps);
    writer.U32(bestLap);
    writer.U32(resultId);
    writer.U8(track);
    writer.I16(meetingId);
    writer.I16(classId);
    writer.Bytes(driverName, sizeof driverName);
}

uint32_t CPersonalBestResult::ReadRecord(RecordInput* file)
{
    RecordReader reader(file, FileKind_PersonalBests);
    reader.U32(time);
    reader.U16(laps);
    reader.U32(bestLap);
    reader.U32(resultId);
    reader.U8(track);
    reader.I16(meetingId);
    reader.I16(classId);
    reader.Text(driverName, sizeof driverName);
    return reader.Finish();
}

// ---- the file

void CPersonalBestManager::Open(const char* path)
{
    try {
        // A load failure does not reach the caller: the manager is left empty, so the program can
        // go on without personal bests. Exceptions of other types still pass through.
        Load(path);
    } catch (const FileLoadException&) {
        Clear();
        // A file that does not exist is the normal first start and gives no message.
        if (!FileExists(path))
            return;
        // The unreadable file is moved aside, because a later Save to the same path would
        // otherwise replace it. If the renaming fails, the message names the original path
        // instead.
        std::string aside = DatedName(path);
        std::string message = rename(path, aside.c_str()) == 0
                                  ? "Personal bests could not be read; the file was kept as '" + aside + "'."
                                  : std::string("Personal bests could not be read from '") + path + "'.";
        StatusMessageSink::Show(message.c_str());
    }
}

void CPersonalBestManager::Load(const char* path)
{
    // Reading goes into a separate manager that is moved over this one at the end, so a load that
    // throws leaves the present entries untouched.
    CPersonalBestManager read;
    LoadFile(path, FileKind_PersonalBests, [&read](RecordInput* file) {
        // The kind check gets PassRecord, which walks through the block without building entries;
        // ReadRecord fills the lists only after that check has returned.
        CheckFileKind(file, FileKind_PersonalBests, PassRecord);
        read.ReadRecord(file);
    });
    *this = std::move(read);
}

void CPersonalBestManager::Save(const char* path) const
{
    SaveFile(path, FileKind_PersonalBests, [this](RecordOutput* file) { WriteRecord(file); });
}

void CPersonalBestManager::Clear()
{
    classes.clear();
    meetings.clear();
    results.clear();
}

uint32_t CPersonalBestManager::GetRecordSize() const
{
    // The two 2-byte counts and the 4-byte result count make 8 for an empty manager; the size
    // value itself is not included.
    return static_cast<uint32_t>(2 + CPersonalBestClass::cRecordSize * classes.size() + 2 +
                                 CPersonalBestMeeting::cRecordSize * meetings.size() + 4 +
                                 CPersonalBestResult::cRecordSize * results.size());
}

// Classes, meetings and results follow one another, each list after its own count. ReadRecord and
// PassRecord depend on this order and on the result count being 32 bits wide.
void CPersonalBestManager::WriteRecord(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_PersonalBests);
    writer.U32(GetRecordSize());
    writer.U16(static_cast<uint16_t>(classes.size()));
    for (const CPersonalBestClass& entry : classes)
        entry.WriteRecord(file);
    writer.U16(static_cast<uint16_t>(meetings.size()));
    for (const CPersonalBestMeeting& entry : meetings)
        entry.WriteRecord(file);
    writer.U32(static_cast<uint32_t>(results.size()));
    for (const CPersonalBestResult& entry : results)
        entry.WriteRecord(file);
}

namespace {

// Appends count elements to the list, each as it is read, while the record has bytes left.
template <class Entry>
void ReadList(RecordReader& reader, uint32_t count, std::vector<Entry>& list)
{
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry;
        // An entry is added only when its nested record was read. When one is not, the list keeps
        // the entries before it and reading ends without an error, whatever the count promised.
        if (!reader.Nested([&](RecordInput* file) { return entry.ReadRecord(file); }))
            return;
        list.push_back(entry);
    }
}

}  // namespace

// Entries are appended to the lists, so the manager has to be empty beforehand; Load meets this by
// reading into a new one. A record that ends before a count leaves that list as it is.
uint32_t CPersonalBestManager::ReadRecord(RecordInput* file)
{
    RecordReader reader(file, FileKind_PersonalBests);
    uint16_t classCount = 0;
    if (reader.U16(classCount))
        ReadList(reader, classCount, classes);
    uint16_t meetingCount = 0;
    if (reader.U16(meetingCount))
        ReadList(reader, meetingCount, meetings);
    uint32_t resultCount = 0;
    if (reader.U32(resultCount))
        ReadList(reader, resultCount, results);
    return reader.Finish();
}

void CPersonalBestManager::PassRecord(RecordInput* file)
{
    RecordReader reader(file, FileKind_PersonalBests);
    uint16_t classCount = 0, meetingCount = 0;
    uint32_t resultCount = 0;
    // The class count is mandatory here, while the two later counts may be absent, as in
    // ReadRecord.
    reader.Require(reader.U16(classCount));
    reader.PassNested(classCount);
    if (reader.U16(meetingCount))
        reader.PassNested(meetingCount);
    if (reader.U32(resultCount))
        reader.PassNested(resultCount);
    reader.FinishPass();
}

// ---- adding

std::vector<uint16_t> CPersonalBestManager::AddMeetingResults(const Archive& archive, const Meeting& meeting,
                                                              bool countFinals)
{
    // Both checks stand before the first change, so a refused call leaves the stored results
    // alone.
    if (!archive.IsLoaded())
        throw VantrelException(MessageCode_NoArchive);
    if (!meeting.IsLoaded())
        throw VantrelException(MessageCode_NoMeeting);
    // The index of the last round counted, from 0: 3 qualifying and 2 final rounds give 4, or 2
    // when finals are not counted. Without rounds it is -1; no drivers are fetched then, so the
    // cast to a byte further down is not reached.
    int lastRound = meeting.GetQualifyingRounds() + (countFinals ? meeting.GetFinalRounds() : 0) - 1;
    std::vector<Driver*> drivers;
    if (lastRound >= 0)
        meeting.GetRaceDrivers(drivers, Meeting::cNone);
    std::vector<const Driver*> filed;
    std::set<std::string> filedNames;
    std::vector<uint16_t> passedOver;
    for (const Driver* driver : drivers) {
        // A member deleted from the archive since the booking has no name or class left to file under.
        if (!archive.MemberExists(driver->GetMemberNumber())) {
            passedOver.push_back(driver->GetMemberNumber());
            continue;
        }
        filed.push_back(driver);
        filedNames.insert(StoredName(archive.GetMember(driver->GetMemberNumber()).GetName()));
    }
    // A meeting filed before is found again by date and description and keeps its id, which is how
    // its earlier results are recognised below.
    int16_t meetingId = FindOrAddMeeting(meeting.GetDate(), meeting.GetDescription());
    // The archive no longer tells a passed-over driver's name: with one passed over, a result of the
    // meeting stored under a name that no driver filed now has may be his, and stays.
    EraseResults([&](const CPersonalBestResult& result) {
        // With nobody passed over, all earlier results of the meeting go, including those of
        // drivers who are no longer in it.
        return result.GetMeetingId() == meetingId &&
               (passedOver.empty() || filedNames.count(result.GetDriverName()) != 0);
    });
    for (const Driver* driver : filed) {
        const ArchiveMember& member = archive.GetMember(driver->GetMemberNumber());
        int16_t classId = FindOrAddClass(archive.GetClassName(member.GetClass()));
        const RaceResult& best =
            driver->GetBestResult(BasicResult::cModeLapsAndTime, 0, static_cast<uint8_t>(lastRound));
        // A driver without a result in the counted rounds gets no entry, and since his earlier one
        // was erased he disappears from this meeting's bests.
        if (!best.IsEmpty())
            AddResult(meeting.GetTrackNumber(), meetingId, classId, member.GetName(), best);
    }
    return passedOver;
}

std::string CPersonalBestManager::PassedOverText(const std::vector<uint16_t>& members)
{
    return Archive::PassedOverText("Personal bests", members);
}

int16_t CPersonalBestManager::FindOrAddMeeting(const char* date, const char* description)
{
    // Date and description must both match, ignoring case. The spelling stored first stays.
    for (const CPersonalBestMeeting& entry : meetings)
        if (strcasecmp(entry.GetDate(), date) == 0 && strcasecmp(entry.GetDescription(), description) == 0)
            return entry.GetId();
    meetings.emplace_back(NextId(meetings), date, description);
    return meetings.back().GetId();
}

int16_t CPersonalBestManager::FindOrAddClass(const char* name)
{
    for (const CPersonalBestClass& entry : classes)
        if (strcasecmp(entry.GetName(), name) == 0)
            return entry.GetId();
    classes.emplace_back(NextId(classes), name);
    return classes.back().GetId();
}

void CPersonalBestManager::AddResult(uint8_t track, int16_t meetingId, int16_t classId, const char* driverName,
                                     const BasicResult& result)
{
    // Result ids follow the last entry: after 7 comes 8. Results therefore stand in the order of
    // filing, which the lists use to settle equal results.
    uint32_t resultId = results.empty() ? 1 : results.back().GetResultId() + 1;
    results.emplace_back(resultId, track, meetingId, classId, driverName, result);
}

// The pointer goes straight into the list, so adding or deleting a meeting can make it invalid. An
// unknown id gives null.
const CPersonalBestMeeting* CPersonalBestManager::FindMeeting(int16_t meetingId) const
{
    for (const CPersonalBestMeeting& entry : meetings)
        if (entry.GetId() == meetingId)
            return &entry;
    return nullptr;
}

// ---- lists

void CPersonalBestManager::BestResults(uint8_t track, int16_t classId, PersonalBestList& output) const
{
    std::map<std::string, const CPersonalBestResult*> bests;
    for (const CPersonalBestResult& result : results) {
        if (result.GetTrack() != track || result.GetClassId() != classId)
            continue;
        // A name seen for the first time gets a null pointer from the map, which the next test
        // takes as no best yet. An equal result replaces the earlier one, so the latest filed
        // counts.
        const CPersonalBestResult*& best = bests[result.GetDriverName()];
        if (!best || result.Compare(best, BasicResult::cModeLapsAndTime) != BasicResult::cWorse)
            best = &result;
    }
    // The map hands the names over in ascending order, and InsertRanked puts the later of equals
    // first: with equal results B stands before A.
    for (const auto& [name, best] : bests)
        InsertRanked(output, best);
}

void CPersonalBestManager::DriverResults(const char* driverName, uint8_t track, int16_t classId,
                                         PersonalBestList& output) const
{
    // Each matching result is listed and not just the best one. The name is compared with regard
    // to case, unlike class and meeting names.
    for (const CPersonalBestResult& result : results)
        if (result.GetTrack() == track && result.GetClassId() == classId &&
            strcmp(result.GetDriverName(), driverName) == 0)
            InsertRanked(output, &result);
}

void CPersonalBestManager::DriverNames(std::vector<std::string>& output) const
{
    // The set removes repeated names and sorts them by character code, so capitals come before
    // small letters.
    std::set<std::string> names;
    for (const CPersonalBestResult& result : results)
        names.insert(result.GetDriverName());
    output.insert(output.end(), names.begin(), names.end());
}

void CPersonalBestManager::BuildResultLists(std::vector<CPersonalBestResultList>& output) const
{
    // Lists come out by track, and within a track in the order in which the classes were added. A
    // class without results on a track gives no list there.
    for (int track = 0; track < cMaxNoOfTracks; ++track) {
        for (const CPersonalBestClass& entry : classes) {
            CPersonalBestResultList list{static_cast<uint8_t>(track), entry.GetName(), {}};
            BestResults(list.track, entry.GetId(), list.results);
            if (!list.results.empty())
                output.push_back(std::move(list));
        }
    }
}

// ---- deleting, merging, renaming

template <class Matches>
void CPersonalBestManager::EraseResults(Matches&& matches)
{
    // remove_if keeps the remaining results in their order, so the last one still has the highest
    // id when AddResult takes the next from it.
    results.erase(std::remove_if(results.begin(), results.end(), matches), results.end());
}

void CPersonalBestManager::DeleteResult(uint32_t resultId)
{
    auto found = std::find_if(results.begin(), results.end(),
                              [&](const CPersonalBestResult& result) { return result.GetResultId() == resultId; });
    // An id that is not found changes nothing.
    if (found != results.end())
        results.erase(found);
}

void CPersonalBestManager::DeleteDriver(const char* driverName, uint8_t track, int16_t classId)
{
    EraseResults([&](const CPersonalBestResult& result) {
        return result.GetTrack() == track && result.GetClassId() == classId &&
               strcmp(result.GetDriverName(), driverName) == 0;
    });
}

// The meeting entry itself stays, with its id, so that filing the meeting again finds it.
void CPersonalBestManager::DeleteMeetingResults(int16_t meetingId)
{
    EraseResults([&](const CPersonalBestResult& result) { return result.GetMeetingId() == meetingId; });
}

void CPersonalBestManager::DeleteMeeting(int16_t meetingId)
{
    // The results go too, as a meeting added later may get this id and would otherwise take them
    // over.
    DeleteMeetingResults(meetingId);
    meetings.erase(std::remove_if(meetings.begin(), meetings.end(),
                                  [&](const CPersonalBestMeeting& entry) { return entry.GetId() == meetingId; }),
                   meetings.end());
}

void CPersonalBestManager::DeleteClass(int16_t classId)
{
    // Done for the same reason as in DeleteMeeting: a new class could receive the freed id.
    EraseResults([&](const CPersonalBestResult& result) { return result.GetClassId() == classId; });
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const CPersonalBestClass& entry) { return entry.GetId() == classId; }),
                  classes.end());
}

void CPersonalBestManager::MergeClasses(int16_t from, int16_t to)
{
    if (from == to)
        return;  // deleting the class afterwards would take its own results with it
    // The results move before the class is deleted, so DeleteClass finds none left under the old
    // id and removes just the entry. The target id is not checked; it has to belong to a listed
    // class, or BuildResultLists would not show the moved results.
    for (CPersonalBestResult& result : results)
        if (result.GetClassId() == from)
            result.SetClassId(to);
    DeleteClass(from);
}

void CPersonalBestManager::RenameDriver(const char* oldName, const char* newName)
{
    // The name changes on all tracks and in all classes. Taking a name that another driver already
    // has joins the two, since drivers are told apart by name alone.
    for (CPersonalBestResult& result : results)
        if (strcmp(result.GetDriverName(), oldName) == 0)
            result.SetDriverName(newName);
}
