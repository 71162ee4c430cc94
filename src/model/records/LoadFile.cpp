#include "model/records/LoadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "runtime/errors/Exceptions.h"

namespace {

// The buffer of the last file this thread read, kept for the next one. A file-sized block taken from
// the heap and given back on every load makes the allocator merge the small blocks that closing the
// old meeting or archive has just freed, and return memory to the system, and the load's own many
// small allocations then pay for both. A load inside a load finds no spare and takes its own.
thread_local InputBytes spareBuffer;

}  // namespace

void LoadFile(const char* path, int16_t fileKind, const std::function<void(RecordInput*)>& readContents)
{
    InputBytes contents = std::exchange(spareBuffer, {});
    if (!ReadWholeFile(path, contents))
        throw FileLoadException(path, fileKind);
    RecordInput file(std::move(contents));
    try {
        readContents(&file);
    } catch (const FileLoadException& failure) {
        if (failure.GetFileName()[0] != 0)
            throw;
        throw FileLoadException(path, fileKind);
    }
    InputBytes used = file.TakeBuffer();
    if (used.capacity() > spareBuffer.capacity())
        spareBuffer = std::move(used);
}

void CheckFileKind(RecordInput* file, int16_t fileKind, const std::function<void(RecordInput*)>& passOver)
{
    passOver(file);
    if (file->GetRemaining() != 0)
        throw FileLoadException("", fileKind);
    file->Rewind();
}

bool ReadWholeFile(const char* path, InputBytes& contents, size_t limit)
{
    contents.clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a pipe in its place must not hang
    if (fd < 0)
        return false;
    struct stat status;
    bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (read) {
        contents.resize(std::min(limit, static_cast<size_t>(status.st_size)));
        size_t done = 0;
        while (read && done < contents.size()) {
            ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            read = got > 0;
            done += read ? static_cast<size_t>(got) : 0;
        }
    }
    close(fd);
    if (!read)
        contents.clear();
    return read;
}
