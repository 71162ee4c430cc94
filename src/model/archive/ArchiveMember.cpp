/*
 * Keeps one member's values, guards changes to them and moves them to and from the archive's
 * binary record. Setters test range and race lock where these apply, then store and report only a
 * real difference. Reports go through a single notifier shared by the whole file, and a member
 * that is not held sends none. The record carries crystals twice, as flags for the low numbers and
 * as a full list, and ReadRecord joins the two through a bit set so that none is added twice.
 * WriteRecord and ReadRecord must keep the same field order.
 */
#include "model/archive/ArchiveMember.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <strings.h>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"

namespace {

// One notifier serves all members, so its hook and enabled state are not kept per member.
ChangeNotifier notifier;

// The largest int16_t, so the narrowing in SetAssociationNumber cannot alter a value that passed
// the check.
constexpr int32_t cMaxAssociationNumber = 32767;

using Bytes16 = int8_t __attribute__((vector_size(16)));

// Bit i set when bytes[i] is 1, for 16 bytes: compared all at once, each byte equal to 1 keeps its
// bit of the weights, and a multiply adds up each half's eight bytes in its top byte.
uint32_t FlagsOf16(const uint8_t* bytes) {
    // The lanes are signed, so -128 is how bit 7 (0x80) is written.
    constexpr Bytes16 cWeights = {1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128};
    constexpr uint64_t cAddBytes = 0x0101010101010101;
    Bytes16 loaded;
    std::memcpy(&loaded, bytes, sizeof loaded);
    // A lane that equals 1 compares to all ones and keeps its weight; any other byte, 2 included,
    // gives 0.
    Bytes16 bits = (loaded == 1) & cWeights;
    uint64_t halves[2];
    std::memcpy(halves, &bits, sizeof halves);
    // With bytes 0 and 3 set, the low half holds 1 and 8, and its top byte becomes 9, which is
    // bits 0 and 3. The weights of a half add up to 255 at most, so no sum carries into the next
    // byte.
    return static_cast<uint32_t>((halves[0] * cAddBytes) >> 56 | (halves[1] * cAddBytes) >> 56 << 8);
}

// The crystals whose byte of a record's 46 flags is 1, as a bit set: looked at sixteen at a time, the
// last sixteen being those that end at the last flag, less those looked at already.
uint64_t FlaggedCrystals(const uint8_t* flags) {
    constexpr uint16_t cFlags = ArchiveMember::cCrystalFlagCount;
    // These bounds keep the last window from leaving a gap after flag 31 and the shift below from
    // going negative.
    static_assert(cFlags > 32 && cFlags <= 48);
    // With 46 flags the last window starts at 30; shifting it right by 2 drops flags 30 and 31,
    // and flags 32 to 45 land on bits 32 to 45.
    return FlagsOf16(flags) | uint64_t{FlagsOf16(flags + 16)} << 16 |
           uint64_t{FlagsOf16(flags + cFlags - 16) >> (48 - cFlags)} << 32;
}

// The crystals of a member being read, a bit for each crystal number, so each is added once without
// a search of the list for it.
class CrystalBits {
public:
    explicit CrystalBits(const MemberCrystals& crystals) {
        for (uint8_t crystal : crystals)
            Set(crystal);
    }
    // False when the crystal's bit was set already.
    bool Set(uint8_t crystal) {
        // Crystal 70 is bit 6 of word 1.
        uint64_t& word = words[crystal / 64];
        uint64_t bit = uint64_t{1} << (crystal % 64);
        bool fresh = (word & bit) == 0;
        word |= bit;
        return fresh;
    }
    // Sets the bits of the crystals below 64 in set; gives those of them that were not set already.
    uint64_t SetLow(uint64_t set) {
        // Must be worked out before the word is updated, or nothing would look new.
        uint64_t fresh = set & ~words[0];
        words[0] |= set;
        return fresh;
    }

private:
    // Four words of 64 bits cover all 256 values of a uint8_t, so no index needs a range check.
    uint64_t words[4] = {};
};

}  // namespace

ArchiveMember::ArchiveMember() = default;

ArchiveMember::ArchiveMember(uint16_t number, const char* name, uint8_t classIndex, uint8_t formula, int32_t ability,
                             const std::vector<uint8_t>& crystals, uint8_t carMake, uint8_t memberType,
                             uint32_t transponder, int32_t associationNumber)
    : number(number) {
    SetName(name);
    SetClass(classIndex);
    SetFormula(formula);
    SetAbility(ability);
    SetCrystals(crystals);
    SetCarMake(carMake);
    SetMemberType(memberType);
    SetTransponder(transponder);
    SetAssociationNumber(associationNumber);
}

void ArchiveMember::SetChangedHook(void (*hook)(bool saved)) {
    notifier.SetHook(hook);
}

void ArchiveMember::ResumeNotifications() {
    notifier.SetEnabled(true);
}

void ArchiveMember::NotifyChanged() const {
    if (held)
        notifier.NotifyChanged();
}

void ArchiveMember::NotifySaved() const {
    if (held)
        notifier.NotifySaved();
}

void ArchiveMember::Reset() {
    // Tested before anything is overwritten, so a refused reset leaves the member as it was.
    if (IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    *this = ArchiveMember();
    NotifyChanged();
}

template <class T>
bool ArchiveMember::Change(T& field, T value) {
    // An equal value neither stores nor reports, so setting the same value again does not mark
    // anything as changed.
    if (field == value)
        return false;
    field = value;
    NotifyChanged();
    return true;
}

// The number and transponder identify a member's car while its race runs.
template <class T>
void ArchiveMember::ChangeUnlocked(T& field, T value) {
    // Setting the value already held is allowed even while locked.
    if (field != value && IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    Change(field, value);
}

void ArchiveMember::SetName(const char* newName) {
    char bounded[cNameSize];
    SafeStrCopy(bounded, newName ? newName : "", cNameSize);
    // Compares the name as cut to fit, so giving the same overlong name twice reports one change.
    if (strcmp(bounded, name) == 0)
        return;
    // Bytes after the terminator keep what they held, as stored names always have.
    memcpy(name, bounded, strlen(bounded) + 1);
    NotifyChanged();
}

void ArchiveMember::SetClass(uint8_t value) {
    Change(classIndex, value);
}

void ArchiveMember::SetFormula(uint8_t value) {
    Change(formula, value);
}

void ArchiveMember::SetCarMake(uint8_t value) {
    Change(carMake, value);
}

void ArchiveMember::SetMemberType(uint8_t value) {
    Change(memberType, value);
}

void ArchiveMember::SetAssociationNumber(int32_t value) {
    if (value < 0 || value > cMaxAssociationNumber) {
        std::string what = std::string(GetRegionString(0)) + " number";
        throw InvalidValueException(what.c_str(), value);
    }
    Change(associationNumber, static_cast<int16_t>(value));
}

void ArchiveMember::SetNumber(uint16_t value) {
    ChangeUnlocked(number, value);
}

void ArchiveMember::SetTransponder(uint32_t value) {
    // Comes before the range test, so while locked even an out-of-range value raises the timing
    // code.
    if (value != transponder && IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    if (value != 0 && (value < cMinTransponder || value > cMaxTransponder))
        throw InvalidValueException("transponder number", static_cast<int32_t>(value));
    Change(transponder, value);
}

bool ArchiveMember::SetAbility(int32_t value) {
    // Checked as int32_t before narrowing; 300 would otherwise be stored as 44.
    if (value < 0 || value > cMaxAbility)
        throw InvalidValueException("ability", value);
    return Change(ability, static_cast<uint8_t>(value));
}

std::string ArchiveMember::GetFirstName() const {
    const char* space = strchr(name, ' ');
    return space ? std::string(name, space) : std::string();
}

std::string ArchiveMember::GetSurname() const {
    // Words between the first and last space belong to neither part: "Ann van Berg" gives "Ann"
    // and "Berg", and so ties with "Ann Berg" when sorting.
    const char* space = strrchr(name, ' ');
    return space ? std::string(space + 1) : std::string(name);
}

bool ArchiveMember::SortsBeforeByName(const ArchiveMember* other) const {
    if (!other)
        throw VantrelException(MessageCode_InvalidArchiveNumber);
    int surnames = strcasecmp(GetSurname().c_str(), other->GetSurname().c_str());
    if (surnames != 0)
        return surnames < 0;
    return strcasecmp(GetFirstName().c_str(), other->GetFirstName().c_str()) <= 0;
}

std::string ArchiveMember::GetFormulaText() const {
    return formula == cNone ? std::string() : "F" + std::to_string(formula + 1);
}

bool ArchiveMember::HasCrystal(uint8_t crystal) const {
    return crystals.Contains(crystal);
}

void ArchiveMember::AddCrystal(uint8_t crystal) {
    if (crystals.Add(crystal))
        NotifyChanged();
}

void ArchiveMember::RemoveCrystal(uint8_t crystal) {
    if (crystals.Remove(crystal))
        NotifyChanged();
}

bool ArchiveMember::ToggleCrystal(uint8_t crystal) {
    if (HasCrystal(crystal)) {
        RemoveCrystal(crystal);
        return false;
    }
    AddCrystal(crystal);
    return true;
}

void ArchiveMember::SetCrystals(const std::vector<uint8_t>& list) {
    // The old set is kept for comparison so that the whole replacement reports once at most;
    // AddCrystal would report for each crystal.
    MemberCrystals old = crystals;
    crystals.Clear();
    for (uint8_t crystal : list)
        crystals.Add(crystal);
    if (crystals != old)
        NotifyChanged();
}

void ArchiveMember::ClearCrystals() {
    if (crystals.empty())
        return;
    crystals.Clear();
    NotifyChanged();
}

std::string ArchiveMember::GetCrystalsText(size_t length, bool asLabels, const char* separator) const {
    // Sorts a copy, so the member's own order, which WriteRecord stores, is untouched.
    std::vector<uint8_t> ascending(crystals.begin(), crystals.end());
    std::sort(ascending.begin(), ascending.end());
    std::string text;
    for (uint8_t crystal : ascending) {
        std::string piece;
        if (asLabels) {
            piece = gCrystalDatabase.GetCrystalLabel(crystal);
        } else if (const char* frequency = gCrystalDatabase.GetCrystalFrequency(crystal)) {
            piece = frequency;
        }
        if (piece.empty())
            continue;
        // The separator joins the piece before the length test, so a piece that does not fit
        // leaves no dangling separator.
        if (!text.empty())
            piece.insert(0, separator ? separator : "");
        // With length 10, separator ", " and pieces "12", "34" and "56", the text grows to 2, then
        // 6 characters; the third would make 10, so the result is "12, 34".
        if (text.size() + piece.size() >= length)
            break;
        text += piece;
    }
    return text;
}

uint32_t ArchiveMember::GetRecordSize() const {
    // The fixed fields take 84 bytes: 12 up to the car make, 21 of name, 2 + 46 of flags, 1 of
    // member type and 2 of list count. The leading size value itself is not counted. Three
    // crystals give 87.
    return static_cast<uint16_t>(84 + crystals.size());
}

void ArchiveMember::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Archive);
    writer.U32(GetRecordSize());
    writer.U16(number);
    writer.I16(associationNumber);
    writer.U32(transponder);
    writer.U8(classIndex);
    writer.U8(formula);
    writer.U8(ability);
    writer.U8(carMake);
    // Writes the whole array, including what lies after the terminator, so the record's length
    // does not depend on the name.
    writer.Bytes(name, cNameSize);
    uint8_t flags[cCrystalFlagCount] = {};
    // Crystals from 46 up have no flag and are kept by the list alone, which repeats the low ones
    // as well.
    for (uint8_t crystal : crystals)
        if (crystal < cCrystalFlagCount)
            flags[crystal] = 1;
    writer.U16(cCrystalFlagCount);
    writer.Bytes(flags, cCrystalFlagCount);
    writer.U8(memberType);
    writer.U16(static_cast<uint16_t>(crystals.size()));
    writer.Bytes(crystals.begin(), crystals.size());
    NotifySaved();
}

uint32_t ArchiveMember::ReadRecord(RecordInput* file) {
    // Refused before anything is read, so neither the member nor the file position changes.
    if (IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    RecordReader reader(file, FileKind_Archive);
    // The flagged crystals in ascending order, then those of the list in its order, each once.
    CrystalBits added(crystals);
    // Each pass takes the lowest set bit and clears it. Crystals 3 and 5 make 40: the first pass
    // gives 3 and leaves 40 & 39 = 32, the second gives 5.
    uint16_t flagCount = 0;
    // Always 46 flag bytes, whatever the count says; a larger count's surplus is skipped.
    if (reader.Fields(number, associationNumber, transponder, classIndex, formula, ability, carMake, name, flagCount))
        if (const uint8_t* flags = reader.CountedView(std::max<uint16_t>(flagCount, cCrystalFlagCount)))
            for (uint64_t fresh = added.SetLow(FlaggedCrystals(flags)); fresh != 0; fresh &= fresh - 1)
                crystals.Append(static_cast<uint8_t>(std::countr_zero(fresh)));
    // The list adds only what the flags did not. A member written with crystals 50, 3 reads back
    // as 3, 50, because 3 came from its flag.
    uint16_t count = 0;
    if (reader.Fields(memberType, count))
        if (const uint8_t* listed = reader.CountedView(count))
            for (uint16_t i = 0; i < count; ++i)
                if (added.Set(listed[i]))
                    crystals.Append(listed[i]);
    uint32_t size = reader.Finish();
    NotifySaved();
    return size;
}
