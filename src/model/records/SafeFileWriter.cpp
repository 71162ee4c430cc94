#include "model/records/SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors/Exceptions.h"

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The folder of path, for syncing the rename; "." when the path names none.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path that no one else uses; -1 when none can be made.
int CreateTemporary(const std::string& path, std::string& temporaryPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(temporaryCounter++);
        int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Removes the temporary files ("<name>.tmp<pid>_<n>") that saves of path by processes no longer
// running left behind when they were killed before their rename.
void RemoveStaleTemporaries(const std::string& path)
{
    std::string folder = FolderOf(path);
    std::string prefix = path.substr(path.find_last_of('/') + 1) + ".tmp";
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        long pid = strtol(name.c_str() + prefix.size(), &end, 10);
        bool ours = end && *end == '_' && pid > 0 && end[1] != 0 &&
                    strspn(end + 1, "0123456789") == strlen(end + 1);
        if (ours && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(directory), name.c_str(), 0);
    }
    closedir(directory);
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string targetPath, int16_t fileKind)
    : path(std::move(targetPath)), fileKind(fileKind)
{
    struct stat existing;
    bool exists = stat(path.c_str(), &existing) == 0;
    // A read-only target stays read-only: replacing it would defeat the protection.
    if (exists && access(path.c_str(), W_OK) != 0)
        throw FileSaveException(path.c_str(), fileKind);
    RemoveStaleTemporaries(path);
    int fd = CreateTemporary(path, temporaryPath);
    if (fd < 0)
        throw FileSaveException(path.c_str(), fileKind);
    if (exists)
        fchmod(fd, existing.st_mode & 07777);
    file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        Fail();
    }
}

SafeFileWriter::~SafeFileWriter()
{
    Discard();
}

void SafeFileWriter::Commit()
{
    if (!file)
        Fail();
    bool written = fflush(file) == 0 && !ferror(file) && fsync(fileno(file)) == 0;
    bool closed = fclose(file) == 0;
    file = nullptr;
    if (!written || !closed || rename(temporaryPath.c_str(), path.c_str()) != 0)
        Fail();
    temporaryPath.clear();
    int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);  // the new name survives a crash; the file itself is complete either way
        close(folder);
    }
}

void SafeFileWriter::Fail()
{
    Discard();
    throw FileSaveException(path.c_str(), fileKind);
}

void SafeFileWriter::Discard()
{
    if (file) {
        fclose(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

void SafeFileWriter::Write(const uint8_t* contents, size_t size)
{
    if (!file || (size > 0 && fwrite(contents, 1, size, file) != size))
        Fail();
}

void SaveFile(const std::string& path, int16_t fileKind, const std::function<void(RecordOutput*)>& writeContents)
{
    RecordOutput contents;
    try {
        writeContents(&contents);
    } catch (const FileSaveException&) {
        throw FileSaveException(path.c_str(), fileKind);
    }
    SafeFileWriter writer(path, fileKind);
    writer.Write(contents.GetData(), contents.GetSize());
    writer.Commit();
}
