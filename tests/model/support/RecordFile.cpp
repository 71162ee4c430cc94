#include "support/RecordFile.h"

FilePtr FileHolding(const std::vector<uint8_t>& bytes)
{
    FilePtr file(std::tmpfile(), std::fclose);
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

std::vector<uint8_t> WrittenBytes(const std::function<void(FILE*)>& writer)
{
    FilePtr file(std::tmpfile(), std::fclose);
    writer(file.get());
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file.get())));
    std::rewind(file.get());
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    bytes.resize(got);
    return bytes;
}
