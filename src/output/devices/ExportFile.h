#pragma once

#include <memory>
#include <string>

#include "model/records/SafeFileWriter.h"

// An exported CSV or HTML file being written: a temporary file beside the target that replaces it
// only when every write succeeded, so a failed export (a full disk) leaves the old page whole.
class ExportFile {
public:
    static constexpr int16_t cFileKind = 0x40;

    // FileSaveException (path, 0x40) when it cannot be created.
    void Open(const std::string& path);
    bool IsOpen() const { return writer != nullptr; }
    // False once any write failed; writing then goes on failing.
    bool Write(const std::string& text);
    // Commits when every write succeeded; false (the target left as it was) otherwise, or when
    // nothing was open.
    bool Close();
    // Removes the temporary file; the target stays as it was.
    void Discard() { writer.reset(); }

private:
    std::unique_ptr<SafeFileWriter> writer;
    bool failed = false;
};
