#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "model/records/RecordBytes.h"

// The tolerant reader of one record: reads the size value S, then the fields in writing order while
// they fit in what remains of S; a field that does not fit whole keeps its value (the default of an
// object just built or reset) and ends the reading, so no later field is taken from its bytes; Finish
// skips whatever the record holds beyond the fields read.
// So files of earlier layouts (fewer trailing fields) and later ones (more) both load.
// A nested record counts by its size value alone, not its 4-byte size field, as the writer counts it.
// A null file, or a field or skip past the end of the file's bytes, raises FileLoadException (empty
// name, the file kind).
class RecordReader {
public:
    // Reads the size value.
    RecordReader(RecordInput* file, int16_t fileKind) : file(file), fileKind(fileKind) {
        uint8_t bytes[sizeof size];
        if (!file || !file->Read(bytes, sizeof bytes))
            Fail(fileKind);
        size = FromLittleEndian<uint32_t>(bytes);
    }

    uint32_t GetSize() const { return size; }
    // Whether the size value is not yet used up.
    bool HasMore() const { return !cut && consumed < size; }
    // How many bytes of the size value are left to read (0 once a field did not fit).
    uint64_t GetRemaining() const { return HasMore() ? size - consumed : 0; }

    // Each reads its field only when the whole field fits, and tells whether it did.
    bool U8(uint8_t& value) { return Little(value); }
    bool U16(uint16_t& value) { return Little(value); }
    bool I16(int16_t& value) { return Little(value); }
    bool U32(uint32_t& value) { return Little(value); }
    bool I32(int32_t& value) { return Little(value); }
    // Several fields in a row, each read only when it fits whole, as one call for each would read
    // them; the bounds are looked at once when all of them fit, as they mostly do. A char array is a
    // text field, as Text reads it. Always inlined: called out of line for each member, it took a
    // tenth of a big archive's load.
    template <class... Values>
    [[gnu::always_inline]] bool Fields(Values&... values) {
        constexpr size_t total = (sizeof(Values) + ...);
        if (!Fits(total) || total > file->GetRemaining())
            return (One(values) && ...);
        const uint8_t* next = file->Next(total);
        consumed += total;
        ((Put(values, next), next += sizeof(Values)), ...);
        return true;
    }
    bool Bytes(void* data, size_t count) {
        if (!Take(count))
            return false;
        ReadExactly(data, count);
        return true;
    }
    // Appends count 32-bit fields to values, as many as fit whole; false when one did not.
    bool U32s(std::vector<uint32_t>& values, uint32_t count) {
        const size_t whole = static_cast<size_t>(std::min<uint64_t>(count, GetRemaining() / 4));
        const size_t old = values.size();
        values.resize(old + whole);
        if (!Bytes(values.data() + old, whole * 4))
            return false;
        if constexpr (std::endian::native != std::endian::little) {
            for (size_t i = old; i < values.size(); ++i)
                values[i] = FromLittleEndian<uint32_t>(reinterpret_cast<const uint8_t*>(&values[i]));
        }
        return whole == count || Take(4);
    }
    // A text field of textSize bytes, read whole; always terminated inside its array.
    bool Text(char* text, size_t textSize) {
        if (!Bytes(text, textSize))
            return false;
        if (textSize > 0)
            text[textSize - 1] = '\0';
        return true;
    }
    // A field of width bytes that the caller reads from GetFile() itself: counts it and returns true
    // when it fits; otherwise the caller leaves the field alone.
    bool Take(size_t width) {
        if (!Fits(width)) {
            cut = true;
            return false;
        }
        consumed += width;
        return true;
    }
    // A byte array stored with its count: reads min(count, capacity) bytes and skips the rest, when
    // all count bytes fit; counts count.
    bool CountedBytes(void* data, size_t capacity, uint32_t count) {
        const uint8_t* stored = CountedView(count);
        if (stored)
            memcpy(data, stored, std::min<size_t>(count, capacity));
        return stored != nullptr;
    }
    // A byte array of count bytes left where the file holds them, when all of them fit; null when not.
    // The record's size field has been read, so the buffer is never empty here.
    const uint8_t* CountedView(uint32_t count) {
        if (!Take(count))
            return nullptr;
        const uint8_t* stored = file->Next(count);
        if (!stored)
            Fail(fileKind);
        return stored;
    }
    // A nested record, read while the size value is not used up by readRecord(GetFile()), which
    // returns the nested record's size value.
    template <class ReadRecord>
    bool Nested(ReadRecord&& readRecord) {
        if (!HasMore())
            return false;
        consumed += readRecord(file);
        return true;
    }

    // A table as stored: a 16-bit count, then that many nested records, each read by its element's
    // ReadRecord; those beyond N are read into a scratch element and dropped. False when the record
    // ends before the count; the reading stops where the record ends.
    template <class Element, size_t N>
    bool NestedTable(Element (&table)[N]) {
        uint16_t count = 0;
        if (!U16(count))
            return false;
        for (uint16_t i = 0; i < count; ++i) {
            Element scratch;
            Element& target = i < N ? table[i] : scratch;
            if (!Nested([&target](RecordInput* nested) { return target.ReadRecord(nested); }))
                break;
        }
        return true;
    }

    // A load's kind check passes over a file's records without keeping anything, by the rules above.
    // A run of plain fields of width bytes in all, passed over when it fits whole.
    bool Pass(size_t width) {
        if (!Take(width))
            return false;
        if (!file->Skip(width))
            Fail(fileKind);
        return true;
    }
    // Up to count nested records that hold no record of their own, passed over while the size
    // value is not used up.
    void PassNested(uint32_t count) {
        for (uint32_t i = 0; i < count && HasMore(); ++i) {
            const uint8_t* sizeField = file->Next(sizeof size);
            if (!sizeField)
                Fail(fileKind);
            uint32_t nestedSize = FromLittleEndian<uint32_t>(sizeField);
            if (!file->Skip(nestedSize))
                Fail(fileKind);
            consumed += nestedSize;
        }
    }
    // A fixed table's 16-bit count, read when it fits. Files of other layouts hold more entries
    // or fewer than today's writer, so any count is taken but 0: no layout has a table without
    // entries, and the same bytes would make a store of no personal bests an archive.
    bool TableCount(uint16_t& count) {
        if (!U16(count))
            return false;
        Require(count > 0);
        return true;
    }
    // A fixed table as NestedTable reads it: its count, then that many nested records that hold no
    // record of their own, passed over while the size value is not used up. False when the
    // record ends before the count.
    bool PassTable() {
        uint16_t count = 0;
        if (!TableCount(count))
            return false;
        PassNested(count);
        return true;
    }
    // The same for nested records passed over by passRecord (file), which gives the nested
    // record's size value.
    template <class PassRecord>
    bool PassTable(PassRecord&& passRecord) {
        uint16_t count = 0;
        if (!TableCount(count))
            return false;
        PassRecords(count, passRecord);
        return true;
    }
    // A list as stored: a 16-bit count, any, then that many records as PassTable passes them.
    template <class PassRecord>
    void PassList(PassRecord&& passRecord) {
        uint16_t count = 0;
        if (U16(count))
            PassRecords(count, passRecord);
    }
    // Raises the record's FileLoadException unless the file holds what its kind fixes here.
    void Require(bool holds) const {
        if (!holds)
            Fail(fileKind);
    }
    // Finish for the kind check: nested records whose size values add up past the record's own
    // are no framing a writer makes.
    uint32_t FinishPass() {
        Require(consumed <= size);
        return Finish();
    }

    // Skips the bytes beyond the fields read; returns the size value.
    uint32_t Finish() {
        if (consumed < size && !file->Skip(size - consumed))
            Fail(fileKind);
        consumed = size;
        return size;
    }

    RecordInput* GetFile() const { return file; }
    int16_t GetFileKind() const { return fileKind; }

private:
    template <class Value>
    static Value FromLittleEndian(const uint8_t* bytes) {
        std::make_unsigned_t<Value> raw = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&raw, bytes, sizeof raw);
        } else {
            for (size_t i = 0; i < sizeof(Value); ++i)
                raw = static_cast<decltype(raw)>(raw | static_cast<decltype(raw)>(bytes[i]) << (8 * i));
        }
        return static_cast<Value>(raw);
    }
    template <class Value>
    static void Put(Value& value, const uint8_t* bytes) {
        value = FromLittleEndian<Value>(bytes);
    }
    template <size_t N>
    static void Put(char (&text)[N], const uint8_t* bytes) {
        memcpy(text, bytes, N);
        text[N - 1] = '\0';
    }
    template <class Value>
    bool One(Value& value) { return Little(value); }
    template <size_t N>
    bool One(char (&text)[N]) { return Text(text, N); }
    template <class Value>
    bool Little(Value& value) {
        uint8_t bytes[sizeof(Value)];
        if (!Bytes(bytes, sizeof bytes))
            return false;
        value = FromLittleEndian<Value>(bytes);
        return true;
    }
    template <class PassRecord>
    void PassRecords(uint16_t count, PassRecord& passRecord) {
        for (uint16_t i = 0; i < count; ++i)
            if (!Nested(passRecord))
                return;
    }
    bool Fits(uint64_t width) const { return !cut && consumed + width <= size; }
    void ReadExactly(void* data, size_t count) {
        if (!file->Read(data, count))
            Fail(fileKind);
    }
    // Static: a reader whose address no call takes keeps its counts in registers.
    [[noreturn]] static void Fail(int16_t fileKind);

    RecordInput* file;
    int16_t fileKind;
    uint32_t size = 0;
    uint64_t consumed = 0;
    bool cut = false;
};
