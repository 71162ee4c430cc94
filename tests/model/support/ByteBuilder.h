#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Expected file bytes, built field by field as a layout lists them, little-endian.
struct Bytes {
    std::vector<uint8_t> v;

    Bytes& U8(uint8_t x);
    Bytes& U16(uint16_t x);
    Bytes& U32(uint32_t x);
    // n zero bytes.
    Bytes& Zeros(size_t n);
    // A text field of n bytes, zero-padded.
    Bytes& Text(const char* text, size_t n);
    // A 16-bit count, then count name records of n bytes (texts beyond the list empty).
    Bytes& Names(const std::vector<const char*>& texts, size_t count, size_t n);
};
