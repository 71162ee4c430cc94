// The meeting file and the template (the first byte chooses): a load ends with a meeting, or with
// the meeting's or template's FileLoadException and no meeting; the archive or championship the file
// names may raise their own load errors with the meeting kept.
#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    bool isTemplate = data[0] & 1;
    std::string path = WriteInput(isTemplate ? "input.ktp" : "input.kmt", data + 1, size - 1);
    int16_t kind = isTemplate ? FileKind_Template : FileKind_Meeting;
    int dumps = DumpsWritten();
    try {
        MeetingFile::Load(gMeeting, path.c_str(), 0);
        if (!gMeeting.IsLoaded())
            Broken("a loaded meeting is not loaded");
    } catch (const VantrelException& e) {
        bool named = IsLoadOf(e, FileKind_Archive) || IsLoadOf(e, FileKind_Championship);
        if (named ? !gMeeting.IsLoaded() : !IsLoadOf(e, kind) || gMeeting.IsLoaded() || gMeeting.GetNoOfDrivers() != 0)
            Broken("a refused meeting left the wrong state");
    }
    if (gMeeting.IsLoaded()) {
        // What loaded is usable: its tie-breaks, races and drivers need no failed check.
        gMeeting.GetFinalTieBreak1();
        gMeeting.GetFinalTieBreak2();
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race)
            gMeeting.GetRace(race).GetCarCount();
        RecordOutput out;
        MeetingFile::WriteRecord(gMeeting, &out, isTemplate);
    }
    ExpectNoFailedCheck(dumps);
    gMeeting.Reset(false);
    gChampionship.Reset(false);
    gArchive.Reset(false);
    return 0;
}
