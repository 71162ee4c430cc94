/*
 * Lets record readers and writers run on bytes in memory instead of a file on disk.
 */
#include "support/RecordFile.h"

#include <cstdio>

FilePtr FileHolding(const std::vector<uint8_t>& bytes)
{
    return std::make_unique<RecordInput>(InputBytes(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> WrittenBytes(const std::function<void(RecordOutput*)>& writer)
{
    RecordOutput file;
    writer(&file);
    // The bytes are copied out because file ends with this function.
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

int NextByte(RecordInput* file)
{
    uint8_t byte = 0;
    // A byte of 0xFF comes back as 255, distinct from the negative EOF.
    return file->Read(&byte, 1) ? byte : EOF;
}
