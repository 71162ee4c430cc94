/*
 * Holds a named set of classes with two settings, and stores it as a fixed 39-byte record. The
 * setters compare first and report only real changes, while Reset and Absorb report every time.
 * All groups share one notifier and so one hook. Reading fills the fields directly and ends with a
 * saved report, not a change.
 */
#include "model/meeting/ClassGroup.h"

#include <cstring>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"

namespace {

ChangeNotifier notifier;

constexpr const char* cDefaultName = "Class Group";
// Fills the bit count's byte up to 8, so the set takes 16 bytes; with 21 for the name and 2 single
// bytes that makes the 39 of cRecordSize.
constexpr size_t cReservedBytes = 7;

}  // namespace

ClassGroup::ClassGroup() {
    QuietConstruction quiet(notifier);
    Reset();
}

void ClassGroup::SetChangedCallback(void (*callback)(bool saved)) {
    notifier.SetHook(callback);
}

void ClassGroup::NotifyChanged() const {
    notifier.NotifyChanged();
}

void ClassGroup::NotifySaved() const {
    notifier.NotifySaved();
}

// The name field is zero-padded, so no tail of an earlier name is ever written.
void ClassGroup::StoreName(const char* text) {
    // The copy is needed because ReadRecord passes the name field itself, which the memset would
    // wipe before it was read.
    char bounded[cNameSize];
    SafeStrCopy(bounded, text, sizeof bounded);
    memset(name, 0, sizeof name);
    memcpy(name, bounded, strlen(bounded));
}

void ClassGroup::Reset() {
    StoreName(cDefaultName);
    classes.Clear();
    timesFrom = cNone;
    runningOrder = cNone;
    NotifyChanged();
}

void ClassGroup::SetName(const char* newName) {
    char bounded[cNameSize];
    // Cut to the field's size before comparing, so an overlong name whose stored part is unchanged
    // counts as no change. Null is taken as an empty name.
    SafeStrCopy(bounded, newName ? newName : "", sizeof bounded);
    if (strcmp(bounded, name) == 0)
        return;
    StoreName(bounded);
    NotifyChanged();
}

void ClassGroup::SetTimesFrom(uint8_t classIndex) {
    if (timesFrom == classIndex)
        return;
    timesFrom = classIndex;
    NotifyChanged();
}

void ClassGroup::SetRunningOrder(uint8_t order) {
    if (runningOrder == order)
        return;
    runningOrder = order;
    NotifyChanged();
}

std::string ClassGroup::GetDisplayName() const {
    return "<" + std::string(name) + ">";
}

// Only the classes move; this group keeps its name, times-from class and running order. The other
// must be a different group, since its reset clears the classes. AddClass is silent, so the change
// is reported at the end.
void ClassGroup::Absorb(ClassGroup& other) {
    for (uint8_t classIndex = 0; classIndex < cMaxClasses; ++classIndex)
        if (other.HasClass(classIndex))
            AddClass(classIndex);
    other.Reset();
    NotifyChanged();
}

void ClassGroup::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Meeting);
    writer.U32(cRecordSize);
    // The class set as it lies in memory: its bit count, padding, then the 64 bits.
    writer.U8(classes.GetNoBits());
    const uint8_t reserved[cReservedBytes] = {};
    writer.Bytes(reserved, sizeof reserved);
    uint64_t bits = classes.GetBits();
    writer.U32(static_cast<uint32_t>(bits));
    writer.U32(static_cast<uint32_t>(bits >> 32));
    writer.Bytes(name, cNameSize);
    writer.U8(timesFrom);
    writer.U8(runningOrder);
    NotifySaved();
}

uint32_t ClassGroup::ReadRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Meeting);
    uint8_t set[1 + cReservedBytes + 8];
    if (reader.Bytes(set, sizeof set)) {
        uint64_t bits = 0;
        // The lowest byte is stored first, so the value is built from the last byte down: 34 12
        // followed by zeros gives 0x1234.
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | set[1 + cReservedBytes + i];
        classes.Assign(set[0], bits);
    }
    if (reader.Text(name, cNameSize))
        StoreName(name);  // a stored tail after the terminator is dropped
    reader.U8(timesFrom);
    reader.U8(runningOrder);
    uint32_t size = reader.Finish();
    NotifySaved();
    return size;
}
