#include "model/records/RecordReader.h"

#include <type_traits>

#include "runtime/Exceptions.h"
#include "runtime/FileFunctions.h"

namespace {

template <class Value>
Value FromLittleEndian(const uint8_t* bytes)
{
    std::make_unsigned_t<Value> raw = 0;
    for (size_t i = 0; i < sizeof(Value); ++i)
        raw = static_cast<decltype(raw)>(raw | static_cast<decltype(raw)>(bytes[i]) << (8 * i));
    return static_cast<Value>(raw);
}

}  // namespace

RecordReader::RecordReader(FILE* file, int16_t fileKind) : file(file), fileKind(fileKind)
{
    if (!file)
        throw FileLoadException("", fileKind);
    uint8_t bytes[sizeof size];
    ReadExactly(bytes, sizeof bytes);
    size = FromLittleEndian<uint32_t>(bytes);
}

template <class Value>
bool RecordReader::Little(Value& value)
{
    uint8_t bytes[sizeof(Value)];
    if (!Bytes(bytes, sizeof bytes))
        return false;
    value = FromLittleEndian<Value>(bytes);
    return true;
}

bool RecordReader::U8(uint8_t& value) { return Little(value); }
bool RecordReader::U16(uint16_t& value) { return Little(value); }
bool RecordReader::I16(int16_t& value) { return Little(value); }
bool RecordReader::U32(uint32_t& value) { return Little(value); }
bool RecordReader::I32(int32_t& value) { return Little(value); }

bool RecordReader::Bytes(void* data, size_t count)
{
    if (!Take(count))
        return false;
    ReadExactly(data, count);
    return true;
}

bool RecordReader::Text(char* text, size_t textSize)
{
    if (!Bytes(text, textSize))
        return false;
    if (textSize > 0)
        text[textSize - 1] = '\0';
    return true;
}

bool RecordReader::Take(size_t width)
{
    if (!Fits(width)) {
        cut = true;
        return false;
    }
    consumed += width;
    return true;
}

bool RecordReader::CountedBytes(void* data, size_t capacity, uint32_t count)
{
    if (!Take(count))
        return false;
    size_t kept = count < capacity ? count : capacity;
    ReadExactly(data, kept);
    if (count > kept && !SkipFileBytes(count - kept, file))
        throw FileLoadException("", fileKind);
    return true;
}

uint32_t RecordReader::Finish()
{
    if (consumed < size && !SkipFileBytes(size - consumed, file))
        throw FileLoadException("", fileKind);
    consumed = size;
    return size;
}

void RecordReader::ReadExactly(void* data, size_t count)
{
    if (count > 0 && fread(data, 1, count, file) != count)
        throw FileLoadException("", fileKind);
}
