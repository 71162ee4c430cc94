#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/records/RecordBytes.h"

// The one way the program saves a file: the contents go to a temporary file beside the target,
// which is flushed, synced and closed with every result checked and only then renamed over the
// target. On any failure the temporary file is removed, the target stays as it was, and
// FileSaveException (the target's path, its file kind) is raised.
class SafeFileWriter {
public:
    // Creates the temporary file. A target that exists but may not be written raises at once.
    SafeFileWriter(std::string path, int16_t fileKind);
    // Not committed: the temporary file is removed.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    FILE* GetFile() const { return file; }
    const std::string& GetPath() const { return path; }
    // The whole contents in one write.
    void Write(const uint8_t* contents, size_t size);

    // Flush, sync, close and rename over the target.
    void Commit();

private:
    void Fail();
    void Discard();

    std::string path;
    std::string temporaryPath;
    int16_t fileKind;
    FILE* file = nullptr;
};

// Saves path through a SafeFileWriter: writeContents builds the file's bytes in memory, which are
// then written in one call. A FileSaveException raised inside (a record writer's, with an empty
// name) is raised again with the path and kind; any other exception passes through. Either way the
// target stays as it was.
void SaveFile(const std::string& path, int16_t fileKind, const std::function<void(RecordOutput*)>& writeContents);
