/*
 * Holds the largest race size of each class group and moves those sizes to and from the meeting
 * file. SetRaceSize checks its arguments before it stores and reports a change just when the value
 * differs; Reset reports one each time. Writing and reading both report the settings as saved. One
 * notifier serves the whole class, so a callback hears from every instance.
 */
#include "model/seeding/RaceSortInfo.h"

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"

namespace {

ChangeNotifier notifier;

}  // namespace

RaceSortInfo::RaceSortInfo() {
    // Reset ends in NotifyChanged, so this guard has to exist before it runs.
    QuietConstruction quiet(notifier);
    Reset();
}

void RaceSortInfo::SetChangedCallback(void (*callback)(bool saved)) {
    notifier.SetHook(callback);
}

void RaceSortInfo::Reset() {
    for (uint8_t& size : raceSizes)
        size = cDefaultRaceSize;
    notifier.NotifyChanged();
}

uint8_t RaceSortInfo::GetRaceSize(uint8_t group) const {
    return group < cGroupCount ? raceSizes[group] : 0;
}

void RaceSortInfo::SetRaceSize(uint8_t group, uint8_t size) {
    if (size == 0 || size > cMaxRaceSize)
        throw InvalidValueException("race size", size);
    if (group >= cGroupCount)
        throw InvalidValueException("class group", group + 1);
    if (raceSizes[group] == size)
        return;
    raceSizes[group] = size;
    notifier.NotifyChanged();
}

// The 2-byte count and 12 size bytes make 14; the length that WriteRecord puts in front is not
// included.
uint32_t RaceSortInfo::GetRecordSize() const {
    return 2 + cGroupCount;
}

void RaceSortInfo::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Meeting);
    writer.U32(GetRecordSize());
    writer.U16(cGroupCount);
    writer.Bytes(raceSizes, cGroupCount);
    notifier.NotifySaved();
}

uint32_t RaceSortInfo::ReadRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Meeting);
    uint16_t count = 0;
    if (reader.U16(count))
        reader.CountedBytes(raceSizes, cGroupCount, count);
    uint32_t size = reader.Finish();
    notifier.NotifySaved();
    return size;
}
