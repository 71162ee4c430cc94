// The driver-list import (CSV, the first byte chooses the import profile): it imports, imports with
// failed rows (code 54), or raises the import's FileLoadException and changes nothing.
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int profile = data[0] % 10;
    std::string path = WriteInput("input.csv", data + 1, size - 1);
    gArchive.New();
    gArchive.GetClass(0).Set("Buggy");
    gArchive.AddMember(ArchiveMember(3, "Ann Lee", 0, 0, 40, {1, 7}, 0, 1, 3000000, 1234), true);
    gMeeting.Reset(false);
    int dumps = DumpsWritten();
    try {
        MeetingFile::Load(gMeeting, path.c_str(), profile);
    } catch (const VantrelException& e) {
        bool partly = e.GetType() == MessageCode_LoadCompletedWithErrors;
        if (partly ? !gMeeting.IsLoaded()
                   : !IsLoadOf(e, FileKind_CsvImport) || gMeeting.IsLoaded() || gArchive.GetMemberCount() != 1)
            Broken("a refused driver list changed something");
    }
    ExpectNoFailedCheck(dumps);
    gMeeting.Reset(false);
    gArchive.Reset(false);
    return 0;
}
