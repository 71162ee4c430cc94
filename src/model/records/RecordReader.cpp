#include "model/records/RecordReader.h"

#include "runtime/Exceptions.h"

bool RecordReader::Text(char* text, size_t textSize)
{
    if (!Bytes(text, textSize))
        return false;
    if (textSize > 0)
        text[textSize - 1] = '\0';
    return true;
}

bool RecordReader::CountedBytes(void* data, size_t capacity, uint32_t count)
{
    if (!Take(count))
        return false;
    size_t kept = count < capacity ? count : capacity;
    ReadExactly(data, kept);
    if (count > kept && !file->Skip(count - kept))
        Fail();
    return true;
}

void RecordReader::Fail() const
{
    throw FileLoadException("", fileKind);
}
