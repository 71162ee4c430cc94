#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "model/records/RecordBytes.h"

// Writes the fields of one record at their widths, little-endian, in the order the caller gives
// them (the size value first), onto the file's bytes in memory. Nested records are written by their
// own WriteRecord on GetFile().
class RecordWriter {
public:
    // A null file raises FileSaveException (empty name, the file kind) at once.
    RecordWriter(RecordOutput* file, int16_t fileKind);

    // Inline: a big archive's save is tens of thousands of these.
    void U8(uint8_t value) { Little(value); }
    void U16(uint16_t value) { Little(value); }
    void I16(int16_t value) { Little(value); }
    void U32(uint32_t value) { Little(value); }
    void I32(int32_t value) { Little(value); }
    // A list of 32-bit fields (a result's lap times), in one block on a little-endian machine.
    void U32s(const std::vector<uint32_t>& values) {
        if constexpr (std::endian::native == std::endian::little) {
            Bytes(values.data(), values.size() * 4);
        } else {
            for (uint32_t value : values)
                U32(value);
        }
    }
    // A fixed text or byte array, written whole.
    void Bytes(const void* data, size_t count) { file->Append(data, count); }

    RecordOutput* GetFile() const { return file; }
    int16_t GetFileKind() const { return fileKind; }

private:
    template <class Value>
    void Little(Value value) {
        auto raw = static_cast<std::make_unsigned_t<Value>>(value);
        if constexpr (std::endian::native == std::endian::little) {
            Bytes(&raw, sizeof raw);
        } else {
            uint8_t bytes[sizeof(Value)];
            for (size_t i = 0; i < sizeof bytes; ++i)
                bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
            Bytes(bytes, sizeof bytes);
        }
    }

    RecordOutput* file;
    int16_t fileKind;
};
