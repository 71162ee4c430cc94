/*
 * Keeps a race length as a kind and a number, and turns it into text, a validity answer and a
 * 4-byte record. Parse stores whatever was typed, even out of range, so that IsValid can refuse it
 * later and the exception can still show it. The narrower getters and the record clamp the number
 * instead.
 */
#include "model/settings/RaceDuration.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <limits>

#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/helpers/Functions.h"

namespace {
constexpr uint32_t cLargestFileValue = 0xFFFFFF;
constexpr uint32_t cDurationSecondsFrom = 240;
constexpr uint32_t cDurationHoursBelow = 4;

// Zero passes whatever the limits, because it means not set: with 30 to 86400, both 0 and 30 pass
// and 29 fails.
bool InRange(int64_t value, uint32_t low, uint32_t high) { return value == 0 || (value >= low && value <= high); }

template <class T> T Saturated(int64_t value)
{
    return static_cast<T>(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
}
}

RaceDuration RaceDuration::FromText(const char* text)
{
    RaceDuration duration;
    duration.Parse(text);
    return duration;
}

void RaceDuration::Parse(const char* text)
{
    // The letter may stand anywhere, so "20 laps" and "20L" both give 20 laps. A null text takes
    // the time branch.
    if (text && std::strpbrk(text, "lL")) {
        kind = Kind_Laps;
        value = TextToLong(text);
    } else {
        kind = Kind_Time;
        value = ParseDuration(text, cDurationSecondsFrom, cDurationHoursBelow);
    }
}

void RaceDuration::Clear()
{
    kind = Kind_Time;
    value = 0;
}

void RaceDuration::SetSeconds(uint32_t seconds)
{
    kind = Kind_Time;
    value = seconds;
}

void RaceDuration::SetLaps(uint16_t laps)
{
    kind = Kind_Laps;
    value = laps;
}

uint32_t RaceDuration::GetSeconds() const { return Saturated<uint32_t>(value); }

uint16_t RaceDuration::GetLaps() const { return Saturated<uint16_t>(value); }

bool RaceDuration::IsValid() const
{
    return IsByLaps() ? InRange(value, cMinLaps, cMaxLaps) : InRange(value, cMinSeconds, cMaxSeconds);
}

// The kind counts even when nothing is set: 0 laps differs from 0 seconds.
bool RaceDuration::Differs(const RaceDuration& other) const { return kind != other.kind || value != other.value; }

std::string RaceDuration::GetText() const
{
    char text[64];
    if (IsByLaps())
        std::snprintf(text, sizeof text, "%" PRId64 " laps", value);
    else
        FormatDuration(text, sizeof text, Saturated<int32_t>(value), 0, true);
    return text;
}

void RaceDuration::WriteRecord(RecordWriter& writer) const
{
    // 86400 seconds is 0x015180: 0x5180 goes into the 16-bit part and 0x01 into the third byte.
    // ReadRecord puts them together low byte first.
    uint32_t stored = static_cast<uint32_t>(std::clamp<int64_t>(value, 0, cLargestFileValue));
    writer.U16(static_cast<uint16_t>(stored));
    writer.U8(static_cast<uint8_t>(stored >> 16));
    writer.U8(kind);
}

bool RaceDuration::ReadRecord(RecordReader& reader)
{
    uint8_t bytes[cRecordSize];
    if (!reader.Bytes(bytes, sizeof bytes))
        return false;
    uint32_t stored = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
    // An unknown kind gives an unset duration but still counts as read, since its four bytes have
    // been taken.
    if (bytes[3] == Kind_Laps)
        SetLaps(static_cast<uint16_t>(stored));
    else if (bytes[3] == Kind_Time)
        SetSeconds(stored);
    else
        Clear();
    return true;
}

InvalidRaceDurationException::InvalidRaceDurationException(const RaceDuration& duration)
    : VantrelException(MessageCode_InvalidRaceDuration), duration(duration)
{
}

std::string InvalidRaceDurationException::GetText() const
{
    return duration.GetText() + " is not a valid race duration.";
}
