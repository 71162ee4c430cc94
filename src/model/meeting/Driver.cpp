/*
 * Keeps one driver's entry in the meeting with its round results, and ranks drivers against each
 * other. Changes pass through the Change templates, or come from a held round result through
 * OnResultChanged, to one notifier shared by all drivers. Compare tries a sort key, then two tie
 * breaks, and marks drivers that are still equal with a common draw number. Class, formula, member
 * type, name and ability are looked up in the archive by member number each time. The record
 * functions write, skip and read the same layout, so they must change together.
 */
#include "model/meeting/Driver.h"

#include <algorithm>
#include <atomic>

#include "model/archive/Archive.h"
#include "model/meeting/DriverFilter.h"
#include "model/records/ChangeNotifier.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/seeding/DriverSorter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

ChangeNotifier notifier;
// Numbers the groups of drivers that stay equal in one ordering; 0 is never a group.
uint16_t drawCounter = 0;
std::atomic<uint8_t (*)(uint8_t)> finalLetterSource{nullptr};

// The first three match BasicResult's answers in value, so a result comparison can be cast and
// returned as it is.
constexpr uint8_t cWorse = 0;
constexpr uint8_t cBetter = 1;
constexpr uint8_t cEqual = 2;
// CompareKey's extra answer for a driver without a final. It is not cEqual, so Compare hands it to
// the caller without trying a tie break.
constexpr uint8_t cNoFinal = 3;
constexpr uint8_t cLastRound = Driver::cMaxNoOfMeetingRounds - 1;

// The smaller value ranks first; swapping the arguments makes the larger one win.
template <class T>
uint8_t LowerFirst(T mine, T theirs) {
    return mine < theirs ? cBetter : mine > theirs ? cWorse : cEqual;
}

void CheckRound(uint8_t round) {
    if (round >= Driver::cMaxNoOfMeetingRounds)
        throw InvalidValueException("round number", round + 1);
}

const ArchiveMember& MemberOf(const Driver& driver) {
    return gArchive.GetMember(driver.GetMemberNumber());
}

}  // namespace

Driver::Driver() {
    // Every new driver sets the same hook, so round results have somewhere to report to as soon as
    // a driver exists.
    RaceResult::SetChangeCallback(&Driver::OnResultChanged);
}

Driver::Driver(uint16_t memberNo, bool paid, uint8_t race, uint8_t carNo, uint8_t crystal, uint32_t transponder)
    : Driver() {
    this->memberNo = memberNo;
    this->paid = paid ? 1 : 0;
    this->race = race;
    this->carNo = carNo;
    this->crystal = crystal;
    this->transponder = transponder;
}

void Driver::SetChangedCallback(void (*callback)(bool saved)) {
    notifier.SetHook(callback);
}

void Driver::ResumeNotifications() {
    notifier.SetEnabled(true);
}

void Driver::SetFinalLetterSource(uint8_t (*source)(uint8_t race)) {
    finalLetterSource = source;
}

void Driver::OnResultChanged(bool saved) {
    notifier.Notify(saved);
}

// The rounds are marked too, because callers get references to them from GetRoundResult and change
// them without going through the driver.
void Driver::Hold() {
    held.Set();
    for (RaceResult& round : rounds)
        round.Hold();
}

void Driver::Renew() {
    // Assigned from a fresh driver, each lap-time list keeps its storage where a new one would not.
    static const Driver fresh;
    *this = fresh;
    // Driver and rounds end up unheld, so a reused driver reports nothing until Hold is called
    // again.
    held.Clear();
    for (RaceResult& round : rounds)
        round.Release();
}

void Driver::NotifyChanged() const {
    if (held)
        notifier.NotifyChanged();
}

void Driver::NotifySaved() const {
    if (held)
        notifier.NotifySaved();
}

// ---- setters

template <class T>
void Driver::Change(T& field, T value) {
    if (field == value)
        return;
    field = value;
    NotifyChanged();
}

// What identifies the driver's place cannot change while its race runs.
template <class T>
void Driver::ChangeUnlocked(T& field, T value) {
    // Setting the value it already has is allowed even while locked. The check comes before the
    // store, so a refused change leaves the field alone.
    if (field != value && IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    Change(field, value);
}

void Driver::SetMemberNo(uint16_t value) {
    ChangeUnlocked(memberNo, value);
}

void Driver::SetCarNo(uint8_t value) {
    ChangeUnlocked(carNo, value);
}

void Driver::SetRace(uint8_t value) {
    // Any race number out of range means no race. It is converted before the comparison, so a
    // driver without a race sees no change and no lock error.
    ChangeUnlocked(race, value >= cMaxNoOfRaces ? cNone : value);
}

void Driver::SetPaid(bool value) {
    // Change needs both arguments of one type, hence the conversion from bool to the field's byte.
    Change(paid, uint8_t{value});
}

void Driver::SetExcludeFromFinalsSort(bool value) {
    Change(excludeFromFinalsSort, uint8_t{value});
}

void Driver::SetTransponder(uint32_t value) {
    Change(transponder, value);
}

void Driver::SetCrystal(uint8_t value) {
    Change(crystal, value);
}

void Driver::RememberCrystal() {
    // Sets the mark that IsCrystalChanged compares the current crystal with.
    Change(confirmedCrystal, crystal);
}

void Driver::AcceptSuggestedCrystal() {
    if (suggestedCrystal == cNone)
        return;
    SetCrystal(suggestedCrystal);
    // A suggestion is used up once accepted, so a second call does nothing.
    suggestedCrystal = cNone;
}

void Driver::SetRoundResult(const UnknownResult& result, uint8_t round) {
    // A round out of range is ignored here, whereas GetRoundResult throws for it.
    if (round > cLastRound)
        return;
    // The cast picks RaceResult's assignment, which copies laps, times and lap list and leaves the
    // transponder, race and round behind. It bypasses the setters, so the driver reports the
    // change itself.
    static_cast<RaceResult&>(rounds[round]) = result;
    NotifyChanged();
}

// ---- getters

const RaceResult& Driver::GetRoundResult(uint8_t round) const {
    CheckRound(round);
    return rounds[round];
}

RaceResult& Driver::GetRoundResult(uint8_t round) {
    CheckRound(round);
    return rounds[round];
}

uint16_t Driver::GetDrawNo(uint8_t round) const {
    CheckRound(round);
    return drawNo[round];
}

void Driver::SetDrawNo(uint8_t round, uint16_t value) {
    CheckRound(round);
    // Draw numbers are ordering data: setting one reports no change, and WriteRecord does not
    // store it.
    drawNo[round] = value;
}

uint8_t Driver::GetArchiveClass() const {
    return MemberOf(*this).GetClass();
}

uint8_t Driver::GetArchiveFormula() const {
    return MemberOf(*this).GetFormula();
}

uint8_t Driver::GetArchiveMemberType() const {
    return MemberOf(*this).GetMemberType();
}

uint8_t Driver::GetFinalLetterIndex() const {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the source in between.
    auto source = finalLetterSource.load();
    return race < cMaxNoOfRaces && source ? source(race) : cNone;
}

std::string Driver::GetRaceText() const {
    // Stored from 0 and shown from 1: race 0 reads "1", and no race gives an empty text.
    return race == cNone ? std::string() : std::to_string(race + 1);
}

std::string Driver::GetCarNoText() const {
    return carNo == cNone ? std::string() : std::to_string(carNo + 1);
}

const char* Driver::GetPaidText() const {
    return paid ? "Paid" : "Unpaid";
}

bool Driver::IsCrystalChanged() const {
    // Without a remembered crystal there is nothing to differ from, so the answer is false.
    return confirmedCrystal != cNone && confirmedCrystal != crystal;
}

// ---- results over a range of rounds

uint8_t Driver::LastRound(uint8_t last) const {
    // Limits a range to the rounds that exist, so callers may pass a larger last round.
    return std::min(last, cLastRound);
}

uint8_t Driver::GetBestRound(uint8_t mode, uint8_t first, uint8_t last) const {
    // Limited because it is used as an index: a first round of 20 skips the loop and gives round
    // 14.
    uint8_t best = std::min(first, cLastRound);
    for (int round = first; round <= LastRound(last); ++round)
        if (rounds[round].Compare(&rounds[best], mode) == cBetter)
            best = static_cast<uint8_t>(round);
    return best;
}

const RaceResult& Driver::GetBestResult(uint8_t mode, uint8_t first, uint8_t last) const {
    return rounds[GetBestRound(mode, first, last)];
}

uint32_t Driver::GetFastestLap(uint8_t first, uint8_t last) const {
    return GetBestResult(BasicResult::cModeFastestLap, first, last).GetBestLap();
}

bool Driver::HasResultInRange(uint8_t first, uint8_t last) const {
    for (int round = first; round <= LastRound(last); ++round)
        if (!rounds[round].IsEmpty())
            return true;
    return false;
}

BasicResult Driver::GetTotalResult(uint8_t first, uint8_t last) const {
    BasicResult total;
    for (int round = first; round <= LastRound(last); ++round)
        total = total + rounds[round];
    return total;
}

// The rounds of the points entries (entry i is round first + i), best on points and then on
// result, and the sum of the first n of them. A larger n sums the rounds there are.
BasicResult Driver::GetCountingRoundsTotal(uint8_t first, uint8_t /*last*/, uint8_t n) const {
    std::vector<uint16_t> points;
    roundPoints.CopyPoints(points);
    CheckAssertion(n <= points.size(), "countRounds <= (uint8)unsortedPoints.size()", __FILE__, __LINE__);
    std::vector<size_t> ordered;  // positions into points
    for (size_t entry = 0; entry < points.size(); ++entry) {
        // An insertion sort: each entry goes before the first placed one it beats, and equal
        // entries keep round order. If entry 1 beats both others and entry 2 beats entry 0, the
        // list grows from 0 to 1, 0 and then 1, 2, 0; with n of 2 the rounds first + 1 and first +
        // 2 are summed.
        auto place = std::find_if(ordered.begin(), ordered.end(), [&](size_t placed) {
            uint8_t onPoints = roundPoints.ComparePoints(points[entry], points[placed]);
            if (onPoints != cEqual)
                return onPoints == cBetter;
            size_t round = first + entry, placedRound = first + placed;
            // Both rounds are checked before indexing, as there can be more points entries than
            // rounds. Such an entry wins nothing on result and goes behind its equals.
            return round <= cLastRound && placedRound <= cLastRound &&
                   rounds[round].Compare(&rounds[placedRound], BasicResult::cModeLapsAndTime) == cBetter;
        });
        ordered.insert(place, entry);
    }
    BasicResult total;
    for (size_t position = 0; position < n; ++position) {
        // Ends the sum when n asks for more rounds than there are entries.
        if (!CheckAssertion(position < ordered.size(), "sortedPos < (uint8)sortedRounds.size()", __FILE__, __LINE__))
            break;
        size_t round = first + ordered[position];
        if (CheckAssertion(round < cMaxNoOfMeetingRounds, "roundNo < cMaxNoOfMeetingRounds", __FILE__, __LINE__))
            total = total + rounds[round];
    }
    return total;
}

BasicResult Driver::GetBestPointsRoundResult(uint8_t first, uint8_t last) const {
    return GetCountingRoundsTotal(first, last, 1);
}

void Driver::UpdateImproved(uint8_t round, uint8_t mode) {
    // The round must beat all earlier ones, so equalling the best so far is no improvement. Round
    // 0 has nothing before it and counts as improved.
    improved = round <= cLastRound && GetBestRound(mode, 0, round) == round;
}

// ---- ordering

bool Driver::Matches(const DriverFilter& filter) const {
    if (filter.race != DriverFilter::cAny && race != filter.race)
        return false;
    if (filter.formula != DriverFilter::cAny && GetArchiveFormula() != filter.formula)
        return false;
    // An empty class set lets every class through.
    if (!filter.classes.IsEmpty() && !filter.classes.IsSet(GetArchiveClass()))
        return false;
    if (filter.AllMemberTypes())
        return true;
    uint8_t type = GetArchiveMemberType();
    // A type beyond the filter's table matches only when the filter takes all types, which the
    // test above has settled.
    return type < DriverFilter::cMemberTypeCount && filter.memberTypes[type] != 0;
}

// The answer is from this driver's side. Each tie break runs only while the result is still equal,
// and may store tie-break results in both drivers. A full tie returns cEqual after giving both the
// same draw numbers, which is why neither driver is const.
uint8_t Driver::Compare(Driver* other, uint8_t key, uint8_t tieBreak1, uint8_t tieBreak2, uint8_t first,
                        uint8_t last, uint8_t n) {
    if (!other)
        return cBetter;
    uint8_t result = CompareKey(other, key, first, last);
    if (result == cEqual)
        result = CompareTieBreak(other, tieBreak1, first, last, n);
    if (result == cEqual)
        result = CompareTieBreak(other, tieBreak2, first, last, n);
    if (result == cEqual)
        ShareDraw(other, first, last);
    return result;
}

uint8_t Driver::CompareKey(Driver* other, uint8_t key, uint8_t first, uint8_t last) const {
    switch (key) {
    case DriverSortType_BestResult:
    case DriverSortType_BestLap: {
        uint8_t mode = key == DriverSortType_BestLap ? BasicResult::cModeFastestLap : BasicResult::cModeLapsAndTime;
        return static_cast<uint8_t>(
            GetBestResult(mode, first, last).Compare(&other->GetBestResult(mode, first, last), mode));
    }
    case DriverSortType_RoundPoints:
        return roundPoints.CompareTotals(other->roundPoints);
    case DriverSortType_FinalThenPoints: {
        uint8_t mine = GetFinalLetterIndex();
        uint8_t theirs = other->GetFinalLetterIndex();
        // Tested first, so a driver without a final gets this answer even when the other has none
        // either.
        if (mine == cNone)
            return cNoFinal;
        if (mine != theirs)
            return LowerFirst(mine, theirs);  // none (255) is the highest letter
        return roundPoints.CompareTotals(other->roundPoints);
    }
    case DriverSortType_Ability:
        // Swapped so that the higher ability ranks first: 3 against 5 calls LowerFirst(5, 3),
        // which is worse.
        return LowerFirst(MemberOf(*other).GetAbility(), MemberOf(*this).GetAbility());
    case DriverSortType_Name:
        // Never equal, so after this key no tie break runs and no draw is shared.
        return MemberOf(*this).SortsBeforeByName(&MemberOf(*other)) ? cBetter : cWorse;
    case DriverSortType_CarNumber:
        return LowerFirst(carNo, other->carNo);
    case DriverSortType_ArchiveClass:
        return LowerFirst(GetArchiveClass(), other->GetArchiveClass());
    case DriverSortType_MemberNumber:
        return LowerFirst(memberNo, other->memberNo);
    default:
        return cEqual;
    }
}

uint8_t Driver::CompareTieBreak(Driver* other, uint8_t tieBreak, uint8_t first, uint8_t last, uint8_t n) {
    if (!CheckAssertion(other != nullptr, "pDriver != NULL", __FILE__, __LINE__))
        return cBetter;
    switch (tieBreak) {
    case DriverTieBreak_QualifyingPosition:
        return LowerFirst(carNo, other->carNo);
    case DriverTieBreak_BestPoints:
        return CompareSortedPoints(other, 0, n);
    case DriverTieBreak_Countback:
        // Compares the points left over after the best n. For rounds 0 to 5 with n of 4 these are
        // positions 4 and 5; a last round below the first gives an empty range.
        return CompareSortedPoints(other, n, static_cast<uint8_t>(last >= first ? last - first + 1 : 0));
    case DriverTieBreak_TotalAllRounds:
        return CompareTieResults(other, GetTotalResult(first, last), other->GetTotalResult(first, last));
    case DriverTieBreak_TotalCountingRounds:
        return CompareTieResults(other, GetCountingRoundsTotal(first, last, n),
                                 other->GetCountingRoundsTotal(first, last, n));
    case DriverTieBreak_BestRound:
        return CompareTieResults(other, GetBestPointsRoundResult(first, last),
                                 other->GetBestPointsRoundResult(first, last));
    case DriverTieBreak_SingleBestPoints:
        return CompareSortedPoints(other, 0, 1);
    case DriverTieBreak_Name:
        return CompareKey(other, DriverSortType_Name, first, last);
    case DriverTieBreak_FTD:
        return CompareTieResults(other, GetBestResult(BasicResult::cModeLapsAndTime, first, last),
                                 other->GetBestResult(BasicResult::cModeLapsAndTime, first, last));
    default:
        return cEqual;
    }
}

// Sorted points at positions from..to-1 that both drivers hold, best first; the first that differs
// decides. An order with no points pass (a start order's) may meet drivers without points, or a late
// entry without the points the others kept from an earlier list: there is nothing to compare.
uint8_t Driver::CompareSortedPoints(const Driver* other, uint8_t from, uint8_t to) const {
    const size_t held = std::min(roundPoints.GetSortedCount(), other->roundPoints.GetSortedCount());
    for (uint8_t position = from; position < to && position < held; ++position) {
        uint8_t result = roundPoints.CompareSortedAt(other->roundPoints, position);
        if (result != cEqual)
            return result;
    }
    return cEqual;
}

// Both drivers keep the value compared, for the "Tie Break" column.
uint8_t Driver::CompareTieResults(Driver* other, const BasicResult& mine, const BasicResult& theirs) {
    // A later comparison overwrites the value, so the column shows the last tie break that
    // compared results.
    SetTieBreakResult(mine);
    other->SetTieBreakResult(theirs);
    return static_cast<uint8_t>(mine.Compare(&theirs, BasicResult::cModeLapsAndTime));
}

void Driver::ShareDraw(Driver* other, uint8_t first, uint8_t last) {
    for (int round = first; round <= LastRound(last); ++round) {
        // A number the other driver already has is reused, so a third equal driver joins the same
        // group. Every round in the range gets its own: starting from a counter of 0, a tie over
        // rounds 0 to 2 gives both drivers 1, 2 and 3.
        if (other->drawNo[round] == 0) {
            // After 65535 the counter wraps to 0, which means no group, so it moves on to 1.
            if (++drawCounter == 0)
                ++drawCounter;
            other->drawNo[round] = drawCounter;
        }
        drawNo[round] = other->drawNo[round];
    }
}

void Driver::ClearTieData(uint8_t first, uint8_t last) {
    // ShareDraw keeps any number that is not 0, so groups of an earlier ordering would carry over
    // into the next without this.
    for (int round = first; round <= LastRound(last); ++round)
        drawNo[round] = 0;
    tieBreakResult = BasicResult();
}

void Driver::ResetTieDrawCounter() {
    // The next group is 1 again. Drivers still holding old numbers could then seem to share a draw
    // with a new group, so those need clearing as well.
    drawCounter = 0;
}

// ---- the record

uint32_t Driver::GetRecordSize() const {
    // 7 bytes before the round count, 2 for the count and 5 after the rounds. Neither the driver's
    // size word nor those of the rounds are counted: fifteen empty rounds give 14 + 15 * 12 = 194.
    uint32_t size = 14;
    for (const RaceResult& round : rounds)
        size += round.GetBlockSize();
    return size;
}

void Driver::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Meeting);
    writer.U32(GetRecordSize());
    writer.U16(memberNo);
    writer.U8(paid);
    writer.U8(race);
    writer.U8(carNo);
    writer.U8(crystal);
    writer.U8(confirmedCrystal);
    writer.U16(cMaxNoOfMeetingRounds);
    // Each round writes its own size word first, which lets a reader step over rounds one by one.
    for (const RaceResult& round : rounds)
        round.Save(file);
    writer.U8(excludeFromFinalsSort);
    writer.U32(transponder);
    NotifySaved();
}

uint32_t Driver::PassRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Meeting);
    // Member, paid, race, car, both crystals; the rounds; exclude from the finals sort, transponder.
    uint16_t count = 0;
    // The 7 bytes are a two-byte member number and five single bytes; the 5 after the rounds are
    // one byte and a four-byte transponder. A field added to WriteRecord must be counted here too.
    if (reader.Pass(7) && reader.U16(count))
        reader.PassNested(count);
    reader.Pass(5);
    return reader.FinishPass();
}

uint32_t Driver::ReadRecord(RecordInput* file) {
    // Checked before anything is read, so a refused load leaves the driver unchanged.
    if (IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    RecordReader reader(file, FileKind_Meeting);
    uint16_t count = 0;
    bool roundsFollow = reader.Fields(memberNo, paid, race, carNo, crystal, confirmedCrystal, count);
    // The field is read without SetRace, so the same range rule is applied here.
    if (race >= cMaxNoOfRaces)
        race = cNone;
    if (roundsFollow) {
        RaceResult surplus;  // rounds beyond the meeting's are read into it and dropped
        for (uint16_t i = 0; i < count; ++i) {
            RaceResult& target = i < cMaxNoOfMeetingRounds ? rounds[i] : surplus;
            // Load appends lap times, so the driver's lists should be empty beforehand. A round
            // that cannot be read ends the loop, and the rounds after it keep what they had.
            if (!reader.Nested([&](RecordInput* f) { return target.Load(f); }))
                break;
        }
    }
    reader.Fields(excludeFromFinalsSort, transponder);
    uint32_t size = reader.Finish();
    NotifySaved();
    return size;
}
