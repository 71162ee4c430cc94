#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// A temporary file holding the bytes, positioned at its start, for record readers.
FilePtr FileHolding(const std::vector<uint8_t>& bytes);
// The bytes that writer puts into a temporary file.
std::vector<uint8_t> WrittenBytes(const std::function<void(FILE*)>& writer);
