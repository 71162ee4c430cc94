/*
 * Answers questions about paths and creates folders and files through direct POSIX calls. Nothing
 * is cached between calls, so an answer holds only for the moment it was given. ShownPath builds
 * on HomeDirectory and compares text alone, without following links.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

bool IsWritableDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string HomeDirectory()
{
    if (const char* home = getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string ShownPath(const std::string& path)
{
    const std::filesystem::path home = std::filesystem::path(HomeDirectory()).lexically_normal();
    if (!home.is_absolute() || !home.has_relative_path())
        return path;
    // With home /home/u, the path /home/u/a/b gives a/b and is shown as ~/a/b, while /home/v gives
    // ../v and comes back unchanged.
    const std::filesystem::path inside = std::filesystem::path(path).lexically_relative(home);
    if (inside.empty() || *inside.begin() == "..")
        return path;
    return inside == "." ? "~" : "~/" + inside.string();
}

bool IsWindowsPath(const std::string& path)
{
    // Clearing bit 0x20 folds lower case to upper: c (0x63) becomes C (0x43). An empty path yields
    // the terminating null, which fails the range test.
    const char first = static_cast<char>(path[0] & ~0x20);
    const bool driveLetter = first >= 'A' && first <= 'Z' && path.size() >= 2 && path[1] == ':';
    return driveLetter || path.find('\\') != std::string::npos;
}

bool MakeDirectories(const std::string& path)
{
    // Results are ignored because parents usually exist already; a real failure shows up in the
    // last mkdir.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    // EEXIST is also what a plain file at the path gives, so the type is checked.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string CreateNumberedFile(const std::string& folder, const std::string& stem, const std::string& suffix)
{
    const std::string base = folder.empty() || folder.back() == '/' ? folder + stem : folder + '/' + stem;
    for (int number = 1; number < 10000; ++number) {
        std::string path = base + (number == 1 ? "" : " (" + std::to_string(number) + ')') + suffix;
        // O_EXCL makes the test and the creation one step, so two processes cannot both get the
        // same name.
        int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file >= 0) {
            close(file);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}
