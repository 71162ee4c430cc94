/*
 * Holds the round's races and keeps the race count in step with which of them have cars. Drivers
 * are placed by the race and car number they carry, while removing or reordering recounts from the
 * races themselves. Changes made by the table and by its races go through the same file-wide
 * notifier, so one hook hears both. A running race refuses changes to its layout, so the current
 * race has to be cleared before the table is cleared or reordered. ReadRecord and PassRecord share
 * one reader for the stored block.
 */
#include "model/meeting/RaceTable.h"

#include <algorithm>
#include <vector>

#include "model/meeting/Driver.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/FileFunctions.h"

namespace {

ChangeNotifier notifier;

// The table block counts its 16-bit race count as one byte; its reader therefore goes by the count
// and not by the generic rule, which would misread an empty table.
template <class Value>
Value ReadLittle(RecordInput* file) {
    // The least significant byte comes first in the file, so the loop starts at the last one: 0x34
    // 0x12 gives 0x1234 on a machine of either byte order. A null file fails like a short read,
    // which lets ReadBlock use the pointer afterwards.
    uint8_t bytes[sizeof(Value)];
    if (!file || !file->Read(bytes, sizeof bytes))
        throw FileLoadException("", FileKind_Meeting);
    Value value = 0;
    for (size_t i = sizeof(Value); i-- > 0;)
        value = static_cast<Value>((value << 8) | bytes[i]);
    return value;
}

}  // namespace

RaceTable::RaceTable() {
    QuietConstruction quiet(notifier);
    Clear();
    Race::SetChangedCallback(&RaceTable::OnRaceChanged);
}

void RaceTable::SetChangedCallback(ChangeHook callback) {
    notifier.SetHook(callback);
}

void RaceTable::OnRaceChanged(bool saved) {
    notifier.Notify(saved);
}

void RaceTable::NotifyChanged() const {
    notifier.NotifyChanged();
}

void RaceTable::NotifySaved() const {
    notifier.NotifySaved();
}

Race RaceTable::GetRace(uint8_t race) const {
    if (race >= cMaxNoOfRaces)
        throw InvalidValueException("race number", race);
    return races[race];
}

Race& RaceTable::GetRaceRecord(uint8_t race) {
    if (race >= cMaxNoOfRaces)
        throw InvalidRaceException(cMaxNoOfRaces);
    return races[race];
}

const Race& RaceTable::GetRaceRecord(uint8_t race) const {
    if (race >= cMaxNoOfRaces)
        throw InvalidRaceException(cMaxNoOfRaces);
    return races[race];
}

int16_t RaceTable::GetMember(uint8_t race, uint8_t slot) const {
    return GetRaceRecord(race).GetMember(slot);
}

uint8_t RaceTable::NextRace(uint8_t race) const {
    // The sum is an int, so 255 does not wrap: with 5 races 3 gives 4, while 4 and 255 both give
    // 0.
    return race + 1 >= raceCount ? 0 : race + 1;
}

uint8_t RaceTable::PrevRace(uint8_t race) const {
    // Without races the last index would be 0 - 1, which is 255 in a byte.
    if (raceCount == 0)
        return 0;
    return race == 0 || race >= raceCount ? raceCount - 1 : race - 1;
}

void RaceTable::Clear() {
    // Checked first, so that a refused clear leaves every race as it was.
    if (std::any_of(std::begin(races), std::end(races), [](const Race& r) { return r.IsRunning(); }))
        throw VantrelException(MessageCode_TimingRunning);
    for (Race& race : races)
        race.Clear();
    raceCount = 0;
    NotifyChanged();
}

void RaceTable::SetCurrentRace(uint8_t race) {
    // The old race is stopped first, as its index is about to be overwritten and it would stay
    // running.
    if (HasCurrentRace())
        ClearCurrentRace();
    currentRace = race;
    if (race < cMaxNoOfRaces)
        races[race].SetRunning();
}

void RaceTable::ClearCurrentRace() {
    if (currentRace < cMaxNoOfRaces)
        races[currentRace].SetStopped();
    currentRace = cNone;
}

void RaceTable::AddDriver(const Driver& driver) {
    uint8_t race = driver.GetRace();
    // Member 0 is no member: it never takes a car slot.
    if (race >= cMaxNoOfRaces || driver.GetCarNo() >= Race::cMaxNoOfCars || driver.GetMemberNumber() == 0)
        return;
    races[race].AddDriver(driver);
    // The count can only grow here: race 4 raises a count of 2 to 5, while race 0 leaves 5 alone.
    raceCount = std::max<uint8_t>(raceCount, race + 1);
}

void RaceTable::AddDriverSetClass(const Driver& driver) {
    uint8_t race = driver.GetRace();
    if (race >= cMaxNoOfRaces || driver.GetCarNo() >= Race::cMaxNoOfCars)
        return;
    Race& target = races[race];
    target.AddDriverSetClass(driver);
    raceCount = std::max<uint8_t>(raceCount, race + 1);
    NotifyChanged();
    // The letter comes after the driver, because it is sought within the group that placing him
    // may just have set. When the group uses all 20 letters, 255 is stored and the race stays
    // without one.
    if (target.GetFinalLetterIndex() == Race::cNone)
        target.SetFinalLetter(GetFreeFinalLetter(target.GetClassGroup()));
}

int16_t RaceTable::RemoveDriver(uint8_t race, uint8_t slot) {
    if (race >= cMaxNoOfRaces || slot >= Race::cMaxNoOfCars)
        return 0;
    Race& target = races[race];
    int16_t member = target.GetMember(slot);
    target.ClearSlot(slot);
    // An emptied race gives up its group and letter, so GetFreeFinalLetter can hand that letter
    // out again. It keeps its place: emptying race 2 of 5 leaves the count at 5.
    if (target.GetCarCount() == 0)
        target.Clear();
    raceCount = CountRaces();
    NotifyChanged();
    return member;
}

uint8_t RaceTable::CountRaces() const {
    for (int race = cMaxNoOfRaces - 1; race >= 0; --race)
        if (races[race].GetCarCount() != 0)
            return static_cast<uint8_t>(race + 1);
    return 0;
}

uint8_t RaceTable::GetFreeFinalLetter(uint8_t group) const {
    for (uint8_t letter = 0; letter < cMaxNoOfRaces; ++letter) {
        bool used = std::any_of(std::begin(races), std::end(races), [&](const Race& r) {
            return r.GetClassGroup() == group && r.GetFinalLetterIndex() == letter;
        });
        if (!used)
            return letter;
    }
    return cNone;
}

void RaceTable::Reorder(const uint8_t (&order)[cMaxNoOfRaces]) {
    if (std::any_of(std::begin(races), std::end(races), [](const Race& r) { return r.IsRunning(); }))
        throw VantrelException(MessageCode_TimingRunning);
    // Races are taken from a copy, since an old race may be needed after its place was
    // overwritten: with order 1, 0, 255 race 1 takes old race 0, which place 0 no longer holds.
    Race copy[cMaxNoOfRaces];
    std::copy(std::begin(races), std::end(races), copy);
    for (uint8_t j = 0; j < cMaxNoOfRaces && order[j] != cNone; ++j) {
        if (order[j] >= cMaxNoOfRaces)
            continue;
        races[j] = copy[order[j]];
        std::vector<Driver*> drivers;
        races[j].GetDrivers(drivers);
        for (Driver* driver : drivers)
            driver->SetRace(j);
    }
    raceCount = CountRaces();
    NotifyChanged();
}

uint32_t RaceTable::GetRecordSize() const {
    return 1 + Race::cRecordSize * raceCount;
}

void RaceTable::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Meeting);
    writer.U32(GetRecordSize());
    writer.U16(raceCount);
    for (uint8_t race = 0; race < raceCount; ++race)
        races[race].WriteRecord(file);
    NotifySaved();
}

namespace {

// The size value, then, when it states a byte, the race count and the race records, read by
// readRaces (count, file), which gives their size values added up; then what the size value has
// beyond them is skipped. Gives the size value.
template <class ReadRaces>
uint32_t ReadBlock(RecordInput* file, ReadRaces&& readRaces) {
    uint32_t size = ReadLittle<uint32_t>(file);
    // 64 bits wide, because as many as 65535 sizes of 32 bits each are added up.
    uint64_t consumed = 0;
    if (size >= 1) {
        uint16_t count = ReadLittle<uint16_t>(file);
        consumed = 2 + readRaces(count, file);
    }
    // Three races of size 2 give 8 consumed against a stated 7, so nothing is skipped; a stated 12
    // would skip 4.
    if (consumed < size && !file->Skip(size - consumed))
        throw FileLoadException("", FileKind_Meeting);
    return size;
}

}  // namespace

uint32_t RaceTable::ReadRecord(RecordInput* file) {
    uint32_t size = ReadBlock(file, [this](uint16_t count, RecordInput* races) {
        raceCount = static_cast<uint8_t>(std::min<uint16_t>(count, cMaxNoOfRaces));
        // A count of 25 keeps 20 races, and the last five records go into scratch so that the file
        // position stays in step.
        Race scratch;
        uint64_t sizes = 0;
        for (uint16_t race = 0; race < count; ++race)
            sizes += (race < cMaxNoOfRaces ? this->races[race] : scratch).ReadRecord(races);
        return sizes;
    });
    NotifySaved();
    return size;
}

uint32_t RaceTable::PassRecord(RecordInput* file) {
    return ReadBlock(file, [](uint16_t count, RecordInput* races) {
        uint64_t sizes = 0;
        for (uint16_t race = 0; race < count; ++race)
            sizes += RecordReader(races, FileKind_Meeting).Finish();
        return sizes;
    });
}
