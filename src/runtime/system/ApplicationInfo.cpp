/*
 * Holds the program's directory and version in one state behind a mutex. An empty directory means
 * not yet known: GetApplicationDirectory then fills it through ChooseApplicationDirectory, and
 * ResetApplicationDirectory empties it again. The helpers that look up the environment, the home
 * and the executable take no lock. Getters return copies, so that callers hold nothing that a
 * later setter changes.
 */
#include "runtime/system/ApplicationInfo.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace {

struct State {
    std::mutex mutex;
    std::string directory;
    VersionNumber version = {1, 0, 0, 0};
};

State& GetState()
{
    static State state;
    return state;
}

std::string WithFinalSlash(std::string path)
{
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string Bounded(const std::string& path)
{
    // Cutting to 1023 characters leaves room for the slash: a path of 2000 characters ends up with
    // at most 1024.
    return WithFinalSlash(path.substr(0, ApplicationInfo::cMaxDirectoryLength - 1));
}

std::string EnvironmentText(const char* name)
{
    const char* value = getenv(name);
    // An unset variable and an empty one look the same to callers.
    return value ? value : "";
}

std::string UserHome()
{
    std::string home = EnvironmentText("HOME");
    // The password database answers when HOME is unset or empty.
    if (home.empty())
        if (const passwd* user = getpwuid(getuid()))
            home = user->pw_dir;
    return home;
}

std::string ExecutableFolder()
{
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    // Keeps the slash, so "/opt/app/run" gives "/opt/app/"; a path without a slash gives an empty
    // text, which makes the chooser skip this folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DataHomeFolder()
{
    std::string dataHome = EnvironmentText("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored; "/data" leads to "/data/vantrel/".
    if (dataHome.empty() || dataHome.front() != '/')
        dataHome = UserHome() + "/.local/share";
    return WithFinalSlash(dataHome) + "vantrel/";
}

}  // namespace

std::string VersionNumber::GetLongText() const
{
    char text[64];
    snprintf(text, sizeof text, "v%i.%i.%i.%i", major, minor, release, build);
    return text;
}

std::string VersionNumber::GetShortText() const
{
    char text[64];
    int length = snprintf(text, sizeof text, "v%i.%i", major, minor);
    if (release != 0 || build != 0)
        length += snprintf(text + length, sizeof text - length, ".%i", release);
    if (build != 0)
        snprintf(text + length, sizeof text - length, ".%i", build);
    return text;
}

std::string ApplicationInfo::ChooseApplicationDirectory(const std::string& executableFolder)
{
    std::string home = EnvironmentText("VANTREL_HOME");
    if (!home.empty()) {
        MakeDirectories(home);
        return WithFinalSlash(home);
    }
    if (!executableFolder.empty() && IsWritableDirectory(executableFolder))
        return WithFinalSlash(executableFolder);
    std::string dataFolder = DataHomeFolder();
    MakeDirectories(dataFolder);
    return dataFolder;
}

std::string ApplicationInfo::GetApplicationDirectory()
{
    State& state = GetState();
    // Held during the whole choice, so that threads asking at the same time get one result. The
    // mutex is not recursive, so ChooseApplicationDirectory must not call the locking methods of
    // this class.
    std::lock_guard lock(state.mutex);
    if (state.directory.empty())
        state.directory = Bounded(ChooseApplicationDirectory(ExecutableFolder()));
    return state.directory;
}

void ApplicationInfo::SetApplicationDirectory(const std::string& directory)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    // An empty argument is stored as "/" and so does not count as unknown; only
    // ResetApplicationDirectory brings the choice back.
    state.directory = Bounded(directory);
}

void ApplicationInfo::ResetApplicationDirectory()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.directory.clear();
}

VersionNumber ApplicationInfo::GetVersion()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.version;
}

void ApplicationInfo::SetVersion(const VersionNumber& version)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.version = version;
}

std::string ApplicationInfo::GetVersionText()
{
    return GetVersion().GetShortText();
}

void ApplicationInfo::Dump(FILE* file)
{
    if (!file)
        return;
    fprintf(file, "\n---- Application Info ----\n\n");
    fprintf(file, "   Vantrel Version  %s\n", GetVersion().GetLongText().c_str());
    fprintf(file, "\n");
}
