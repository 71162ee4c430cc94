#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& path);
// Replaces the file by the bytes.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A little-endian field of the bytes at the offset, read or overwritten.
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at);
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at);
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
