/*
 * Writes what is open now as one file of each kind, and tells which kind a meeting file on disk
 * is. The model's WriteRecord calls fill a RecordOutput in memory, which Written puts on disk and
 * KindOfMeetingFile compares with a file's bytes. Both use the same two meeting writers, so what
 * one writes the other recognises while the meeting stays unchanged.
 */
#include "support/KindFiles.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/records/RecordBytes.h"
#include "model/settings/Settings.h"

namespace {

std::string Bytes(const std::function<void(RecordOutput*)>& write)
{
    RecordOutput out;
    write(&out);
    // The size is passed along because a record may contain zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string Written(const std::string& path, const std::function<void(RecordOutput*)>& write)
{
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(path, std::ios::binary) << Bytes(write);
    return path;
}

void MeetingAsFile(RecordOutput* out)
{
    // The flag separates the two kinds: false here, with the race table after it, and true for a
    // template, which gets no race table.
    MeetingFile::WriteRecord(gMeeting, out, false);
    gMeeting.GetRaceTable().WriteRecord(out);
}

void MeetingAsTemplate(RecordOutput* out) { MeetingFile::WriteRecord(gMeeting, out, true); }

// Default settings as their file, the settings file of the home left as it was.
std::string DefaultSettingsFile(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path own = Settings::GetFileName();
    const fs::path kept = own.string() + ".kept";
    const bool had = fs::exists(own);
    // Save writes to the fixed settings path, so an existing file steps aside first and returns
    // afterwards. A rename works within one file system, so the target folder must share the
    // home's.
    if (had)
        fs::rename(own, kept);
    Settings().Save();
    fs::rename(own, path);
    if (had)
        fs::rename(kept, own);
    return path;
}

}  // namespace

std::vector<KindFile> FilesOfEveryKind(const std::string& folder)
{
    auto archive = [](RecordOutput* out) { gArchive.WriteRecord(out); };
    auto championship = [](RecordOutput* out) { gChampionship.WriteRecord(out); };
    auto store = [](RecordOutput* out) { gPersonalBestManager.WriteRecord(out); };
    return {
        {"meeting", Written(folder + "kind.kmt", MeetingAsFile)},
        {"template", Written(folder + "kind.ktp", MeetingAsTemplate)},
        {"archive", Written(folder + "kind.kar", archive)},
        {"championship", Written(folder + "kind.kch", championship)},
        {"personal bests", Written(folder + "kind.kpb", store)},
        {"settings", DefaultSettingsFile(folder + "kind.ini")},
    };
}

std::string CopyAs(const std::string& path, const char* extension)
{
    // Replaces the last part of the path: "/tmp/a/kind.kar" with ".kmt" becomes
    // "/tmp/a/renamed.kmt". A second copy with the same extension overwrites the first.
    const std::filesystem::path copy = std::filesystem::path(path).replace_filename(std::string("renamed") + extension);
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

std::string KindOfMeetingFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "none";
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Serialised afresh on each call, so a meeting edited since the file was written gives
    // "other".
    if (bytes == Bytes(MeetingAsFile))
        return "meeting";
    return bytes == Bytes(MeetingAsTemplate) ? "template" : "other";
}
