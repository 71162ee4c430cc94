#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes the fields of one record at their widths, little-endian, byte by byte, in the order the
// caller gives them (the size value first). The first write that does not store its item whole
// raises FileSaveException with an empty name and the record's file kind; the file is left as far
// as it got. Nested records are written by their own WriteRecord on GetFile().
class RecordWriter {
public:
    // A null file raises FileSaveException at once.
    RecordWriter(FILE* file, int16_t fileKind);

    void U8(uint8_t value);
    void U16(uint16_t value);
    void I16(int16_t value);
    void U32(uint32_t value);
    void I32(int32_t value);
    // A fixed text or byte array, written whole.
    void Bytes(const void* data, size_t count);

    FILE* GetFile() const { return file; }
    int16_t GetFileKind() const { return fileKind; }

private:
    template <class Value>
    void Little(Value value);

    FILE* file;
    int16_t fileKind;
};
