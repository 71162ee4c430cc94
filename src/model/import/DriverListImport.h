#pragma once

#include <cstdint>

class Archive;
class CSVInput;
class CSVRecord;
class Meeting;

// Books the drivers of a driver-list file (a club's CSV export or the national body's ".brca"
// list) into the meeting: each row finds or creates its archive member, updates the member's
// details and books the member.
class DriverListImport {
public:
    DriverListImport(Meeting& meeting, Archive& archive) : meeting(meeting), archive(archive) {}

    // The whole file is read before anything changes: FileLoadException (fileName, 0x80) leaves
    // the meeting and the archive as they were. Then, when no meeting is open, a new one keeping
    // the archive and championship, and every row. Rows that failed are skipped and reported
    // together by LoadCompletedWithErrorsException (code 54).
    void Import(const char* fileName, int profileNo);
    // 1 when the row was taken, 0 when a VantrelException stopped it (what it did so far stays).
    int ImportRow(CSVInput& input, const CSVRecord& record);

private:
    struct Row;

    void ReadValues(CSVInput& input, const CSVRecord& record, Row& row);
    uint16_t FindOrAddMember(const Row& row);
    void UpdateMember(uint16_t number, const Row& row);

    Meeting& meeting;
    Archive& archive;
};
