#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& path);
// Replaces the file by the bytes.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
