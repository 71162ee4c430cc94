#include "model/records/LoadFile.h"

#include <memory>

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
