/*
 * Reads and writes whole files as byte vectors, and single little-endian fields inside them. The
 * field functions don't check the offset, so the whole field must lie within the vector.
 */
#include "support/FileContents.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    // The cast comes before the shift because a 16-bit value would otherwise shift as a signed
    // int, and a high half of 0x8000 or more would reach the sign bit.
    return U16At(bytes, at) | static_cast<uint32_t>(U16At(bytes, at + 2)) << 16;
}

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    PutU16(bytes, at, static_cast<uint16_t>(value));
    PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}
