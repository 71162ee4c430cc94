#pragma once

#include <cstdint>
#include <string>

#include "runtime/errors/VantrelException.h"

class RecordReader;
class RecordWriter;

// The length of a race: a time in seconds or a number of laps; 0 means not set.
class RaceDuration {
public:
    static constexpr uint32_t cMinSeconds = 30;
    static constexpr uint32_t cMaxSeconds = 86400;
    static constexpr uint32_t cMinLaps = 5;
    static constexpr uint32_t cMaxLaps = 15000;
    static constexpr uint32_t cRecordSize = 4;

    RaceDuration() = default;

    // Parses without validating: a text with "l" or "L" is a lap count (its leading number), else a
    // duration (a plain n: seconds from 240, hours below 4, else minutes). A count too large for
    // 16 bits stays invalid; a time beyond 32 bits raises InvalidValueException.
    static RaceDuration FromText(const char* text);
    void Parse(const char* text);

    void Clear();
    void SetSeconds(uint32_t seconds);
    void SetLaps(uint16_t laps);

    bool IsByLaps() const { return kind == Kind_Laps; }
    // Both saturate for a parsed value too large for them, which is never valid.
    uint32_t GetSeconds() const;
    uint16_t GetLaps() const;

    bool IsValid() const;
    bool IsSet() const { return value != 0; }
    bool Differs(const RaceDuration& other) const;

    // "%i laps", or the compact duration form such as 5m or 1h30m.
    std::string GetText() const;

    uint32_t GetRecordSize() const { return cRecordSize; }
    // The 4-byte form inside a record: the value in 3 bytes (at most 16777215), then the kind.
    void WriteRecord(RecordWriter& writer) const;
    // Reads the form when it fits in what remains of the record; tells whether it did.
    bool ReadRecord(RecordReader& reader);

private:
    enum Kind : uint8_t { Kind_Time = 0, Kind_Laps = 1 };

    uint8_t kind = Kind_Time;
    // Wide and signed so that a parsed text out of range stays out of range (and shows as typed).
    int64_t value = 0;
};

// Code 45: a race length that IsValid refuses.
class InvalidRaceDurationException : public VantrelException {
public:
    explicit InvalidRaceDurationException(const RaceDuration& duration);
    std::string GetText() const override;

private:
    RaceDuration duration;
};
