/*
 * Gives the fuzz targets a private folder, input files and a way to report findings. The first
 * call of FuzzFolder makes the folder and redirects the application's home to it; WriteInput goes
 * through StartInput, so that happens before any input is written. Findings end in Broken, which
 * aborts, and so the exit handler that removes the folder does not run.
 */
#include "support/FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/errors/Exceptions.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

namespace {

void RemoveFuzzFolder()
{
    // Errors are swallowed, since an exception leaving an exit handler would terminate the
    // process.
    std::error_code ignored;
    std::filesystem::remove_all(FuzzFolder(), ignored);
}

}  // namespace

const std::string& FuzzFolder()
{
    // Never destroyed: the exit handler that removes the folder runs after the static destructors.
    static const std::string& folder = *new std::string([] {
        const char* temporary = getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vantrel-fuzz-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
        if (!mkdtemp(pattern.data()))
            Broken("no temporary folder");
        // A crash or a timeout ends the run without exit handlers, so a finding keeps its folder.
        std::atexit(RemoveFuzzFolder);
        std::string path = pattern + "/";
        setenv("VANTREL_HOME", path.c_str(), 1);
        setenv("HOME", path.c_str(), 1);
        ApplicationInfo::ResetApplicationDirectory();
        return path;
    }());
    return folder;
}

void StartInput()
{
    FuzzFolder();
    RestartDebugTrace();
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    StartInput();
    std::string path = FuzzFolder() + name;
    // The temporary stream is flushed and closed at the end of this statement, before the caller
    // opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return path;
}

bool IsLoadOf(const VantrelException& e, int16_t kind)
{
    auto* load = dynamic_cast<const FileLoadException*>(&e);
    return load && load->GetFileKind() == kind;
}

void Broken(const char* what)
{
    fprintf(stderr, "broken promise: %s\n", what);
    abort();
}

void ExpectNoFailedCheck(int dumpsBefore)
{
    // Compares with a count the caller took earlier, so dumps from before that moment do not
    // matter.
    if (DumpsWritten() != dumpsBefore)
        Broken("a check failed");
}
