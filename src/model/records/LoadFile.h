#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "model/records/RecordBytes.h"

// The reading side of SaveFile: reads path whole into memory and hands its bytes to readContents.
// A path that cannot be read whole, and a FileLoadException raised inside without a name (a record
// reader's), raise FileLoadException with the path and kind; any other exception, a FileLoadException
// that names its file included, passes through.
void LoadFile(const char* path, int16_t fileKind, const std::function<void(RecordInput*)>& readContents);

// A load's check, before it takes anything, that the file is of its kind: passOver walks the
// file's records as the kind lays them out (RecordReader's Pass operations), raising
// FileLoadException (empty name, the kind) where a value the kind fixes is not there, and the
// records must fill the file to its last byte. The file is then read again from its start.
void CheckFileKind(RecordInput* file, int16_t fileKind, const std::function<void(RecordInput*)>& passOver);

// The first min(limit, size) bytes of a regular file, read whole in one buffer. False, with contents
// empty, for a file that does not open, is no regular file, fails to read or ends before its size.
bool ReadWholeFile(const char* path, InputBytes& contents,
                   size_t limit = std::numeric_limits<size_t>::max());
