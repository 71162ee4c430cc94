/*
 * Collects practice laps, one record per transponder, and ranks and prints them. The hardware
 * controller delivers passings, which find or create their record, update it and are then reported
 * through a callback. Driver names come from a table built in advance from the meeting and the
 * archive, so a passing needs no archive search. One mutex guards the records, the table, the
 * limits and the callback, and a set callback also marks practice as running. Slow work such as
 * connecting, looking up members and printing is done outside that lock.
 */
#include "timing/practice/PracticeTimer.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/locks/Mutex.h"
#include "timing/DisplayRequests.h"

PracticeTimer gPracticeTimer;

namespace {

constexpr auto cClient = TimingHardwareControllerClient_Practice;

void CheckRange(int32_t seconds, int32_t lowest, int32_t highest)
{
    // Both bounds are allowed values. The setters call this first, so a rejected value changes
    // neither the timer nor the settings.
    if (seconds < lowest || seconds > highest)
        throw InvalidTimeException(seconds);
}

// Every transponder the meeting or the archive knows: the booked drivers' own and their members',
// and every member's.
std::set<uint32_t> KnownTransponders()
{
    // A set, because a booked driver's transponder usually turns up again in the archive.
    std::set<uint32_t> known;
    if (gMeeting.IsLoaded()) {
        for (uint16_t i = 0; i < gMeeting.GetNoOfDrivers(); ++i)
            known.insert(gMeeting.GetDriverByIndex(i).GetTransponder());
    }
    std::vector<ArchiveMember*> members;
    gArchive.ListByNumber(members);
    for (const ArchiveMember* member : members)
        known.insert(member->GetTransponder());
    // Drivers or members whose transponder reads 0 would otherwise give passings numbered 0 a
    // name.
    known.erase(0);
    return known;
}

// The booked driver whose meeting or archive transponder it is, else the first archive member with it.
int16_t LookUpMember(uint32_t transponder)
{
    // The meeting takes precedence; 0 means no member found and sends the search on to the
    // archive.
    uint16_t member = gMeeting.IsLoaded() ? gMeeting.FindMemberByTransponder(transponder) : 0;
    if (member == 0)
        member = gArchive.FindMemberByTransponder(transponder);
    return static_cast<int16_t>(member);
}

}  // namespace

PracticeTimer::PracticeTimer(TimingHardwareController* controller)
    : controller(controller), mutex(NewMutex("PracticeTimerPracticeDataMutex"))
{
}

PracticeTimer::~PracticeTimer()
{
    DeleteMutex(mutex);
}

TimingHardwareController& PracticeTimer::Controller() const
{
    // A controller given at construction takes the place of the program's own.
    return controller ? *controller : GetTimingHardwareController();
}

void PracticeTimer::LoadSettings()
{
    MutexGuard guard(mutex);
    // The lock keeps a passing from being judged by a mix of old and new limits.
    minimumLap = gSettings.GetPracticeMinLap();
    runGap = gSettings.GetPracticeMinRunGap();
    bestRunLength = static_cast<uint32_t>(gSettings.GetPracticeBestRun());
}

void PracticeTimer::SetMinLap(int32_t seconds)
{
    CheckRange(seconds, 1, cMaxMinLap);
    MutexGuard guard(mutex);
    minimumLap = static_cast<uint8_t>(seconds);
    gSettings.SetPracticeMinLap(minimumLap);
}

void PracticeTimer::SetMinRunGap(int32_t seconds)
{
    // The upper bound is the largest value runGap can hold: 65535 is accepted and 65536 throws
    // instead of wrapping to 0 in the cast.
    CheckRange(seconds, cMinLimit, UINT16_MAX);
    MutexGuard guard(mutex);
    runGap = static_cast<uint16_t>(seconds);
    gSettings.SetPracticeMinRunGap(seconds);
}

void PracticeTimer::SetBestRun(int32_t seconds)
{
    CheckRange(seconds, cMinLimit, cMaxLimit);
    MutexGuard guard(mutex);
    bestRunLength = static_cast<uint32_t>(seconds);
    gSettings.SetPracticeBestRun(seconds);
}

uint8_t PracticeTimer::GetMinLap() const
{
    MutexGuard guard(mutex);
    return minimumLap;
}

uint16_t PracticeTimer::GetMinRunGap() const
{
    MutexGuard guard(mutex);
    return runGap;
}

uint32_t PracticeTimer::GetBestRun() const
{
    MutexGuard guard(mutex);
    return bestRunLength;
}

// The controller is called without the timer's lock: its connect waits for the decoder for up to
// seconds, while the display and the screen read the records under that lock.
void PracticeTimer::Start(PassingCallback passingCallback)
{
    // Done before connecting, so that the first passing already finds its driver.
    RefreshMemberTable();
    TimingHardwareController& hardware = Controller();
    hardware.Connect(cClient, [this](uint8_t, uint32_t transponder, uint32_t time, TransponderStatus status) {
        OnPassing(transponder, time, status);
    });
    // Set after Connect, so a failed connect leaves no callback to undo, and before the start, so
    // passings from then on are reported.
    SetCallback(std::move(passingCallback));
    try {
        hardware.Start(cClient);
    } catch (const VantrelException&) {
        // Undoes both earlier steps; a callback left behind would make RefreshMemberNames treat
        // practice as running.
        hardware.Disconnect(cClient);
        SetCallback(nullptr);
        throw;
    }
}

void PracticeTimer::Stop()
{
    // Reverses the order of Start, with the callback going last so that passings delivered while
    // stopping are still reported.
    Controller().Stop(cClient);
    Controller().Disconnect(cClient);
    SetCallback(nullptr);
}

void PracticeTimer::SetCallback(PassingCallback passingCallback)
{
    // OnPassing reads and calls the callback under this lock, so it is not replaced in the middle
    // of a call.
    MutexGuard guard(mutex);
    callback = std::move(passingCallback);
}

void PracticeTimer::Clear()
{
    MutexGuard guard(mutex);
    records.clear();
    // Posted under the lock. Passings run their callback under it too, so the display gets the
    // clearing and the passings in the order the records saw them.
    DisplayRequests::Get().PostPracticeCleared();
}

// Has the form of a PassingCallback, so it can be handed to Start as it is.
void PracticeTimer::PostPassingToDisplay(PracticeTimer&, const Record& record)
{
    DisplayRequests::Get().OnPracticePassing(record);
}

void PracticeTimer::OnPassing(uint32_t transponder, uint32_t time, TransponderStatus status)
{
    MutexGuard guard(mutex);
    // Null on a transponder's first passing, which then gets a new record at the end of the list.
    Record record = FindPracticeData(transponder);
    if (!record) {
        record = std::make_shared<DriverPracticeData>(MemberOf(transponder), transponder);
        records.push_back(record);
    }
    // The limits are read at each passing, so a changed setting counts from the next one on.
    record->AddPassing(static_cast<int32_t>(time), status.signalStrength, minimumLap, runGap, bestRunLength);
    // A meeting or archive loaded, or a member renamed, since the first passing names the driver
    // from now on.
    record->SetMember(MemberOf(transponder));
    // Runs with the lock held, so a slow callback holds up further passings and everyone reading
    // the records.
    if (callback)
        callback(*this, record);
}

PracticeTimer::Record PracticeTimer::FindPracticeData(uint32_t transponder) const
{
    for (const Record& record : records)
        if (record->GetTransponder() == transponder)
            return record;
    return nullptr;
}

void PracticeTimer::RefreshMemberTable()
{
    // Filled without the lock, so passings go on during the lookups. Transponders without a member
    // get no entry.
    std::unordered_map<uint32_t, DriverPracticeData::Member> table;
    for (uint32_t transponder : KnownTransponders())
        if (int16_t member = LookUpMember(transponder))
            table.emplace(transponder, DriverPracticeData::Member::Named(member));
    // Declared after the table, so the lock is released before the old entries, now in the local
    // table, are destroyed.
    MutexGuard guard(mutex);
    memberOfTransponder.swap(table);
}

// Outside practice nobody reads the names, and an archive edited member by member would pay for each.
void PracticeTimer::RefreshMemberNames()
{
    MutexGuard guard(mutex);
    if (!callback)
        return;
    // Renews only what belongs to each member number; which transponder belongs to whom is settled
    // in RefreshMemberTable.
    for (auto& [transponder, member] : memberOfTransponder)
        member = DriverPracticeData::Member::Named(member.number);
}

// The listeners act on gPracticeTimer, whichever timer this is called on. Each call adds another
// set, so one call is enough. A meeting or archive file change rebuilds the whole table, while an
// edit renews only the names.
void PracticeTimer::FollowModelChanges()
{
    gMeeting.AddListener([] { gPracticeTimer.RefreshMemberTable(); });
    Archive::AddFileNameListener([](const char*) { gPracticeTimer.RefreshMemberTable(); });
    Archive::AddEditListener([] { gPracticeTimer.RefreshMemberNames(); });
}

int16_t PracticeTimer::FindMember(uint32_t transponder) const
{
    MutexGuard guard(mutex);
    return MemberOf(transponder).number;
}

// Takes no lock itself, so callers must hold it. An unknown transponder gives a default Member,
// not an error.
DriverPracticeData::Member PracticeTimer::MemberOf(uint32_t transponder) const
{
    auto found = memberOfTransponder.find(transponder);
    return found == memberOfTransponder.end() ? DriverPracticeData::Member() : found->second;
}

// The caller must hold the lock, here and while using the result, because the entries point to the
// live records and not to copies.
void PracticeTimer::GetSortedResults(std::vector<Record>& out) const
{
    out.clear();
    for (const Record& record : records) {
        auto place = out.begin();
        // Moves past every entry the record is worse than and inserts it there. Of two that
        // compare equal, the one recorded later therefore comes first.
        while (place != out.end() && record->Compare(place->get()) == BasicResult::cWorse)
            ++place;
        out.insert(place, record);
    }
}

// Copies of the records are printed, so that passings go on while the printer works.
bool PracticeTimer::PrintSummary(const OutputTarget& target)
{
    std::vector<DriverPracticeData> copies;
    {
        MutexGuard guard(mutex);
        std::vector<Record> ranked;
        GetSortedResults(ranked);
        for (const Record& record : ranked)
            copies.push_back(*record);
    }
    // Pointers are taken only once all copies are in place, since a growing vector moves its
    // elements.
    std::vector<const DriverPracticeData*> ranked;
    for (const DriverPracticeData& copy : copies)
        ranked.push_back(&copy);
    return gResultsOutput.OutputPracticeSummary(target, ranked);
}

bool PracticeTimer::PrintDriver(const OutputTarget& target, int16_t memberNumber)
{
    std::optional<DriverPracticeData> copy;
    {
        MutexGuard guard(mutex);
        // Takes the first match, so a member who used two transponders gets the one that passed
        // first.
        auto found = std::find_if(records.begin(), records.end(),
                                  [&](const Record& record) { return record->GetMemberNo() == memberNumber; });
        if (found != records.end())
            copy = **found;
    }
    // Tested on the copy, after the lock is released.
    if (!copy)
        throw VantrelException(MessageCode_NoPracticeResults);
    return gResultsOutput.OutputPracticeDriver(target, *copy);
}

// Lets callers hold the lock over several steps, such as GetSortedResults and the reading of its
// records. Each call needs its own Unlock.
void PracticeTimer::Lock() const
{
    // As MutexGuard: a timed-out wait is traced and dumped, and the wait goes on.
    while (LockMutex(mutex) == ETIMEDOUT) {
    }
}

void PracticeTimer::Unlock() const
{
    UnlockMutex(mutex);
}
