/*
 * Keeps a race's class group, final letter and the member number in each car slot, where 0 means
 * empty. Slots hold numbers, not drivers, so booked drivers are looked up in the meeting whenever
 * they are needed. While a race runs, its drivers and archive members are locked and the methods
 * that change its fields throw before touching them. BuildGraph turns the drivers' lap times into
 * chart points.
 */
#include "model/meeting/Race.h"

#include <algorithm>
#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"

namespace {

// Shared by all races, so a hook is set for all of them at once.
ChangeNotifier notifier;

// One car of a lap chart: its lap times and its value on the lap being placed.
struct ChartCar {
    uint8_t slot;
    const RaceResult* result;
    uint32_t value = 0;

    bool HasLap(size_t lap) const { return result->GetLapCount() > lap; }
};

}  // namespace

Race::Race() {
    QuietConstruction quiet(notifier);
    Clear();
}

void Race::SetChangedCallback(ChangeHook callback) {
    notifier.SetHook(callback);
}

void Race::RefuseWhileRunning() const {
    if (IsRunning())
        throw VantrelException(MessageCode_TimingRunning);
}

void Race::Clear() {
    RefuseWhileRunning();
    classGroup = cNone;
    finalLetter = cNone;
    std::fill(std::begin(members), std::end(members), 0);
    notifier.NotifyChanged();
}

char Race::GetFinalLetter() const {
    return finalLetter == cNone ? '?' : static_cast<char>('A' + finalLetter);
}

void Race::SetClassGroup(uint8_t group) {
    RefuseWhileRunning();
    classGroup = group;
    notifier.NotifyChanged();
}

void Race::SetFinalLetter(uint8_t letterIndex) {
    RefuseWhileRunning();
    finalLetter = letterIndex;
    notifier.NotifyChanged();
}

int16_t Race::GetMember(uint8_t slot) const {
    if (slot >= cMaxNoOfCars)
        throw InvalidValueException("car number", slot + 1);
    return members[slot];
}

void Race::ClearSlot(uint8_t slot) {
    RefuseWhileRunning();
    if (slot < cMaxNoOfCars)
        members[slot] = 0;
}

void Race::AddDriver(const Driver& driver) {
    RefuseWhileRunning();
    uint8_t slot = driver.GetCarNo();
    uint16_t member = driver.GetMemberNumber();
    // Numbers above 32767 turn negative here and are restored by the uint16_t cast at lookup:
    // 40000 is kept as -25536. A slot out of range or the number 0xFFFF leaves the slots as they
    // were.
    if (slot < cMaxNoOfCars && member != 0xFFFF)
        members[slot] = static_cast<int16_t>(member);
}

void Race::AddDriverSetClass(const Driver& driver) {
    AddDriver(driver);
    // A group already set is kept, so a later driver of another class does not change it.
    if (classGroup == cNone)
        SetClassGroup(gMeeting.GetClassGroupOfClass(driver.GetArchiveClass()));
}

uint8_t Race::GetCarCount() const {
    auto occupied = std::count_if(std::begin(members), std::end(members), [](int16_t m) { return m != 0; });
    return static_cast<uint8_t>(occupied);
}

uint8_t Race::GetHighestUsedSlot() const {
    // The index is an int because an unsigned one would never fall below 0. With cars in slots 0
    // and 4 the result is 4, though GetCarCount gives 2.
    for (int slot = cMaxNoOfCars - 1; slot >= 0; --slot)
        if (members[slot] != 0)
            return static_cast<uint8_t>(slot);
    return cNone;
}

template <class Action>
void Race::ForEachBookedDriver(Action&& action) const {
    for (uint8_t slot = 0; slot < cMaxNoOfCars; ++slot) {
        if (members[slot] == 0)
            continue;
        Driver* driver = nullptr;
        try {
            // Only the lookup is inside the try: a member who is not booked is passed over, while
            // an exception from the action reaches the caller.
            driver = &gMeeting.GetBookedDriver(static_cast<uint16_t>(members[slot]));
        } catch (const VantrelException&) {
            continue;
        }
        action(slot, *driver);
    }
}

void Race::GetDrivers(std::vector<Driver*>& drivers) const {
    // Appends without clearing the list; the meeting still owns the drivers.
    ForEachBookedDriver([&](uint8_t, Driver& driver) { drivers.push_back(&driver); });
}

namespace {

// Locks or unlocks the slot's booked driver and its archive member, each skipped when not found.
void SetSlotLock(int16_t member, bool lock) {
    if (member == 0)
        return;
    uint16_t number = static_cast<uint16_t>(member);
    try {
        Driver& driver = gMeeting.GetBookedDriver(number);
        lock ? driver.Lock() : driver.Unlock();
    } catch (const VantrelException&) {
    }
    try {
        ArchiveMember& archived = gArchive.GetMember(number);
        lock ? archived.Lock() : archived.Unlock();
    } catch (const VantrelException&) {
    }
}

}  // namespace

void Race::SetRunning() {
    // A restart gives back the earlier start's locks before taking new ones.
    if (IsRunning())
        SetStopped();
    running = 1;
    for (int16_t member : members)
        SetSlotLock(member, true);
}

void Race::SetStopped() {
    running = 0;
    for (int16_t member : members)
        SetSlotLock(member, false);
}

void Race::BuildGraph(LapChartSink& graph, uint8_t meetingRound) const {
    std::vector<ChartCar> cars;
    ForEachBookedDriver([&](uint8_t slot, Driver& driver) {
        try {
            cars.push_back({slot, &driver.GetRoundResult(meetingRound)});
        } catch (const VantrelException&) {
        }
    });
    const uint8_t kind = graph.GetKind();
    const uint8_t axis = graph.GetAxisSetting();
    for (size_t lap = 0; std::any_of(cars.begin(), cars.end(), [&](const ChartCar& c) { return c.HasLap(lap); });
         ++lap) {
        std::vector<const ChartCar*> order;
        for (ChartCar& car : cars) {
            if (car.HasLap(lap)) {
                uint32_t time = car.result->GetLapTime(static_cast<uint16_t>(lap));
                // Kind 1 adds up the laps, kinds 2 and 255 take the lap alone, and otherwise all
                // values are 0, which leaves the cars in slot order.
                car.value = kind == 1 ? car.value + time : (kind == 2 || kind == 255) ? time : 0;
            }
            // Cars without this lap go behind those with it, so the drawing loop can stop at the
            // first of them; equal values keep slot order. In kind 1, laps of 20 and 21 against 19
            // and 23 total 20 to 19, then 41 to 42, so the first car moves from second place to
            // first.
            auto place = std::find_if(order.begin(), order.end(), [&](const ChartCar* placed) {
                return !placed->HasLap(lap) || (car.HasLap(lap) && placed->value > car.value);
            });
            order.insert(place, &car);
        }
        for (size_t i = 0; i < order.size() && order[i]->HasLap(lap); ++i) {
            const ChartCar& car = *order[i];
            std::string name = "Car " + std::to_string(car.slot + 1);
            int32_t y = axis == 0 ? static_cast<int32_t>(i + 1) : axis == 1 ? static_cast<int32_t>(car.value) : 0;
            graph.AddPoint(car.slot, name.c_str(), static_cast<int32_t>(lap + 1), y);
        }
    }
}

void Race::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Meeting);
    writer.U32(cRecordSize);
    writer.U8(classGroup);
    writer.U8(finalLetter);
    notifier.NotifySaved();
}

uint32_t Race::ReadRecord(RecordInput* file) {
    RefuseWhileRunning();
    RecordReader reader(file, FileKind_Meeting);
    reader.U8(classGroup);
    reader.U8(finalLetter);
    uint32_t size = reader.Finish();
    // The record has no slots, so reading leaves the members alone. What was read matches the
    // file, hence saved and not changed.
    notifier.NotifySaved();
    return size;
}
