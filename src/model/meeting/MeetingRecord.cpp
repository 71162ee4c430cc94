// The meeting block of the meeting and template files (MeetingFile's record operations).

#include <algorithm>
#include <memory>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/seeding/DriverSorter.h"
#include "runtime/errors/Exceptions.h"

namespace {

// Template: archive path, both round counts, the class-timing count, counting rounds, reserved
// byte, both tie-breaks, qualifying type, a reserved byte, track, gap and rules type.
constexpr uint32_t cTemplateFieldBytes = Meeting::cFileNameSize + 2 + 2 + 4 + 2 + 4;
// Date, description, championship path, current race, round and phase, the driver count.
constexpr uint32_t cFullFieldBytes = Meeting::cDateSize + Meeting::cDescriptionSize + Meeting::cFileNameSize + 3 + 2;
constexpr uint16_t cTableCount = 12;

}  // namespace

uint32_t MeetingFile::GetRecordSize(const Meeting& meeting, bool isTemplate)
{
    uint32_t size = cTemplateFieldBytes;
    for (const ClassTiming& timing : meeting.classTimings)
        size += timing.GetRecordSize();
    if (isTemplate)
        return size;
    size += cFullFieldBytes + 2 + 2;
    for (const auto& driver : meeting.drivers)
        size += driver->GetRecordSize();
    size += static_cast<uint32_t>(meeting.unknownResults.size()) * UnknownResult::GetBlockSize();
    for (const ClassGroup& group : meeting.classGroups)
        size += group.GetRecordSize();
    size += meeting.raceSortInfo.GetRecordSize();
    return KeepsRacesRun(meeting) ? size + meeting.racesRun.GetRecordSize() : size;
}

// A meeting before its first heat's end is written as files always were; from then on the record
// of what has run stands after the block's last field, inside its size, where older readers skip it.
bool MeetingFile::KeepsRacesRun(const Meeting& meeting)
{
    return !meeting.racesRun.IsEmpty() ||
           std::any_of(meeting.drivers.begin(), meeting.drivers.end(), [](const std::unique_ptr<Driver>& driver) {
               return driver->HasResultInRange(0, Meeting::cMaxNoOfMeetingRounds - 1);
           });
}

void MeetingFile::WriteRecord(const Meeting& meeting, RecordOutput* file, bool isTemplate)
{
    RecordWriter writer(file, FileKind_Meeting);
    bool full = !isTemplate;
    uint32_t size = GetRecordSize(meeting, isTemplate);
    file->Reserve(4 + size);
    writer.U32(size);
    if (full) {
        writer.Bytes(meeting.date, sizeof meeting.date);
        writer.Bytes(meeting.description, sizeof meeting.description);
    }
    writer.Bytes(meeting.archiveFileName, sizeof meeting.archiveFileName);
    if (full)
        writer.Bytes(meeting.championshipFileName, sizeof meeting.championshipFileName);
    writer.U8(meeting.qualifyingRounds);
    writer.U8(meeting.finalRounds);
    if (full) {
        writer.U8(meeting.currentRace);
        writer.U8(meeting.currentRound);
        writer.U8(meeting.phase);
    }
    writer.U16(cTableCount);
    for (uint8_t i = 0; i < cTableCount; ++i)
        meeting.classTimings[i].WriteRecord(file, gArchive.GetClassName(i));
    if (full) {
        writer.U16(static_cast<uint16_t>(meeting.drivers.size()));
        for (const auto& driver : meeting.drivers)
            driver->WriteRecord(file);
    }
    writer.U8(meeting.qualifyingRoundsToCount);
    writer.U8(meeting.finalRoundsToCount);
    writer.U8(meeting.reservedByte);
    writer.U8(meeting.finalTieBreak1);
    if (full) {
        writer.U16(static_cast<uint16_t>(meeting.unknownResults.size()));
        for (const auto& result : meeting.unknownResults)
            result->Save(file);
    }
    writer.U8(meeting.qualifyingType);
    writer.U8(0);
    if (full) {
        writer.U16(cTableCount);
        for (const ClassGroup& group : meeting.classGroups)
            group.WriteRecord(file);
        meeting.raceSortInfo.WriteRecord(file);
    }
    writer.U8(meeting.finalTieBreak2);
    writer.U8(meeting.trackNumber);
    writer.U8(meeting.interRoundGap);
    writer.U8(meeting.rulesType);
    if (full && KeepsRacesRun(meeting))
        meeting.racesRun.Write(writer);
}

namespace {

// Rounds go through the load's setter, which also sets the counting rounds; too many are dropped.
template <class Setter>
void ReadRounds(RecordReader& reader, Setter&& set)
{
    uint8_t rounds = 0;
    if (!reader.U8(rounds))
        return;
    try {
        set(rounds);
    } catch (const TooManyRoundsException&) {
    }
}

// More rounds to count than rounds, which the fields refuse, count every round.
void ReadRoundsToCount(RecordReader& reader, uint8_t& count, uint8_t rounds)
{
    if (reader.U8(count))
        count = std::min(count, rounds);
}

// A finals tie-break beyond the table is refused as the setters refuse it: the field keeps its default.
void ReadTieBreak(RecordReader& reader, uint8_t& tieBreak)
{
    uint8_t stored = 0;
    if (reader.U8(stored) && stored < DriverTieBreak_Count)
        tieBreak = stored;
}

}  // namespace

uint32_t MeetingFile::ReadRecord(Meeting& meeting, RecordInput* file, bool isTemplate)
{
    RecordReader reader(file, FileKind_Meeting);
    bool full = !isTemplate;
    if (full) {
        reader.Text(meeting.date, sizeof meeting.date);
        reader.Text(meeting.description, sizeof meeting.description);
    }
    reader.Text(meeting.archiveFileName, sizeof meeting.archiveFileName);
    if (full)
        reader.Text(meeting.championshipFileName, sizeof meeting.championshipFileName);
    ReadRounds(reader, [&](uint8_t n) { meeting.LoadRounds(n, meeting.finalRounds); });
    ReadRounds(reader, [&](uint8_t n) { meeting.LoadRounds(meeting.qualifyingRounds, n); });
    if (full) {
        reader.U8(meeting.currentRace);
        reader.U8(meeting.currentRound);
        uint8_t phase = 0;
        if (reader.U8(phase))
            meeting.phase = phase > MeetingPhase_Qualifying ? MeetingPhase_Finals : MeetingPhase_Qualifying;
    }
    reader.NestedTable(meeting.classTimings);
    uint16_t count = 0;
    if (full && reader.U16(count)) {
        meeting.drivers.reserve(std::min<size_t>(count, Meeting::cIndexSize));
        for (uint16_t i = 0; i < count; ++i) {
            auto driver = meeting.spareDrivers.Take();
            if (!reader.Nested([&](RecordInput* f) { return driver->ReadRecord(f); }))
                break;
            // Built quiet: resumed whether the driver is taken or not, so later changes are reported.
            Driver::ResumeNotifications();
            uint16_t member = driver->GetMemberNumber();
            // One entry per member keeps the index true; member 0 and numbers past the index are
            // never booked.
            if (member == 0 || member >= Meeting::cIndexSize || meeting.IsDriverBooked(member))
                continue;
            driver->Hold();
            meeting.drivers.push_back(std::move(driver));
            meeting.IndexDriver(member, meeting.drivers.size() - 1);
        }
    }
    ReadRoundsToCount(reader, meeting.qualifyingRoundsToCount, meeting.qualifyingRounds);
    ReadRoundsToCount(reader, meeting.finalRoundsToCount, meeting.finalRounds);
    reader.U8(meeting.reservedByte);
    ReadTieBreak(reader, meeting.finalTieBreak1);
    count = 0;
    if (full && reader.U16(count)) {
        for (uint16_t i = 0; i < count; ++i) {
            auto result = std::make_unique<UnknownResult>();
            if (!reader.Nested([&](RecordInput* f) {
                    result->Load(f);
                    return UnknownResult::GetBlockSize();
                }))
                break;
            result->Hold();
            meeting.unknownResults.push_back(std::move(result));
        }
    }
    reader.U8(meeting.qualifyingType);
    uint8_t reserved = 0;
    reader.U8(reserved);
    if (full) {
        reader.NestedTable(meeting.classGroups);
        reader.Nested([&](RecordInput* f) { return meeting.raceSortInfo.ReadRecord(f); });
    }
    ReadTieBreak(reader, meeting.finalTieBreak2);
    reader.U8(meeting.trackNumber);
    reader.U8(meeting.interRoundGap);
    reader.U8(meeting.rulesType);
    if (full)
        meeting.racesRun.Read(reader);
    return reader.Finish();
}

void MeetingFile::PassRecord(RecordInput* file, bool isTemplate)
{
    RecordReader reader(file, FileKind_Meeting);
    bool full = !isTemplate;
    // Date, description, archive path, championship path, both round counts, current race, round
    // and phase; a template has the archive path and the round counts.
    // Every layout has held them and the class timings.
    reader.Pass(full ? Meeting::cDateSize + Meeting::cDescriptionSize + 2 * Meeting::cFileNameSize + 5
                     : Meeting::cFileNameSize + 2);
    reader.Require(reader.PassTable());
    if (full)
        reader.PassList(Driver::PassRecord);
    // Counting rounds, reserved byte, final tie-break 1.
    reader.Pass(4);
    if (full) {
        // An unknown result's own block, counted by its size, then its result's block.
        reader.PassList([](RecordInput* result) {
            RecordReader(result, FileKind_Meeting).Finish();
            RecordReader(result, FileKind_Meeting).Finish();
            return UnknownResult::GetBlockSize();
        });
    }
    // Qualifying type and a reserved byte.
    reader.Pass(2);
    if (full) {
        reader.PassTable();
        reader.PassNested(1);  // the race-sort record
    }
    // Final tie-break 2, track, inter-round gap, rules type.
    reader.Pass(4);
    reader.FinishPass();
}
