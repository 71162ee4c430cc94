#pragma once

#include <cstdint>
#include <string>

#include "model/records/RecordBytes.h"

class Meeting;

// The meeting's files: the meeting file (".kmt": the whole meeting block, then the race-table
// block), the template (".ktp": only what a club reuses from meeting to meeting) and the driver
// lists ("csv", "brca") handed to the import. Extensions are compared ignoring case. Loads and
// saves hold "MeetingFileMutex" from start to end, so the race timer's saves and the meeting
// screen's loads and saves never overlap. Every save goes through a temporary file: a failure
// raises FileSaveException (path, 2 or 0x100) and leaves the old file and the save state.
class MeetingFile {
public:
    // Code 30 while a race runs. By extension: a meeting file, a template or a driver list;
    // anything else loads nothing. The listeners are told afterwards, whatever happened.
    // A meeting file or template that cannot be read, or is not of its kind, raises
    // FileLoadException (fileName, 2 or 0x100) with the meeting as it was; one that fails once it
    // is being read leaves no meeting. A driver list that cannot be read leaves the
    // meeting as it was and raises FileLoadException (fileName, 0x80). Errors of the archive or
    // championship the file names, and a partly failed import (code 54), pass on with the meeting kept.
    static void Load(Meeting& meeting, const char* fileName, int profileNo);
    // Nothing unless a meeting is open and modified; code 29 without a file name.
    static void Save(Meeting& meeting);
    // Nothing unless a meeting is open. A meeting file takes the name and marks the meeting saved;
    // a template changes neither; another extension writes nothing and raises
    // FileSaveException (fileName, 2).
    static void SaveAs(Meeting& meeting, const char* fileName);

    // The meeting block, in full or as a template.
    static uint32_t GetRecordSize(const Meeting& meeting, bool isTemplate);
    static void WriteRecord(const Meeting& meeting, RecordOutput* file, bool isTemplate);
    // Into a meeting just reset; a driver of member 4096 or above, or of a member already read,
    // is dropped. Gives the size value read.
    static uint32_t ReadRecord(Meeting& meeting, RecordInput* file, bool isTemplate);
    // Passes over the meeting block as ReadRecord takes it, for a load's kind check: the tables of
    // class timings and class groups may hold more or fewer than the twelve the writer writes, as
    // files of other layouts do, but never none.
    static void PassRecord(RecordInput* file, bool isTemplate);

    // Where a path stored in a file is opened: the path with its backslashes as slashes when that
    // exists, else its file name beside the file that named it, else in the data directory,
    // else the converted path as it is.
    static std::string FindStoredFile(const char* storedPath, const std::string& namedBy);

private:
    // Whether the meeting block ends with the record of what has run: once a heat has run or a
    // driver holds a result.
    static bool KeepsRacesRun(const Meeting& meeting);
    static void LoadMeetingFile(Meeting& meeting, const char* fileName);
    // Each driver into its stored place; a place another driver took first, or a race or car slot
    // alone, leaves him booked without one, naming neither, so that the race table and every driver agree.
    static void PlaceDrivers(Meeting& meeting);
    // The record of what has run, once the drivers are placed: marks of races without drivers, of
    // members not booked and of meeting rounds the phase has not reached are dropped; a file without
    // a whole record is recalled from its results. In the finals every result of the legs past its
    // final rounds goes too (an older program took fewer legs with a later one run), as a lowering
    // drops them: raised again, those legs' finals are to run.
    static void FitRacesRun(Meeting& meeting);
    // In the qualifying phase, what heats left in the meeting rounds past its qualifying rounds (an
    // older program took fewer rounds with a later one begun), which the first final legs would take
    // as theirs: the results of the drivers the record has raced there, and every unknown
    // transponder's (only a heat's end leaves one). A result typed in for such a round stays.
    static void DropResultsPastQualifying(Meeting& meeting);
    // An empty next race, as an older program saved it after its places were cleared, gives way as
    // after a move, telling nothing: to the next heat to run, or with none left to the next round.
    // A table without a car gives way to nothing.
    static void GiveWayIfNextRaceEmpty(Meeting& meeting);
    static void LoadTemplateFile(Meeting& meeting, const char* fileName);
    // Closes the meeting once the file is seen to be of its kind, then reads it.
    static void ReadFile(Meeting& meeting, const char* fileName, bool isTemplate);
    static void WriteFile(const Meeting& meeting, const char* fileName, bool isTemplate);
    // The archive and championship the meeting names; their stored paths keep their bytes.
    static void LoadNamedFiles(Meeting& meeting, const std::string& fileName, bool withChampionship);
    // Loads the archive unless that file is the one already loaded.
    static void LoadArchiveOnce(const std::string& path);
};
