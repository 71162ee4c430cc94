#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The two directions of the settings file form: the one list of fields (Settings::Transfer) runs
// with either codec. Texts and flag arrays are copied whole.

// Fills the image from the record, numbers little-endian, byte by byte.
class SettingsImageEncoder {
public:
    explicit SettingsImageEncoder(std::vector<uint8_t>& image) : image(image) {}
    void Byte(size_t at, uint8_t value) { image[at] = value; }
    void Word(size_t at, uint16_t value)
    {
        image[at] = static_cast<uint8_t>(value);
        image[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    template <class Value>
    void Long(size_t at, Value value)
    {
        static_assert(sizeof(Value) == 4);
        for (int i = 0; i < 4; ++i)
            image[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    void Text(size_t at, const char* text, size_t size) { memcpy(&image[at], text, size); }
    void Bytes(size_t at, const uint8_t* bytes, size_t size) { memcpy(&image[at], bytes, size); }

private:
    std::vector<uint8_t>& image;
};

// Fills the record from the image.
class SettingsImageDecoder {
public:
    explicit SettingsImageDecoder(const std::vector<uint8_t>& image) : image(image) {}
    void Byte(size_t at, uint8_t& value) { value = image[at]; }
    void Word(size_t at, uint16_t& value) { value = static_cast<uint16_t>(image[at] | image[at + 1] << 8); }
    template <class Value>
    void Long(size_t at, Value& value)
    {
        static_assert(sizeof(Value) == 4);
        uint32_t raw = 0;
        for (int i = 0; i < 4; ++i)
            raw |= static_cast<uint32_t>(image[at + i]) << (8 * i);
        value = static_cast<Value>(raw);
    }
    void Text(size_t at, char* text, size_t size) { memcpy(text, &image[at], size); }
    void Bytes(size_t at, uint8_t* bytes, size_t size) { memcpy(bytes, &image[at], size); }

private:
    const std::vector<uint8_t>& image;
};
