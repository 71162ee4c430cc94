#include "model/records/RecordWriter.h"

#include <type_traits>

#include "runtime/Exceptions.h"

RecordWriter::RecordWriter(RecordOutput* file, int16_t fileKind) : file(file), fileKind(fileKind)
{
    if (!file)
        throw FileSaveException("", fileKind);
}

template <class Value>
void RecordWriter::Little(Value value)
{
    auto raw = static_cast<std::make_unsigned_t<Value>>(value);
    uint8_t bytes[sizeof(Value)];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
    Bytes(bytes, sizeof bytes);
}

void RecordWriter::U8(uint8_t value) { Little(value); }
void RecordWriter::U16(uint16_t value) { Little(value); }
void RecordWriter::I16(int16_t value) { Little(value); }
void RecordWriter::U32(uint32_t value) { Little(value); }
void RecordWriter::I32(int32_t value) { Little(value); }

void RecordWriter::Bytes(const void* data, size_t count)
{
    file->Append(data, count);
}
