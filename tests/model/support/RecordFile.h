#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/records/RecordBytes.h"

using FilePtr = std::unique_ptr<RecordInput>;

// A file's bytes in memory, from their start, for record readers.
FilePtr FileHolding(const std::vector<uint8_t>& bytes);
// The bytes that writer puts into a file.
std::vector<uint8_t> WrittenBytes(const std::function<void(RecordOutput*)>& writer);
// The next byte of the file, taken, as fgetc gives it: EOF at the end.
int NextByte(RecordInput* file);
