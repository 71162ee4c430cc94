/*
 * The writer pointer is the open state and failed stays set until the next Open, so callers may
 * ignore single write results and rely on Close.
 */
#include "output/devices/ExportFile.h"

#include <cstdio>

#include "runtime/errors/Exceptions.h"

void ExportFile::Open(const std::string& path) {
    Close();
    writer = std::make_unique<SafeFileWriter>(path, cFileKind);
    failed = false;
}

bool ExportFile::Write(const std::string& text) {
    if (!writer || failed)
        return false;
    failed = std::fwrite(text.data(), 1, text.size(), writer->GetFile()) != text.size();
    return !failed;
}

bool ExportFile::Close() {
    if (!writer)
        return false;
    // Moved out first, so the file counts as closed on every path.
    std::unique_ptr<SafeFileWriter> closing = std::move(writer);
    if (failed)
        return false;
    try {
        closing->Commit();
        return true;
    } catch (const FileSaveException&) {
        return false;
    }
}
