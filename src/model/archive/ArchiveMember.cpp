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

ChangeNotifier notifier;

constexpr int32_t cMaxAssociationNumber = 32767;

// The flag bytes equal to 1 among the eight of a word (the first byte in the file the lowest), as
// the top bit of each: a byte is 1 exactly when its xor with 1 is 0.
uint64_t SetFlags(uint64_t word) {
    constexpr uint64_t cOnes = 0x0101010101010101, cLow7 = 0x7F7F7F7F7F7F7F7F;
    uint64_t x = word ^ cOnes;
    return ~(((x & cLow7) + cLow7) | x) & ~cLow7;
}

uint64_t LittleWord(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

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
    if (IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    *this = ArchiveMember();
    NotifyChanged();
}

template <class T>
bool ArchiveMember::Change(T& field, T value) {
    if (field == value)
        return false;
    field = value;
    NotifyChanged();
    return true;
}

// The number and transponder identify a member's car while its race runs.
template <class T>
void ArchiveMember::ChangeUnlocked(T& field, T value) {
    if (field != value && IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    Change(field, value);
}

void ArchiveMember::SetName(const char* newName) {
    char bounded[cNameSize];
    SafeStrCopy(bounded, newName ? newName : "", cNameSize);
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
    if (value != transponder && IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    if (value != 0 && (value < cMinTransponder || value > cMaxTransponder))
        throw InvalidValueException("transponder number", static_cast<int32_t>(value));
    Change(transponder, value);
}

bool ArchiveMember::SetAbility(int32_t value) {
    if (value < 0 || value > cMaxAbility)
        throw InvalidValueException("ability", value);
    return Change(ability, static_cast<uint8_t>(value));
}

std::string ArchiveMember::GetFirstName() const {
    const char* space = strchr(name, ' ');
    return space ? std::string(name, space) : std::string();
}

std::string ArchiveMember::GetSurname() const {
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
        if (!text.empty())
            piece.insert(0, separator ? separator : "");
        if (text.size() + piece.size() >= length)
            break;
        text += piece;
    }
    return text;
}

uint32_t ArchiveMember::GetRecordSize() const {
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
    writer.Bytes(name, cNameSize);
    uint8_t flags[cCrystalFlagCount] = {};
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

// Most flags are clear: they are looked at eight at a time, the last word being the eight that end
// at the last flag, less those looked at already.
void ArchiveMember::AddFlaggedCrystals(const uint8_t* flags) {
    auto addSet = [this](uint64_t set, unsigned first) {
        for (; set != 0; set &= set - 1)
            crystals.Add(static_cast<uint8_t>(first + std::countr_zero(set) / 8));
    };
    constexpr unsigned cWholeWords = cCrystalFlagCount / 8 * 8, cTail = cCrystalFlagCount - cWholeWords;
    for (unsigned first = 0; first < cWholeWords; first += 8)
        addSet(SetFlags(LittleWord(flags + first)), first);
    addSet(SetFlags(LittleWord(flags + cCrystalFlagCount - 8)) >> (8 * (8 - cTail)), cWholeWords);
}

uint32_t ArchiveMember::ReadRecord(RecordInput* file) {
    if (IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    RecordReader reader(file, FileKind_Archive);
    uint16_t flagCount = 0;
    // Always 46 flag bytes, whatever the count says; a larger count's surplus is skipped.
    if (reader.Fields(number, associationNumber, transponder, classIndex, formula, ability, carMake, name, flagCount))
        if (const uint8_t* flags = reader.CountedView(std::max<uint16_t>(flagCount, cCrystalFlagCount)))
            AddFlaggedCrystals(flags);
    uint16_t count = 0;
    if (reader.Fields(memberType, count))
        if (const uint8_t* listed = reader.CountedView(count))
            for (uint16_t i = 0; i < count; ++i)
                crystals.Add(listed[i]);
    uint32_t size = reader.Finish();
    NotifySaved();
    return size;
}
