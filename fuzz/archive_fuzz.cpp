// The archive file, loaded and merged: a load ends loaded or in the archive's FileLoadException,
// with the archive as it was (a file that is no archive's) or nothing loaded (one that failed while
// it was read); a merge into a saved archive adds members or raises and keeps the archive as it was.
#include "model/archive/Archive.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"

namespace {

// A saved archive of three members, the one each merge goes into.
const std::string& SavedArchive()
{
    static const std::string path = [] {
        std::string saved = FuzzFolder() + "club.kar";
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        gArchive.AddMember(ArchiveMember(3, "Ann Lee", 0, 0, 40, {1, 7, 50}, 0, 1, 3000000, 1234), true);
        gArchive.AddMember(ArchiveMember(5, "Bob Ray", 0, 1, 20, {2}, 2, 0, 0, 0), true);
        gArchive.AddMember(ArchiveMember(9, "Cy Dunn", 1, 255, 0, {60, 61}, 255, 255, 4000000, 77), true);
        gArchive.SaveAs(saved.c_str());
        return saved;
    }();
    return path;
}

std::vector<uint8_t> RecordBytes()
{
    RecordOutput out;
    gArchive.WriteRecord(&out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& saved = SavedArchive();
    std::string path = WriteInput("input.kar", data, size);
    int dumps = DumpsWritten();
    const std::vector<uint8_t> held = RecordBytes();
    const bool wasLoaded = gArchive.IsLoaded();
    try {
        gArchive.Load(path.c_str(), false);
        if (!gArchive.IsLoaded())
            Broken("a loaded archive is not loaded");
        RecordBytes();
    } catch (const VantrelException& e) {
        bool kept = gArchive.IsLoaded() == wasLoaded && RecordBytes() == held;
        bool emptied = !gArchive.IsLoaded() && gArchive.GetMemberCount() == 0;
        if (!IsLoadOf(e, FileKind_Archive) || !(kept || emptied))
            Broken("a refused archive left something half loaded");
    }

    gArchive.Load(saved.c_str(), false);
    std::vector<uint8_t> before = RecordBytes();
    try {
        gArchive.Merge(path.c_str());
    } catch (const VantrelException& e) {
        if (!IsLoadOf(e, FileKind_Archive) || gArchive.IsModified() || RecordBytes() != before)
            Broken("a refused merge changed the archive");
    }
    ExpectNoFailedCheck(dumps);
    return 0;
}
