/*
 * Keeps one class's race lengths, gap, lap limits and start type within their ranges and moves
 * them to and from the meeting file. In the setters an unchanged value returns at once, even while
 * locked; otherwise the lock, where it applies, and the range are checked before anything is
 * stored, and the change is reported last. ReadRecord applies the same ranges but drops a bad
 * value to unset or the default instead of throwing. All instances report through one notifier.
 */
#include "model/settings/ClassTiming.h"

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {
ChangeNotifier notifier;

// 0 stands for not set, so 0 and 45 to 7200 pass while 44 is refused.
bool IsRaceGap(int32_t seconds)
{
    return seconds == 0 || (seconds >= ClassTiming::cMinRaceGap && seconds <= ClassTiming::cMaxRaceGap);
}

bool IsMinLap(int32_t seconds) { return seconds >= 0 && seconds <= ClassTiming::cMaxMinLap; }

bool IsLastLap(int32_t seconds)
{
    return seconds == 0 || (seconds >= ClassTiming::cMinLastLap && seconds <= ClassTiming::cMaxLastLap);
}

void RequireValid(const RaceDuration& length)
{
    if (!length.IsValid())
        throw InvalidRaceDurationException(length);
}

// Reads a length when the record holds it; one that a setter would refuse reads as not set.
bool ReadLength(RecordReader& reader, RaceDuration& length)
{
    // False means only that the record holds no such length. One that is present but invalid is
    // cleared and still gives true, so ReadRecord leaves that final unset rather than copying the
    // heat length.
    if (!length.ReadRecord(reader))
        return false;
    if (!length.IsValid())
        length.Clear();
    return true;
}
}

void ClassTiming::SetChangedCallback(void (*callback)(bool saved)) { notifier.SetHook(callback); }

ClassTiming::ClassTiming()
{
    QuietConstruction quiet(notifier);
    Reset();
}

void ClassTiming::RefuseWhileLocked() const
{
    if (locked)
        throw VantrelException(MessageCode_TimingRunning);
}

void ClassTiming::Reset()
{
    RefuseWhileLocked();
    raceGap = 0;
    minimumLap = 0;
    lastLapAllowance = 0;
    heatStartType = HeatStartType_Staggered;
    for (RaceDuration* length : {&heatLength, &finalALength, &finalBLength, &finalCLength, &finalDLength})
        length->Clear();
    notifier.NotifyChanged();
}

void ClassTiming::SetHeatLength(const RaceDuration& length)
{
    if (!length.Differs(heatLength))
        return;
    RefuseWhileLocked();
    RequireValid(length);
    RaceDuration* finals[] = {&finalALength, &finalBLength, &finalCLength, &finalDLength};
    // The finals are compared with the old heat length, so heatLength may be overwritten only
    // after both loops. With the heat and all finals at 5 minutes, a new 6 moves them all; with
    // final A at 10, B and D at 5 and C unset, only C becomes 6.
    bool allFollow = true;
    for (RaceDuration* finalLength : finals)
        allFollow = allFollow && !finalLength->Differs(heatLength);
    for (RaceDuration* finalLength : finals)
        if (allFollow || !finalLength->IsSet())
            *finalLength = length;
    heatLength = length;
    notifier.NotifyChanged();
}

void ClassTiming::SetFinalLength(RaceDuration& target, const RaceDuration& length)
{
    if (!length.Differs(target))
        return;
    RefuseWhileLocked();
    RequireValid(length);
    target = length;
    notifier.NotifyChanged();
}

void ClassTiming::SetFinalALength(const RaceDuration& length) { SetFinalLength(finalALength, length); }
void ClassTiming::SetFinalBLength(const RaceDuration& length) { SetFinalLength(finalBLength, length); }
void ClassTiming::SetFinalCLength(const RaceDuration& length) { SetFinalLength(finalCLength, length); }
void ClassTiming::SetFinalDLength(const RaceDuration& length) { SetFinalLength(finalDLength, length); }

void ClassTiming::SetRaceGap(int32_t seconds)
{
    if (seconds == raceGap)
        return;
    if (!IsRaceGap(seconds))
        throw InvalidTimeException(seconds);
    raceGap = static_cast<uint16_t>(seconds);
    notifier.NotifyChanged();
}

// The comparison is made at full width, so 256 is not mistaken for a stored 0. The ranges end at
// 60 and 120, so the cast to a byte loses nothing once isValid has passed.
void ClassTiming::SetLapLimit(uint8_t& limit, int32_t seconds, bool (*isValid)(int32_t))
{
    if (seconds == limit)
        return;
    RefuseWhileLocked();
    if (!isValid(seconds))
        throw InvalidTimeException(seconds);
    limit = static_cast<uint8_t>(seconds);
    notifier.NotifyChanged();
}

void ClassTiming::SetMinLap(int32_t seconds) { SetLapLimit(minimumLap, seconds, IsMinLap); }

void ClassTiming::SetLastLap(int32_t seconds) { SetLapLimit(lastLapAllowance, seconds, IsLastLap); }

void ClassTiming::SetHeatStartType(uint8_t type)
{
    // A type out of range is dropped after a failed check; unlike the other setters, this one
    // throws nothing for it.
    if (type == heatStartType || !VANTREL_CHECK(type < HeatStartType_Count))
        return;
    heatStartType = type;
    notifier.NotifyChanged();
}

// The finals play no part here. A minimum lap of 0 passes its setter but counts as missing.
bool ClassTiming::IsComplete() const
{
    return heatLength.IsSet() && raceGap != 0 && minimumLap != 0 && lastLapAllowance != 0;
}

void ClassTiming::WriteRecord(RecordOutput* file, const char* className) const
{
    RecordWriter writer(file, FileKind_Meeting);
    char name[cClassNameSize] = {};
    SafeStrCopy(name, className, sizeof name);
    // The 46 bytes follow this size: 21 for the name, 4 for the gap and lap limits, 1 for the
    // start type and the remaining 20 for the five lengths. ReadRecord has to take the fields in
    // the same order.
    writer.U32(cRecordSize);
    writer.Bytes(name, sizeof name);
    heatLength.WriteRecord(writer);
    writer.U16(raceGap);
    writer.U8(minimumLap);
    writer.U8(lastLapAllowance);
    for (const RaceDuration* finalLength : {&finalALength, &finalBLength, &finalCLength, &finalDLength})
        finalLength->WriteRecord(writer);
    writer.U8(heatStartType);
    notifier.NotifySaved();
}

uint32_t ClassTiming::ReadRecord(RecordInput* file)
{
    RefuseWhileLocked();
    RecordReader reader(file, FileKind_Meeting);
    char name[cClassNameSize];
    reader.Text(name, sizeof name);
    ReadLength(reader, heatLength);
    if (reader.U16(raceGap) && !IsRaceGap(raceGap))
        raceGap = 0;
    if (reader.U8(minimumLap) && !IsMinLap(minimumLap))
        minimumLap = 0;
    if (reader.U8(lastLapAllowance) && !IsLastLap(lastLapAllowance))
        lastLapAllowance = 0;
    // The heat length has been read by now, so a record that ends before the finals gives them the
    // heat's length.
    for (RaceDuration* finalLength : {&finalALength, &finalBLength, &finalCLength, &finalDLength})
        if (!ReadLength(reader, *finalLength))
            *finalLength = heatLength;
    if (!reader.U8(heatStartType) || heatStartType >= HeatStartType_Count)
        heatStartType = HeatStartType_Staggered;
    uint32_t size = reader.Finish();
    notifier.NotifySaved();
    return size;
}
