#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

// The reading side of SaveFile: opens path to read and hands the file to readContents, closing it
// however the reading ends. A path that does not open, and a FileLoadException raised inside without
// a name (a record reader's), raise FileLoadException with the path and kind; any other exception,
// a FileLoadException that names its file included, passes through.
void LoadFile(const char* path, int16_t fileKind, const std::function<void(FILE*)>& readContents);
