#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/meeting/BasicResult.h"
#include "model/records/RecordBytes.h"

class Archive;
class Meeting;

// A class name under which personal bests are kept.
class CPersonalBestClass {
public:
    static constexpr int cNameSize = 21;
    static constexpr uint32_t cRecordSize = 2 + cNameSize;

    CPersonalBestClass() = default;
    CPersonalBestClass(int16_t id, const char* name);

    int16_t GetId() const { return id; }
    const char* GetName() const { return name; }

    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file);

private:
    int16_t id = 0;
    char name[cNameSize] = {};
};

// A meeting whose results were added, known by its date and description.
class CPersonalBestMeeting {
public:
    static constexpr int cDateSize = 11;
    static constexpr int cDescriptionSize = 65;
    static constexpr uint32_t cRecordSize = 2 + cDateSize + cDescriptionSize;

    CPersonalBestMeeting() = default;
    CPersonalBestMeeting(int16_t id, const char* date, const char* description);

    int16_t GetId() const { return id; }
    const char* GetDate() const { return date; }
    const char* GetDescription() const { return description; }

    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file);

private:
    int16_t id = 0;
    char date[cDateSize] = {};
    char description[cDescriptionSize] = {};
};

// One driver's best result of one meeting on one track in one class.
class CPersonalBestResult : public BasicResult {
public:
    static constexpr int cDriverNameSize = 21;
    static constexpr uint32_t cRecordSize = 4 + 2 + 4 + 4 + 1 + 2 + 2 + cDriverNameSize;

    CPersonalBestResult() = default;
    CPersonalBestResult(uint32_t resultId, uint8_t track, int16_t meetingId, int16_t classId, const char* driverName,
                        const BasicResult& result);

    uint32_t GetResultId() const { return resultId; }
    uint8_t GetTrack() const { return track; }
    int16_t GetMeetingId() const { return meetingId; }
    int16_t GetClassId() const { return classId; }
    void SetClassId(int16_t id) { classId = id; }
    const char* GetDriverName() const { return driverName; }
    // Keeps at most 19 characters, as the archive's names are copied in.
    void SetDriverName(const char* name);

    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file);

private:
    uint32_t resultId = 0;
    uint8_t track = 255;
    int16_t meetingId = 0;
    int16_t classId = 0;
    char driverName[cDriverNameSize] = {};
};

using PersonalBestList = std::vector<const CPersonalBestResult*>;

// The best list of one track and class, best first, for printing.
struct CPersonalBestResultList {
    uint8_t track = 0;
    std::string className;
    PersonalBestList results;
};

// Each driver's results per track and class over every meeting added, kept in "PersonalBests.kpb"
// in the data directory. One instance, gPersonalBestManager, used on the user-interface thread; it
// has no save state: whoever changes it saves it. Pointers handed out stay valid until the next change.
class CPersonalBestManager {
public:
    static constexpr int cMaxNoOfTracks = 30;

    // Start-up: Load, and when the file is there but cannot be read, an empty store, the file moved
    // aside under a dated name (so no later save replaces it) and a status message. A missing file
    // simply leaves the store empty.
    void Open(const char* path);
    // Replaces the store by the file's; FileLoadException (path, 0x200) leaves it as it was.
    void Load(const char* path);
    // Through a temporary file; FileSaveException (path, 0x200) leaves the old file.
    void Save(const char* path) const;
    void Clear();

    // Code 19 without an archive, 33 without a meeting. Each driver's best over the qualifying
    // rounds (and the finals when countFinals is set) goes in under the member's name and class,
    // replacing the meeting's earlier results. A driver whose member is no longer in the archive is
    // passed over, and the meeting's results stored under names no driver added has are kept; gives
    // the archive numbers passed over, in booking order.
    std::vector<uint16_t> AddMeetingResults(const Archive& archive, const Meeting& meeting, bool countFinals);
    // "Personal bests of archive no. 4, 7 passed over: no longer in the archive".
    static std::string PassedOverText(const std::vector<uint16_t>& members);
    // Date and description, and class names, compared ignoring case; a new entry takes the next id.
    int16_t FindOrAddMeeting(const char* date, const char* description);
    int16_t FindOrAddClass(const char* name);
    void AddResult(uint8_t track, int16_t meetingId, int16_t classId, const char* driverName,
                   const BasicResult& result);
    const CPersonalBestMeeting* FindMeeting(int16_t meetingId) const;

    // Each driver's best of the track and class (a later equal result wins), best first; of equal
    // bests the name later in byte order comes first.
    void BestResults(uint8_t track, int16_t classId, PersonalBestList& output) const;
    // That driver's results (name exactly equal) of the track and class, best first.
    void DriverResults(const char* driverName, uint8_t track, int16_t classId, PersonalBestList& output) const;
    // The distinct names in byte order.
    void DriverNames(std::vector<std::string>& output) const;
    // For each track and, within it, each class in stored order, its best list when not empty.
    void BuildResultLists(std::vector<CPersonalBestResultList>& output) const;

    // The first result with that id.
    void DeleteResult(uint32_t resultId);
    void DeleteDriver(const char* driverName, uint8_t track, int16_t classId);
    void DeleteMeetingResults(int16_t meetingId);
    void DeleteMeeting(int16_t meetingId);
    void DeleteClass(int16_t classId);
    // The results of class from move to class to; then class from goes. Nothing when they are one.
    void MergeClasses(int16_t from, int16_t to);
    // Every result of the old name (letter case included) takes the new one.
    void RenameDriver(const char* oldName, const char* newName);

    const std::vector<CPersonalBestClass>& GetClasses() const { return classes; }
    const std::vector<CPersonalBestMeeting>& GetMeetings() const { return meetings; }
    const std::vector<CPersonalBestResult>& GetResults() const { return results; }

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file);
    // Passes over the store record as ReadRecord takes it, for a load's kind check: every layout
    // has held the classes; what follows them is taken as far as the record has it.
    static void PassRecord(RecordInput* file);

private:
    template <class Matches>
    void EraseResults(Matches&& matches);

    std::vector<CPersonalBestClass> classes;
    std::vector<CPersonalBestMeeting> meetings;
    std::vector<CPersonalBestResult> results;
};

extern CPersonalBestManager gPersonalBestManager;
