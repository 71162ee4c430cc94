#pragma once

#include <cstddef>
#include <cstdint>

#include "model/records/RecordBytes.h"

// Writes the fields of one record at their widths, little-endian, in the order the caller gives
// them (the size value first), onto the file's bytes in memory. Nested records are written by their
// own WriteRecord on GetFile().
class RecordWriter {
public:
    // A null file raises FileSaveException (empty name, the file kind) at once.
    RecordWriter(RecordOutput* file, int16_t fileKind);

    void U8(uint8_t value);
    void U16(uint16_t value);
    void I16(int16_t value);
    void U32(uint32_t value);
    void I32(int32_t value);
    // A fixed text or byte array, written whole.
    void Bytes(const void* data, size_t count);

    RecordOutput* GetFile() const { return file; }
    int16_t GetFileKind() const { return fileKind; }

private:
    template <class Value>
    void Little(Value value);

    RecordOutput* file;
    int16_t fileKind;
};
