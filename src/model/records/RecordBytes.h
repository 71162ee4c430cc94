#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// A file's bytes built in memory: the records append their fields, and the save writes the whole
// file in one call through the temporary-file writer.
class RecordOutput {
public:
    void Append(const void* data, size_t count) {
        // An empty list's data may be null, which memcpy must never be given.
        if (count == 0)
            return;
        if (count > capacity - size)
            Grow(count);
        memcpy(bytes.get() + size, data, count);
        size += count;
    }
    // Room for count more bytes at once, for a writer that knows its record's size.
    void Reserve(size_t count) {
        if (count > capacity - size)
            Grow(count);
    }
    const uint8_t* GetData() const { return bytes.get(); }
    size_t GetSize() const { return size; }

private:
    void Grow(size_t count) {
        size_t wanted = std::max(size + count, std::max<size_t>(2 * capacity, 4096));
        // Every byte is written before it is read: clearing the new block would only cost time.
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(wanted);
        if (size > 0)
            memcpy(grown.get(), bytes.get(), size);
        bytes = std::move(grown);
        capacity = wanted;
    }

    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    size_t capacity = 0;
};

// A file read whole into memory, taken front to back by the record readers.
class RecordInput {
public:
    explicit RecordInput(std::vector<uint8_t> contents) : bytes(std::move(contents)) {}

    // The next count bytes; false, and nothing taken, when fewer remain.
    bool Read(void* data, size_t count) {
        if (count > GetRemaining())
            return false;
        if (count > 0)
            memcpy(data, bytes.data() + position, count);
        position += count;
        return true;
    }
    // Passes over count bytes; false, and nothing passed, when fewer remain.
    bool Skip(uint64_t count) {
        if (count > GetRemaining())
            return false;
        position += static_cast<size_t>(count);
        return true;
    }
    size_t GetPosition() const { return position; }
    size_t GetRemaining() const { return bytes.size() - position; }
    // Hands the buffer back once reading is done, for the next file to be read into.
    std::vector<uint8_t> TakeBuffer() { return std::exchange(bytes, {}); }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
};
