/*
 * Keeps the rows in the order they were added and finds a member's row through memberIndex, which
 * holds the row's position or cNoRow. New rows, read from a file or not, go in through AppendRow,
 * while RemoveMember and ClearParts keep the index true to the positions. The points of a single
 * row are left to DriversPoints. Changes go to the one notifier that all tables share, and the
 * rows' own reports reach it through OnRowChanged.
 */
#include "model/championship/ChampTable.h"

#include <algorithm>
#include <utility>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"

namespace {

void CheckNumber(uint16_t number) {
    if (number >= ChampTable::cIndexSize)
        throw VantrelException(MessageCode_InvalidArchiveNumber);
}

}  // namespace

ChampTable::ChampTable() {
    QuietConstruction quiet(notifier);
    // HasRow reads these entries, and ClearParts resets just those of the rows it finds, none in a
    // new table.
    std::fill(std::begin(memberIndex), std::end(memberIndex), cNoRow);
    ClearParts();
    DriversPoints::SetChangedHook(&ChampTable::OnRowChanged);
}

void ChampTable::ClearParts() {
    reserved = 0;
    noOfPoints = 0;
    // Only the rows' entries are set: clearing those, not the whole index, keeps closing a meeting quick.
    for (const auto& row : rows)
        memberIndex[row->GetMemberNumber()] = cNoRow;
    rows.clear();
}

void ChampTable::Clear() {
    ClearParts();
    notifier.NotifyChanged();
}

void ChampTable::SetNoOfPoints(int32_t points) {
    if (points < 0 || points > cMaxPoints)
        throw InvalidValueException("number of points", points);
    if (points == noOfPoints)
        return;
    noOfPoints = static_cast<uint8_t>(points);
    notifier.NotifyChanged();
}

DriversPoints& ChampTable::AppendRow(std::unique_ptr<DriversPoints> row) {
    // The size before the push is the new row's position: 3 when three rows are there. The number
    // must be read before the move, which leaves row empty.
    memberIndex[row->GetMemberNumber()] = static_cast<uint16_t>(rows.size());
    rows.push_back(std::move(row));
    notifier.NotifyChanged();
    return *rows.back();
}

DriversPoints& ChampTable::InsertMember(uint16_t number) {
    CheckNumber(number);
    if (!gArchive.MemberExists(number))
        throw UnknownMemberException(number, cNumberNotGiven);
    if (HasRow(number))
        throw VantrelException(MessageCode_AlreadyInChampTable);
    auto row = std::make_unique<DriversPoints>();
    row->SetMemberNumber(number);
    return AppendRow(std::move(row));
}

DriversPoints& ChampTable::GetOrAddRow(uint16_t number) {
    CheckNumber(number);
    // The archive is asked only for a new row; a member with a row gets it even after leaving the
    // archive.
    return HasRow(number) ? *rows[memberIndex[number]] : InsertMember(number);
}

DriversPoints& ChampTable::GetRow(uint16_t number) {
    if (number >= cIndexSize)
        throw UnknownMemberException(number, cNumberNotGiven);
    if (!HasRow(number))
        throw VantrelException(MessageCode_NotInChampTable);
    return *rows[memberIndex[number]];
}

void ChampTable::SetMemberRoundPoints(uint16_t number, uint8_t round, uint16_t points) {
    GetRow(number).SetRoundPoints(round, points);
}

void ChampTable::RemoveMember(uint16_t number) {
    if (!HasRow(number))
        return;
    uint16_t position = memberIndex[number];
    rows.erase(rows.begin() + position);
    // The rows behind move down one: with position 1 removed, entries 2 and 3 become 1 and 2.
    // cNoRow is left alone, as 0xFFFE would pass for a row in HasRow.
    for (uint16_t& entry : memberIndex)
        if (entry != cNoRow && entry > position)
            --entry;
    memberIndex[number] = cNoRow;
    notifier.NotifyChanged();
}

void ChampTable::ClearRound(uint8_t round) {
    for (auto& row : rows)
        row->SetRoundPoints(round, 0);
}

void ChampTable::AwardPoints(const std::vector<Driver*>& drivers, uint8_t round, bool bonus) {
    if (!IsInUse())
        return;
    if (round >= DriversPoints::cMaxNoOfRounds)
        throw InvalidValueException("round number", round + 1);
    // Signed, since it goes on falling below 0 in a long field. With 3 points, the bonus and five
    // drivers the awards are 4, 2, 1, 1, 1.
    int16_t points = noOfPoints;
    bool first = true;
    for (const Driver* driver : drivers) {
        DriversPoints& row = GetOrAddRow(driver->GetMemberNumber());
        int16_t earned = std::max<int16_t>(points, 1);
        row.AddRoundPoints(round, static_cast<uint16_t>(earned + (first && bonus ? 1 : 0)));
        first = false;
        --points;
    }
}

void ChampTable::SortMembers(std::vector<DriversPoints*>& output, uint8_t n, uint8_t tieBreak) {
    DriversPoints::ResetTieGroups();
    for (auto& row : rows) {
        row->ClearTieGroup();
        // A row goes before the first listed one it beats, otherwise to the end, so level rows
        // stay in table order. If B beats A, and C beats neither, then A, B, C come out as B, A,
        // C.
        auto place = std::find_if(output.begin(), output.end(),
                                  [&](DriversPoints* listed) { return row->IsBetterThan(*listed, n, tieBreak); });
        output.insert(place, row.get());
    }
}

uint16_t ChampTable::GetMaxRoundPoints(bool both, bool tqBonus, bool aFinalBonus) const {
    // With 20 points for first place, both parts scoring and one of the two bonuses on, this is 20
    // * 2 + 1 = 41.
    return static_cast<uint16_t>(noOfPoints * (both ? 2 : 1) + (tqBonus ? 1 : 0) + (aFinalBonus ? 1 : 0));
}

uint8_t ChampTable::GetPercentage(uint16_t number, uint8_t n, uint16_t maximum) const {
    return HasRow(number) ? rows[memberIndex[number]]->GetPercentage(n, maximum) : 0;
}

void ChampTable::UpdateAbilities(uint8_t n, bool both, bool tqBonus, bool aFinalBonus, uint8_t classIndex) {
    uint16_t maximum = GetMaxRoundPoints(both, tqBonus, aFinalBonus);
    for (auto& row : rows) {
        try {
            ArchiveMember& member = gArchive.GetMember(row->GetMemberNumber());
            if (member.GetClass() == classIndex)
                member.SetAbility(row->GetPercentage(n, maximum));
        } catch (const VantrelException&) {
            // A member who left the archive, or a refused value, keeps what it has.
        }
    }
}

// Unlike InsertMember this does not ask the archive, because a championship reads its tables
// before it loads its archive.
void ChampTable::AddReadRow(std::unique_ptr<DriversPoints> row) {
    uint16_t number = row->GetMemberNumber();
    if (number >= cIndexSize || HasRow(number))
        throw VantrelException(MessageCode_InvalidArchiveNumber);
    AppendRow(std::move(row));
}

uint32_t ChampTable::GetRecordSize() const {
    // The 4 is the reserved byte, the points byte and the two-byte row count; the size value in
    // front is not counted.
    return 4 + DriversPoints::cRecordSize * static_cast<uint32_t>(rows.size());
}

void ChampTable::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Championship);
    writer.U32(GetRecordSize());
    writer.U8(reserved);
    writer.U8(noOfPoints);
    writer.U16(static_cast<uint16_t>(rows.size()));
    for (const auto& row : rows)
        row->WriteRecord(file);
    NotifySaved();
}

uint32_t ChampTable::PassRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Championship);
    uint16_t count = 0;
    if (reader.Pass(2) && reader.U16(count))
        reader.PassNested(count);
    return reader.FinishPass();
}

// Rows are added to those present, so one left over for the same member would raise code 25.
uint32_t ChampTable::ReadRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Championship);
    try {
        reader.U8(reserved);
        reader.U8(noOfPoints);
        uint16_t count = 0;
        if (reader.U16(count)) {
            for (uint16_t i = 0; i < count; ++i) {
                auto row = std::make_unique<DriversPoints>();
                if (!reader.Nested([&](RecordInput* f) { return row->ReadRecord(f); }))
                    break;
                AddReadRow(std::move(row));
            }
        }
        reader.Finish();
    } catch (const VantrelException&) {
        Clear();
        throw;
    }
    // AppendRow has reported a change for each row read; this reports the table as saved once it
    // is complete.
    NotifySaved();
    return reader.GetSize();
}
