#include "model/records/LoadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/Exceptions.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

void LoadFile(const char* path, int16_t fileKind, const std::function<void(FILE*)>& readContents)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(path, "rb"));
    if (!file)
        throw FileLoadException(path, fileKind);
    try {
        readContents(file.get());
    } catch (const FileLoadException& failure) {
        if (failure.GetFileName()[0] != 0)
            throw;
        throw FileLoadException(path, fileKind);
    }
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& contents, size_t limit)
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
