/*
 * Keeps laps, race time and best lap, ranks two results, and writes and reads them as
 * size-prefixed blocks in the meeting file. BasicResult does the arithmetic through its virtual
 * setters, so a RaceResult stores each sum through its own overrides. Those report to one hook
 * shared by all race results, and only for a result marked as held, so temporary totals stay
 * silent. Loading takes the fields in the order saving wrote them; an UnknownResult puts a small
 * block of its own before the RaceResult block.
 */
#include "model/meeting/BasicResult.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {
ChangeNotifier raceResultNotifier{true};

// Two decimals and a point whatever the process's locale, which the user-interface library sets to
// the user's.
std::string TwoDecimals(float value)
{
    // 64 characters hold the longest float: 39 digits before the point, the point, two decimals
    // and a sign make 43.
    char digits[64];
    auto result =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 2);
    // to_chars writes no terminator, so the text ends at the pointer it returns.
    return std::string(digits, result.ptr);
}

// 86520.00 seconds in hundredths, which is 24 hours and 2 minutes.
constexpr uint32_t cMaxFinishingTime = 8652000;
// 2^32 is exact as a float, while UINT32_MAX is not and would round up to it.
constexpr float cU32Limit = 4294967296.0f;

// A time of 0 is no time and ranks below any other; else the smaller ranks first.
int CompareTimes(uint32_t mine, uint32_t theirs)
{
    if (mine == theirs)
        return BasicResult::cEqual;
    // With mine 0 and theirs 1500 neither test holds and the answer is worse; with mine 1500 and
    // theirs 0 the first one makes it better.
    if (theirs == 0 || (mine != 0 && mine < theirs))
        return BasicResult::cBetter;
    return BasicResult::cWorse;
}
}

int BasicResult::Compare(const BasicResult* other, uint8_t mode) const
{
    if (!other)
        return cBetter;
    if (mode == cModeFastestLap)
        return CompareTimes(bestLap, other->bestLap);
    if (laps != other->laps)
        return laps > other->laps ? cBetter : cWorse;
    return CompareTimes(time, other->time);
}

void BasicResult::AddTime(uint32_t t) { SetTime(time + t); }

void BasicResult::AddLaps(uint16_t n) { SetLaps(static_cast<uint16_t>(laps + n)); }

// Stops at 0 instead of wrapping. The branch that empties the laps writes the field directly, so
// RaceResult's override reports the change itself.
void BasicResult::RemoveLaps(uint16_t n)
{
    if (n < laps)
        SetLaps(static_cast<uint16_t>(laps - n));
    else
        laps = 0;
}

// Goes round the setters, so nothing is reported from here; RaceResult::Clear notifies once
// afterwards.
void BasicResult::Reset()
{
    time = 0;
    laps = 0;
    bestLap = 0;
}

void BasicResult::SetFromAverageLap(float averageLap, uint32_t duration, uint32_t best)
{
    laps = 0;
    // An average of 0 or less gives no laps and so a time of 0. Otherwise a started lap counts as
    // whole: 30000 at an average of 1450 is 20.7, so 21 laps and a time of 30450. The fmod brings
    // the count into 16 bits before the cast.
    if (averageLap > 0)
        laps = static_cast<uint16_t>(std::fmod(std::ceil(static_cast<float>(duration) / averageLap), 65536.0f));
    float product = laps * averageLap;
    // Converting a float beyond 32 bits is undefined, so such a product becomes the largest time
    // instead.
    time = product < cU32Limit ? static_cast<uint32_t>(product) : UINT32_MAX;
    bestLap = best;
}

float BasicResult::Seconds() const { return static_cast<float>(time / 100.0); }

std::string BasicResult::GetResultText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%2i / %s", laps, TwoDecimals(Seconds()).c_str());
    return text;
}

std::string BasicResult::GetResultTextWholeSeconds() const
{
    char text[64];
    // The cast drops the fraction: 9 laps in 30512 give " 9 / 305".
    std::snprintf(text, sizeof text, "%2i / %i", laps, static_cast<int>(Seconds()));
    return text;
}

BasicResult operator+(const BasicResult& a, const BasicResult& b)
{
    return BasicResult(static_cast<uint16_t>(a.laps + b.laps), a.time + b.time);
}

void RaceResult::SetChangeCallback(void (*callback)(bool saved)) { raceResultNotifier.SetHook(callback); }

void RaceResult::NotifyChanged() const
{
    if (held)
        raceResultNotifier.NotifyChanged();
}

void RaceResult::NotifySaved() const
{
    if (held)
        raceResultNotifier.NotifySaved();
}

template <class T> void RaceResult::StoreChanged(T& field, T value)
{
    // An equal value returns without a report. A new one is stored first, so the hook already
    // finds it in place.
    if (field == value)
        return;
    field = value;
    NotifyChanged();
}

void RaceResult::SetLaps(uint16_t value) { StoreChanged(laps, value); }

void RaceResult::SetTime(uint32_t value) { StoreChanged(time, value); }

void RaceResult::SetBestLap(uint32_t value) { StoreChanged(bestLap, value); }

void RaceResult::AddTime(uint32_t t)
{
    BasicResult::AddTime(t);
    // SetTime has already reported a changed value; this call also reports an addition of 0.
    NotifyChanged();
}

void RaceResult::AddLaps(uint16_t n)
{
    BasicResult::AddLaps(n);
    NotifyChanged();
}

void RaceResult::RemoveLaps(uint16_t n)
{
    BasicResult::RemoveLaps(n);
    NotifyChanged();
}

void RaceResult::Clear()
{
    Reset();
    lapTimes.clear();
    NotifyChanged();
}

void RaceResult::AddLapTime(uint32_t t)
{
    lapTimes.push_back(t);
    NotifyChanged();
}

uint32_t RaceResult::GetLapTime(uint16_t i) const
{
    // A failed check yields 0, which reads as no time, instead of indexing past the list.
    if (!CheckAssertion(i < lapTimes.size(), "lapNo < (uint16)lapTimes.size()", __FILE__, __LINE__))
        return 0;
    return lapTimes[i];
}

// Finds the two smallest nonzero times in one pass. For 1500, 1420, 1460 the pair goes from 1500
// and none to 1420 and 1500, then to 1420 and 1460; 1420 is erased and 1460 becomes the best lap.
// Of two equal fastest times the earlier one goes. Laps and race time stay as they were.
void RaceResult::RemoveFastestLap()
{
    uint32_t fastest = 0;
    uint32_t second = 0;
    size_t fastestIndex = lapTimes.size();
    for (size_t i = 0; i < lapTimes.size(); ++i) {
        uint32_t t = lapTimes[i];
        if (fastest == 0 || (t != 0 && t < fastest)) {
            second = fastest;
            fastest = t;
            fastestIndex = i;
        } else if (second == 0 || (t != 0 && t < second)) {
            second = t;
        }
    }
    // Reached only with an empty list, where there is nothing to remove or report.
    if (fastestIndex == lapTimes.size())
        return;
    lapTimes.erase(lapTimes.begin() + static_cast<std::ptrdiff_t>(fastestIndex));
    bestLap = second;
    NotifyChanged();
}

void RaceResult::SetFinishingTime(const char* text)
{
    uint32_t value;
    try {
        value = static_cast<uint32_t>(ParseFixed(text, 2));
    } catch (const InvalidValueException&) {
        value = UINT32_MAX;  // beyond 32 bits: refused below with its own words
    }
    // The limit itself is accepted. A refused text leaves the old time in place, because SetTime
    // comes last.
    if (value > cMaxFinishingTime)
        throw InvalidValueException("finishing time", text);
    SetTime(value);
}

std::string RaceResult::GetAverageLapText() const
{
    if (time == 0 || laps == 0)
        return "0.00";
    // The integer division drops parts of a hundredth: 30512 over 9 laps is 3390, shown as
    // "33.90".
    return TwoDecimals(static_cast<float>(time / laps) * 0.01f);
}

void RaceResult::Save(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_Meeting);
    // The size leaves out its own four bytes: 12 for the two times, laps and count, plus 4 for
    // each lap time, so three laps give 24.
    writer.U32(GetBlockSize());
    writer.U32(time);
    writer.U32(bestLap);
    writer.U16(laps);
    writer.U16(GetLapCount());
    writer.U32s(lapTimes);
    NotifySaved();
}

uint32_t RaceResult::Load(RecordInput* file)
{
    RecordReader reader(file, FileKind_Meeting);
    uint16_t count = 0;
    // The count stays 0 and no lap times are read unless the fixed fields came through.
    if (reader.Fields(time, bestLap, laps, count))
        reader.U32s(lapTimes, count);
    uint32_t size = reader.Finish();
    NotifySaved();
    return size;
}

UnknownResult::UnknownResult(uint32_t transponder, uint8_t race, uint8_t round)
    : transponder(transponder), race(race), round(round)
{
}

void UnknownResult::Save(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_Meeting);
    // This is UnknownResult's own constant, 4 + 1 + 1 bytes. RaceResult::Save uses RaceResult's
    // size for the block that follows.
    writer.U32(GetBlockSize());
    writer.U32(transponder);
    writer.U8(race);
    writer.U8(round);
    RaceResult::Save(file);
}

uint32_t UnknownResult::Load(RecordInput* file)
{
    RecordReader reader(file, FileKind_Meeting);
    reader.U32(transponder);
    reader.U8(race);
    reader.U8(round);
    // The first block must be finished before the second is opened. The size returned is the
    // second block's, not the 6 of this one.
    reader.Finish();
    return RaceResult::Load(file);
}
