/*
 * Appends fields to one growing byte vector, low byte first; each call returns the same object, so
 * a layout can be written as a chain.
 */
#include "support/ByteBuilder.h"

#include <cstring>

Bytes& Bytes::U8(uint8_t x)
{
    v.push_back(x);
    return *this;
}

Bytes& Bytes::U16(uint16_t x)
{
    return U8(x & 0xFF).U8(x >> 8);
}

Bytes& Bytes::U32(uint32_t x)
{
    return U16(x & 0xFFFF).U16(x >> 16);
}

Bytes& Bytes::Zeros(size_t n)
{
    v.insert(v.end(), n, 0);
    return *this;
}

Bytes& Bytes::Text(const char* text, size_t n)
{
    size_t length = strlen(text);
    // A text longer than n is cut without a closing zero: "Ann" in 2 bytes is just "An".
    for (size_t i = 0; i < n; ++i)
        U8(i < length ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
}

Bytes& Bytes::Names(const std::vector<const char*>& texts, size_t count, size_t n)
{
    U16(static_cast<uint16_t>(count));
    // Each record starts with its 32-bit length n, also when its text is empty.
    for (size_t i = 0; i < count; ++i)
        U32(static_cast<uint32_t>(n)).Text(i < texts.size() ? texts[i] : "", n);
    return *this;
}
