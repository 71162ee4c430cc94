#include "model/meeting/Meeting.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "model/archive/Archive.h"
#include "model/seeding/CrystalSorter.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/Clock.h"

namespace {

// Function-local, so that a championship built before the meeting can still install it.
Meeting::Action& CloseChampionshipAction() {
    static Meeting::Action action;
    return action;
}

// Today as dd/mm/yyyy, which fits the 10 characters of the date field.
std::string TodayText() {
    LocalTime now = GetLocalTime();
    char text[32];
    snprintf(text, sizeof text, "%02i/%02i/%04i", now.day % 100, now.month % 100, now.year % 10000);
    return text;
}

// Empty for a member the archive no longer holds.
std::string MemberName(uint16_t member) {
    return gArchive.MemberExists(member) ? gArchive.GetMember(member).GetName() : "";
}

}  // namespace

OwnerCallbacks Meeting::callbacks;
Meeting gMeeting;

Meeting::Meeting() : pFileMutex(NewMutex("MeetingFileMutex")) {
    // Built before the settings may be: a fresh settings record's default rules type is taken.
    state.Reset([&] { ClearMembers(false, RulesType_BRCAOnRoad); });
    Driver::SetChangedCallback(&Meeting::OnPartChanged);
    ClassTiming::SetChangedCallback(&Meeting::OnPartChanged);
    RaceTable::SetChangedCallback(&Meeting::OnPartChanged);
    ClassGroup::SetChangedCallback(&Meeting::OnPartChanged);
    RaceSortInfo::SetChangedCallback(&Meeting::OnPartChanged);
    Driver::SetFinalLetterSource(&Meeting::FinalLetterOfRace);
    Archive::AddFileNameListener(&Meeting::OnArchiveFileName);
    Archive::AddNumberHolder([](uint16_t member) { return gMeeting.IsDriverBooked(member); });
}

Meeting::~Meeting() {
    DeleteMutex(pFileMutex);
}

// ---- life cycle, state and listeners

void Meeting::ClearMembers(bool keepFiles, uint8_t defaultRulesType) {
    if (!keepFiles) {
        archiveFileName[0] = 0;
        championshipFileName[0] = 0;
    }
    {
        MutexGuard guard(pFileMutex);
        fileName[0] = 0;
    }
    SafeStrCopy(date, TodayText().c_str(), cDateSize);
    description[0] = 0;
    phase = MeetingPhase_Qualifying;
    qualifyingType = QualifyingType_FastestTime;
    rulesType = defaultRulesType;
    trackNumber = 0;
    interRoundGap = 0;
    currentRace = 0;
    currentRound = 0;
    qualifyingRounds = finalRounds = qualifyingRoundsToCount = finalRoundsToCount = 0;
    reservedByte = 0;
    finalTieBreak1 = DriverTieBreak_QualifyingPosition;
    finalTieBreak2 = DriverTieBreak_None;
    // The drivers go first: emptying the races would otherwise take each one out of its car.
    spareDrivers.Keep(drivers);
    ClearRaces();
    racesRun.Clear();
    std::fill(std::begin(driverIndex), std::end(driverIndex), cNotBooked);
    for (ClassTiming& timing : classTimings)
        timing.Reset();
    unknownResults.clear();
    raceSortInfo.Reset();
    for (uint8_t i = 0; i < cMaxNoOfClassGroups; ++i) {
        ClassGroup& group = classGroups[i];
        group.Reset();
        group.AddClass(i);
        group.SetTimesFrom(i);
        group.SetRunningOrder(i);
    }
}

void Meeting::Reset(bool keepFiles) {
    state.Reset([&] { ClearMembers(keepFiles, gSettings.GetDefaultRulesType()); });
}

void Meeting::CheckNotRunning() const {
    if (IsRaceRunning())
        throw VantrelException(MessageCode_TimingRunning);
}

void Meeting::Close(bool keepFiles) {
    CheckNotRunning();
    SaveQueryCallback query = callbacks.saveQuery.load();
    if (IsModified() && query)
        query();
    if (!keepFiles) {
        if (const Action& closeChampionship = CloseChampionshipAction())
            closeChampionship();
        gArchive.Close(false);
    }
    Reset(keepFiles);
}

void Meeting::New(bool keepFiles) {
    Close(keepFiles);
    SetModified();
    NotifyListeners();
}

void Meeting::OnPartChanged(bool saved) {
    gMeeting.state.OnItemChanged(saved);
}

void Meeting::SetCloseChampionshipCallback(Action action) {
    CloseChampionshipAction() = std::move(action);
}

void Meeting::AddListener(Listener listener) {
    listeners.push_back(std::move(listener));
}

void Meeting::NotifyListeners() const {
    for (const Listener& listener : listeners)
        listener();
}

uint8_t Meeting::FinalLetterOfRace(uint8_t race) {
    return race < cMaxNoOfRaces ? gMeeting.raceTable.GetRaceRecord(race).GetFinalLetterIndex() : cNone;
}

// ---- drivers

void Meeting::IndexDriver(uint16_t member, size_t position) {
    if (member < cIndexSize)
        driverIndex[member] = static_cast<uint16_t>(position);
}

bool Meeting::IsDriverBooked(uint16_t member) const {
    return member < cIndexSize && driverIndex[member] < drivers.size();
}

Driver& Meeting::GetBookedDriver(uint16_t member) {
    if (!IsDriverBooked(member))
        throw VantrelException(MessageCode_DriverNotBooked);
    return *drivers[driverIndex[member]];
}

const Driver& Meeting::GetBookedDriver(uint16_t member) const {
    if (!IsDriverBooked(member))
        throw VantrelException(MessageCode_DriverNotBooked);
    return *drivers[driverIndex[member]];
}

Driver& Meeting::GetDriver(uint16_t member) {
    if (member >= cIndexSize)
        throw UnknownMemberException(member, cNumberNotGiven);
    return GetBookedDriver(member);
}

Driver& Meeting::GetDriverByIndex(uint16_t index) {
    if (index >= drivers.size())
        throw InvalidValueException("driver number", index + 1);
    return *drivers[index];
}

// Booked straight into the next race, he is shown there at once, as after a move. The next race stays
// as it was: bookings in any order leave the round to begin where it began.
Driver& Meeting::AddDriver(const Driver& record) {
    const NextRaceState before = NoteNextRace();
    Driver& driver = BookDriver(record);
    if (NoteNextRace().lineUp != before.lineUp)
        NotifyListeners();
    return driver;
}

Driver& Meeting::BookDriver(const Driver& record) {
    if (!IsLoaded())
        throw NoMeetingException();
    uint16_t member = record.GetMemberNumber();
    if (IsDriverBooked(member))
        throw VantrelException(MessageCode_AlreadyBooked);
    // Member 0 and numbers past the index are never in the archive: this raises for them.
    const ArchiveMember& archived = gArchive.GetMember(member);
    if (archived.GetClass() >= cMaxNoOfClasses)
        throw VantrelException(MessageCode_NoClassSelected);
    if (archived.GetAbility() > ArchiveMember::cMaxAbility)
        throw InvalidValueException("ability", archived.GetAbility());
    CheckPlacing(record.GetRace(), record.GetCarNo(), member);
    // Booked without a place, then placed as a driver moved there is: whoever holds the place leaves it.
    drivers.push_back(std::make_unique<Driver>(record));
    Driver& driver = *drivers.back();
    driver.SetRace(cNone);
    driver.SetCarNo(cNone);
    driver.Hold();
    IndexDriver(member, drivers.size() - 1);
    SetModified();
    Driver::ResumeNotifications();
    PlaceNewDriver(driver, record.GetRace(), record.GetCarNo());
    return driver;
}

void Meeting::PlaceNewDriver(Driver& driver, uint8_t race, uint8_t slot) {
    if (race >= cMaxNoOfRaces || slot >= Race::cMaxNoOfCars)
        return;
    CarPosition previous;
    PlaceDriver(race, slot, driver.GetMemberNumber(), previous, true);
}

void Meeting::RemoveDriver(uint16_t member) {
    if (!IsLoaded())
        throw NoMeetingException();
    Driver& driver = GetBookedDriver(member);
    if (driver.IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    const NextRaceState before = NoteNextRace();
    uint8_t race = driver.GetRace();
    uint8_t slot = driver.GetCarNo();
    // Only its own place: a damaged file may have put another member there.
    if (race < cMaxNoOfRaces && slot < Race::cMaxNoOfCars && raceTable.GetMember(race, slot) == member)
        raceTable.RemoveDriver(race, slot);
    ForgetIfEmptied(race);
    racesRun.ForgetMember(member);
    size_t position = driverIndex[member];
    drivers.erase(drivers.begin() + static_cast<std::ptrdiff_t>(position));
    driverIndex[member] = cNotBooked;
    for (size_t i = position; i < drivers.size(); ++i) {
        uint16_t behind = drivers[i]->GetMemberNumber();
        if (behind < cIndexSize && driverIndex[behind] == i + 1)
            driverIndex[behind] = static_cast<uint16_t>(i);
    }
    SetModified();
    AfterChange(before);
}

uint16_t Meeting::CountDriversInClass(uint8_t classIndex) const {
    uint16_t count = 0;
    for (const auto& driver : drivers) {
        try {
            if (driver->GetArchiveClass() == classIndex)
                ++count;
        } catch (const VantrelException&) {
        }
    }
    return count;
}

uint16_t Meeting::FindMemberByTransponder(uint32_t transponder) const {
    for (const auto& driver : drivers) {
        uint16_t member = driver->GetMemberNumber();
        if (driver->GetTransponder() == transponder)
            return member;
        try {
            if (gArchive.GetMember(member).GetTransponder() == transponder)
                return member;
        } catch (const VantrelException&) {
        }
    }
    return 0;
}

uint8_t Meeting::RefreshDriverCrystal(uint16_t member) {
    Driver& driver = GetBookedDriver(member);
    // A member missing from the archive raises: its driver's crystal is not dropped on a guess.
    if (driver.GetCrystal() == cNone || !gArchive.GetMember(member).HasCrystal(driver.GetCrystal())) {
        driver.SetCrystal(cNone);
        if (driver.GetRace() < cMaxNoOfRaces && driver.GetCarNo() < Race::cMaxNoOfCars)
            CrystalSorter(raceTable).SelectBestCrystal(driver, false, false, false);
    }
    return driver.GetCrystal();
}

void Meeting::SetDriverCrystal(uint16_t member, uint8_t crystal) {
    if (gSettings.IsCrystalBlocked(crystal))
        throw CrystalBlockedException(gCrystalDatabase.GetCrystalName(crystal));
    Driver& driver = GetBookedDriver(member);
    if (driver.GetRace() >= cMaxNoOfRaces || driver.GetCarNo() >= Race::cMaxNoOfCars) {
        driver.SetCrystal(crystal);
        return;
    }
    driver.SetSuggestedCrystal(crystal);
    std::vector<DriverCrystalClash> clashes;
    if (CrystalSorter(raceTable).CheckClashes(driver, false, false, clashes)) {
        driver.SetSuggestedCrystal(cNone);
        throw CrystalInUseException(gCrystalDatabase.GetCrystalName(crystal),
                                    MemberName(clashes.front().driver->GetMemberNumber()).c_str(), driver.GetRace());
    }
    driver.AcceptSuggestedCrystal();
}

bool Meeting::IsLeftWithoutCrystal(const Driver& driver) {
    return driver.GetCrystal() == cNone && driver.GetRace() < cMaxNoOfRaces && driver.GetCarNo() < Race::cMaxNoOfCars &&
           !CrystalSorter::GetUsableCrystals(driver).empty();
}

void Meeting::GetDriversLeftWithoutCrystal(std::vector<Driver*>& list) const {
    for (uint8_t race = 0; race < cMaxNoOfRaces; ++race) {
        std::vector<Driver*> inRace;
        GetRaceDrivers(inRace, race);
        std::copy_if(inRace.begin(), inRace.end(), std::back_inserter(list),
                     [](const Driver* driver) { return IsLeftWithoutCrystal(*driver); });
    }
}

// ---- unknown results

void Meeting::AssignUnknownResults(uint16_t member, uint32_t transponder) {
    try {
        const NextRaceState before = NoteNextRace();
        Driver& driver = GetBookedDriver(member);
        for (auto it = unknownResults.begin(); it != unknownResults.end();) {
            const UnknownResult& result = **it;
            if (result.GetTransponder() != transponder || result.GetRace() != driver.GetRace()) {
                ++it;
                continue;
            }
            // A car that made no lap leaves the result held, as at the heat's end.
            if (!result.IsEmpty())
                driver.SetRoundResult(result, result.GetRound());
            it = unknownResults.erase(it);
            SetModified();
        }
        // A result of the round under way has him raced there, which may leave the next race nothing to run.
        AfterChange(before);
    } catch (const VantrelException&) {
    }
}

void Meeting::GetUnknownResults(uint8_t race, std::vector<UnknownResult*>& results) const {
    for (const auto& result : unknownResults)
        if (result->GetRace() == race)
            results.push_back(result.get());
}

UnknownResult& Meeting::FindOrAddUnknownResult(uint32_t transponder, uint8_t race, uint8_t round) {
    for (const auto& result : unknownResults)
        if (result->GetTransponder() == transponder && result->GetRace() == race && result->GetRound() == round)
            return *result;
    unknownResults.push_back(std::make_unique<UnknownResult>(transponder, race, round));
    unknownResults.back()->Hold();
    SetModified();
    return *unknownResults.back();
}

void Meeting::DropRoundResults(uint8_t first, uint8_t end) {
    for (const auto& driver : drivers)
        for (uint8_t round = first; round < end; ++round)
            driver->GetRoundResult(round).Clear();
    std::erase_if(unknownResults,
                  [&](const auto& result) { return result->GetRound() >= first && result->GetRound() < end; });
}

// A car that made no lap tells nothing of its driver's race: he may have sat the heat out, having
// raced in the round before a re-sort, a move or the race select brought his heat round again. An
// unknown transponder is listed all the same, for the operator to give it to its driver.
void Meeting::StoreRaceResult(uint16_t member, uint32_t transponder, uint8_t race, const RaceResult& result) {
    const uint8_t round = GetCurrentMeetingRound();
    RaceResult& store = member != 0 ? GetDriver(member).GetRoundResult(round)
                                    : FindOrAddUnknownResult(transponder, race, round);
    if (result.IsEmpty())
        return;
    store.Clear();
    store.SetLaps(result.GetLaps());
    store.SetTime(result.GetTime());
    store.SetBestLap(result.GetBestLap());
    for (uint32_t lap : result.GetLapTimes())
        store.AddLapTime(lap);
}
