#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Reads one line (at most size - 1 characters kept, always terminated). A line ends at a CR, an LF
// or a CR LF pair, so all three line ends read alike; the rest of an over-long line is skipped.
// False at the end of the file (nothing read).
bool ReadLine(FILE* file, char* buffer, size_t size);

// Moves the file position count bytes forward. False (position kept) for a negative count, a count
// past the end of the file or a failed seek.
bool SkipFileBytes(int64_t count, FILE* file);

// The size of an open file, its position kept; -1 when it cannot be told.
int64_t FileSize(FILE* file);

// Both '/' and '\\' separate folders: stored paths may come from Windows.

// The text after the last "." of the file's name (not of a folder), or null when there is none (also
// for a null or empty name). The result points into name.
const char* FileExtension(const char* name);

// A copy of the name cut at the last "." of its file's name. Returned by value: it is called from
// worker threads as well.
std::string StripExtension(const char* name);

// Copies the path up to and including its last separator into buffer (bounded by size); leaves the
// buffer as it was when the path has no separator.
void DirectoryOf(const char* path, char* buffer, size_t size);
