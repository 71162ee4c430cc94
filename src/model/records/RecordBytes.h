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

// Grows a vector without clearing the new room first, for bytes that a read fills at once.
template <class T>
struct UnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    template <class U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// A file's bytes as read whole: clearing a big archive's buffer before each read cost as much as
// the record reader's pass over it.
using InputBytes = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

// A file read whole into memory, taken front to back by the record readers.
class RecordInput {
public:
    explicit RecordInput(InputBytes contents)
        : bytes(std::move(contents)), next(bytes.data()), end(bytes.data() + bytes.size()) {}

    // The next count bytes; false, and nothing taken, when fewer remain.
    bool Read(void* data, size_t count) {
        if (count > GetRemaining())
            return false;
        if (count > 0)
            memcpy(data, next, count);
        next += count;
        return true;
    }
    // The next count bytes where the buffer holds them, taken; null, and nothing taken, when fewer
    // remain. An empty buffer has nothing to point at: it gives null even for no bytes.
    const uint8_t* Next(size_t count) {
        if (count > GetRemaining())
            return nullptr;
        return std::exchange(next, next + count);
    }
    // Passes over count bytes; false, and nothing passed, when fewer remain.
    bool Skip(uint64_t count) {
        if (count > GetRemaining())
            return false;
        next += count;
        return true;
    }
    size_t GetPosition() const { return static_cast<size_t>(next - bytes.data()); }
    // Back to the first byte, for a second pass over the file.
    void Rewind() { next = bytes.data(); }
    size_t GetRemaining() const { return static_cast<size_t>(end - next); }
    // Hands the buffer back once reading is done, for the next file to be read into.
    InputBytes TakeBuffer() {
        next = end = nullptr;
        return std::exchange(bytes, {});
    }

private:
    InputBytes bytes;
    const uint8_t* next;
    const uint8_t* end;
};
