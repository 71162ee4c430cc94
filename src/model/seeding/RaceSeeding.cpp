#include "model/seeding/RaceSeeding.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/CrystalSorter.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/CrystalDatabase.h"
#include "runtime/errors/Exceptions.h"

namespace {

constexpr uint8_t cMaxRaceSize = Race::cMaxNoOfCars;
constexpr uint8_t cMaxSlot = Race::cMaxNoOfCars - 1;
constexpr uint8_t cMaxRace = Meeting::cMaxNoOfRaces - 1;

void CheckRaceSize(uint8_t size) {
    if (size == 0 || size > cMaxRaceSize)
        throw InvalidValueException("race size", size);
}

[[noreturn]] void ThrowTooManyRaces(uint8_t size) {
    throw InvalidValueException("race size, as this will generate too many races", size);
}

// A place of the race table: a car slot of one of its races.
bool IsPlace(uint8_t race, uint8_t slot) {
    return race <= cMaxRace && slot <= cMaxSlot;
}

// A sort that would empty the race table and place nobody; the results of no qualifying rounds are none.
[[noreturn]] void ThrowNothingToSort(uint8_t order, uint8_t qualifyingRounds) {
    const bool onQualifying = order == DriverOrder_OverallQualifying || order == DriverOrder_QualifyingWithResults;
    if (onQualifying && qualifyingRounds == 0)
        throw VantrelException(MessageCode_NoQualifyingRounds);
    throw NoDriversToSortException();
}

}  // namespace

uint8_t Meeting::GetSortState() {
    if (!IsLoaded())
        throw NoMeetingException();
    if (IsRaceRunning())
        throw VantrelException(MessageCode_TimingRunning);
    // Qualifying's rounds all over (run, or cut to those run) leave it complete, whichever race is next.
    if (phase == MeetingPhase_Qualifying && IsPhaseOver())
        return qualifyingRounds != 0 ? SortState_SortFinals : SortState_NoQualifyingRounds;
    // Past the first race of the phase, or a race of its round run whichever race is next, it is under way.
    if (currentRace != 0 || currentRound != 0 || HasAnyRaceRunInRound()) {
        if (phase == MeetingPhase_Qualifying)
            return SortState_QualifyingIncomplete;
        if (phase == MeetingPhase_Finals)
            return SortState_FinalsUnderWay;
    } else if (phase == MeetingPhase_Qualifying) {
        return SortState_SortHeats;
    } else if (phase == MeetingPhase_Finals) {
        return SortState_SortFinals;
    }
    return SortState_NothingToSort;
}

void Meeting::SortRaces() {
    if (IsRaceRunning())
        throw VantrelException(MessageCode_TimingRunning);
    const RaceSortInfo& info = raceSortInfo;
    bool switchPhase = info.GetSortMode() == MeetingPhase_Finals && phase == MeetingPhase_Qualifying;
    uint8_t sortPhase = switchPhase ? uint8_t(MeetingPhase_Finals) : phase;
    std::vector<uint8_t> groups;
    GetClassRunningOrder(groups);
    bool regenerate = info.GetSortType() != DriverOrder_KeepRaces;
    // A sort that cannot be done is refused before anything changes, so the old races stay.
    if (regenerate) {
        unsigned total = 0;
        size_t placed = 0;
        // A group too large for the table is left without races; when it is all there is, that is why.
        uint8_t sizeTooSmall = 0;
        for (uint8_t group : groups) {
            uint8_t size = info.GetRaceSize(group);
            CheckRaceSize(size);
            std::vector<Driver*> list;
            uint8_t sizes[cMaxNoOfRaces];
            const uint8_t races = CalculateRaces(group, size, info.GetConsistentRaceSizes(), info.GetSortType(),
                                                 sortPhase, list, sizes);
            total += races;
            if (total > cMaxNoOfRaces)
                ThrowTooManyRaces(size);
            if (races != 0)
                placed += list.size();
            else if (!list.empty())
                sizeTooSmall = size;
        }
        if (placed == 0 && sizeTooSmall != 0)
            ThrowTooManyRaces(sizeTooSmall);
        if (placed == 0)
            ThrowNothingToSort(info.GetSortType(), qualifyingRounds);
    }
    if (switchPhase)
        StartFinals();
    const NextRaceState before = NoteNextRace();
    if (regenerate) {
        if (switchPhase)
            RememberDriverCrystals();
        ClearRaces();
        for (uint8_t group : groups)
            GenerateRaces(group, info.GetRaceSize(group), info.GetSortType(), info.GetConsistentRaceSizes());
        // New heats in a round begun: the first whose drivers have not all raced in it is next; when
        // every driver has raced, the round is over.
        if (const uint8_t next = GetFirstRaceToRun(0); next != cNone)
            SetCurrentRace(next);
        else if (GetNoOfRaces() != 0 && currentRound < GetRoundsInPhase())
            NextRound();
    }
    CrystalSorter(raceTable).SortAllRaces(info.GetTwoCrystalSpacing(), info.GetAvoidConsecutiveClashes());
    // As after a load: the race screen shows the first race sorted, not the one it showed before.
    NotifyListeners();
    TellIfEnded(before);
}

uint8_t Meeting::CalculateRaces(uint8_t group, uint8_t raceSize, bool consistent, uint8_t order, uint8_t sortPhase,
                                std::vector<Driver*>& list, uint8_t (&sizes)[cMaxNoOfRaces]) {
    for (uint8_t& size : sizes)
        size = 0;
    list.clear();
    unsigned count = GetSortedClassGroupDrivers(group, order, sortPhase, list);
    if (count == 0 || raceSize == 0)
        return 0;
    unsigned races = (count + raceSize - 1) / raceSize;
    if (races >= cMaxNoOfRaces)
        return 0;
    if (consistent) {
        // The sizes differ by at most one, the larger ones at the top.
        for (unsigned i = races; i >= 1; --i) {
            sizes[i - 1] = static_cast<uint8_t>(std::ceil(double(count) / i));
            count -= sizes[i - 1];
        }
    } else {
        for (unsigned i = 1; i < races; ++i)
            sizes[i] = raceSize;
        sizes[0] = static_cast<uint8_t>(count - raceSize * (races - 1));
    }
    return static_cast<uint8_t>(races);
}

void Meeting::GenerateRaces(uint8_t group, uint8_t raceSize, uint8_t order, bool consistent) {
    CheckRaceSize(raceSize);
    std::vector<Driver*> list;
    uint8_t sizes[cMaxNoOfRaces];
    uint8_t races = CalculateRaces(group, raceSize, consistent, order, phase, list, sizes);
    if (races == 0 || list.empty())
        return;
    unsigned first = raceTable.GetRaceCount();
    unsigned top = first + races - 1;
    if (top > cMaxRace)
        ThrowTooManyRaces(raceSize);
    // The best drivers fill the group's last race, final A; the remainder lands in its first race.
    unsigned race = top;
    uint8_t slot = 0;
    for (Driver* driver : list) {
        CarPosition previous;
        PlaceDriver(race, slot, driver->GetMemberNumber(), previous, false);
        if (slot + 1 < sizes[race - first]) {
            ++slot;
            continue;
        }
        Race& full = raceTable.GetRaceRecord(race);
        full.SetClassGroup(group);
        full.SetFinalLetter(top - race);
        if (race == first)
            break;
        --race;
        slot = 0;
    }
}

uint16_t Meeting::GetSortedClassGroupDrivers(uint8_t group, uint8_t order, uint8_t sortPhase,
                                             std::vector<Driver*>& list) {
    std::vector<Driver*> sorted;
    try {
        GetClassGroupDrivers(group, order, sorted);
    } catch (const VantrelException& e) {
        if (e.GetType() != MessageCode_NoQualifyingRounds)
            throw;
    }
    for (Driver* driver : sorted)
        if (sortPhase != MeetingPhase_Finals || !driver->GetExcludeFromFinalsSort())
            list.push_back(driver);
    return static_cast<uint16_t>(list.size());
}

void Meeting::GetClassGroupDrivers(uint8_t group, uint8_t order, std::vector<Driver*>& list) {
    const ClassGroup& classGroup = GetClassGroup(group);
    if (classGroup.GetClassCount() == 0)
        return;
    SortDrivers(order, list, cNone, cNone, classGroup.GetClasses(), cNone, nullptr);
}

void Meeting::MoveDriverToRace(uint8_t race, uint8_t slot, uint16_t member, CarPosition& previous,
                               bool allocateCrystal) {
    const NextRaceState before = NoteNextRace();
    PlaceDriver(race, slot, member, previous, allocateCrystal);
    // Forgotten only once the driver has his new place: a move within his race leaves it a moment empty.
    ForgetIfEmptied(previous.race);
    ForgetIfEmptied(race);
    AfterChange(before);
}

void Meeting::PlaceDriver(uint8_t race, uint8_t slot, uint16_t member, CarPosition& previous, bool allocateCrystal) {
    if (!IsLoaded())
        throw NoMeetingException();
    gArchive.GetMember(member);
    if (!IsDriverBooked(member)) {
        // Booked as the drivers screen books him, which places him here; past the table without a place.
        BookDriver(Driver(member, false, race, slot, cNoCrystal, 0));
        return;
    }
    Driver& driver = GetBookedDriver(member);
    // Refused, he keeps the place reported.
    previous = {driver.GetRace(), driver.GetCarNo()};
    CheckPlacing(race, slot, member);
    EmptySlot(race, slot);
    // Seated there already, he has no place of his own left to empty.
    previous = {driver.GetRace(), driver.GetCarNo()};
    EmptySlot(previous.race, previous.slot);
    if (!IsPlace(race, slot)) {
        driver.SetRace(cNone);
        driver.SetCarNo(cNone);
        return;
    }
    driver.SetRace(race);
    driver.SetCarNo(slot);
    raceTable.AddDriverSetClass(driver);
    if (allocateCrystal)
        CrystalSorter(raceTable).SelectBestCrystal(driver, false, false, false);
}

void Meeting::CheckPlacing(uint8_t race, uint8_t slot, uint16_t member) const {
    CarPosition own;
    if (IsDriverBooked(member)) {
        const Driver& driver = GetBookedDriver(member);
        if (driver.IsLocked())
            throw VantrelException(MessageCode_TimingRunning);
        own = {driver.GetRace(), driver.GetCarNo()};
    }
    if (IsRunningPlace(race, slot) || IsRunningPlace(own.race, own.slot))
        throw VantrelException(MessageCode_TimingRunning);
    // Seated in a race that has no group once the two places are emptied, he gives it his class's group.
    if (IsPlace(race, slot) && !KeepsClassGroup({race, slot}, own))
        GetClassGroupOfClass(gArchive.GetMember(member).GetClass());
}

bool Meeting::IsRunningPlace(uint8_t race, uint8_t slot) const {
    return IsPlace(race, slot) && raceTable.GetRaceRecord(race).IsRunning();
}

bool Meeting::KeepsClassGroup(const CarPosition& place, const CarPosition& own) const {
    const Race& race = raceTable.GetRaceRecord(place.race);
    if (race.GetClassGroup() == cNone)
        return false;
    for (uint8_t slot = 0; slot <= cMaxSlot; ++slot)
        if (race.GetMember(slot) != 0 && slot != place.slot && !(own.race == place.race && own.slot == slot))
            return true;
    return false;
}

void Meeting::ClearRaceSlot(uint8_t race, uint8_t slot) {
    const NextRaceState before = NoteNextRace();
    EmptySlot(race, slot);
    ForgetIfEmptied(race);
    AfterChange(before);
}

void Meeting::EmptySlot(uint8_t race, uint8_t slot) {
    if (!IsLoaded())
        throw NoMeetingException();
    if (!IsPlace(race, slot))
        return;
    int16_t member = raceTable.RemoveDriver(race, slot);
    // Only the driver whose own place this was leaves its race: a slot naming a member placed
    // elsewhere (a damaged file) must not pull that driver out of its real race.
    if (member <= 0 || !IsDriverBooked(member))
        return;
    Driver& driver = GetBookedDriver(member);
    if (driver.GetRace() == race && driver.GetCarNo() == slot) {
        driver.SetRace(cNone);
        driver.SetCarNo(cNone);
    }
}

void Meeting::ReorderRaces(const uint8_t (&order)[cMaxNoOfRaces]) {
    if (IsRaceRunning())
        throw VantrelException(MessageCode_TimingRunning);
    // A race already run in this round keeps its place, so that it never runs again over its results;
    // the races still to run take the other places in the order given.
    uint8_t kept[cMaxNoOfRaces];
    std::fill(std::begin(kept), std::end(kept), cNone);
    bool moved = false;
    uint8_t j = 0;
    for (uint8_t position = 0; position < cMaxNoOfRaces; ++position) {
        if (HasRaceRunInRound(position)) {
            kept[position] = position;
            continue;
        }
        while (j < cMaxNoOfRaces && order[j] != cNone && HasRaceRunInRound(order[j]))
            ++j;
        if (j == cMaxNoOfRaces || order[j] == cNone)
            break;
        kept[position] = order[j++];
        moved = moved || kept[position] != position;
    }
    // The race chosen to run next (by the race select, perhaps one already run) stays so.
    if (!moved)
        return;
    raceTable.Reorder(kept);
    racesRun.Reorder(kept);
    if (const uint8_t next = GetFirstRaceToRun(0); next != cNone)
        SetCurrentRace(next);
    // The race screen shows the race now first, not the one it showed before the new order.
    NotifyListeners();
}

void Meeting::RememberDriverCrystals() {
    for (const std::unique_ptr<Driver>& driver : drivers)
        driver->RememberCrystal();
}

void Meeting::GetStartOrder(uint8_t (&order)[Race::cMaxNoOfCars], uint8_t (&slotToPosition)[Race::cMaxNoOfCars]) {
    for (unsigned i = 0; i < Race::cMaxNoOfCars; ++i)
        order[i] = slotToPosition[i] = cNone;
    if (currentRace > cMaxRace)
        return;
    unsigned position = 0;
    auto place = [&](uint8_t slot) {
        // A car number past the race, or a slot already placed (a member listed twice), is left out.
        if (slot > cMaxSlot || slotToPosition[slot] != cNone || position >= Race::cMaxNoOfCars)
            return;
        order[position] = slot;
        slotToPosition[slot] = static_cast<uint8_t>(position++);
    };
    if (phase == MeetingPhase_Finals || currentRound == 0) {
        const Race& race = raceTable.GetRaceRecord(currentRace);
        for (uint8_t slot = 0; slot <= cMaxSlot; ++slot)
            if (race.GetMember(slot) != 0)
                place(slot);
        return;
    }
    std::vector<Driver*> list;
    GetSortedDrivers(DriverOrder_StartOrder, list, currentRace, currentRound - 1, cNone, cNone, nullptr);
    for (Driver* driver : list)
        place(driver->GetCarNo());
}
