#include "model/import/DriverListImport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/import/CSVInput.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "runtime/errors/Exceptions.h"

namespace {

constexpr uint8_t cBookedEntryType = 1;

// A C integer with its base prefix (0x hexadecimal, 0 octal); 0 for text that is no number.
int64_t Number(const char* text)
{
    return strtoll(text, nullptr, 0);
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// The value counted from 1 as an index counted from 0: its low byte, so 0 gives none (255). The
// lowest number has none below it and fails its row.
uint8_t IndexFromOne(int64_t value, const char* what, const char* text)
{
    if (value == INT64_MIN)
        throw InvalidValueException(what, text);
    return static_cast<uint8_t>(value - 1);
}

// The known crystals of a list field, each once, in list order; unknown names are passed over.
std::vector<uint8_t> KnownCrystals(const CSVInput& input, const char* text)
{
    std::vector<std::string> parts;
    input.SplitList(text, parts);
    std::vector<uint8_t> crystals;
    for (const std::string& part : parts) {
        try {
            uint8_t crystal = gCrystalDatabase.FindCrystal(part.c_str());
            if (std::find(crystals.begin(), crystals.end(), crystal) == crystals.end())
                crystals.push_back(crystal);
        } catch (const UnknownCrystalException&) {
        }
    }
    return crystals;
}

}  // namespace

// What one row gives; an empty optional is a value the row does not give.
struct DriverListImport::Row {
    uint8_t entryType = cBookedEntryType;
    int64_t memberNumber = 0;
    std::optional<std::string> name;
    std::optional<int32_t> associationNumber;
    std::optional<uint8_t> classIndex;
    std::optional<uint8_t> formula;
    std::optional<uint8_t> memberType;
    std::optional<uint8_t> ability;
    std::optional<std::vector<uint8_t>> crystals;
    std::optional<uint32_t> transponder;
    std::optional<bool> paid;

    // A number or a name to know the member by: a row without one would add a blank member.
    bool NamesAMember() const { return memberNumber != 0 || associationNumber || (name && !name->empty()); }
};

void DriverListImport::Import(const char* fileName, int profileNo)
{
    CSVInput input(profileNo);
    std::vector<CSVRow> rows = input.ReadRows(fileName);
    if (!meeting.IsLoaded())
        meeting.New(true);
    std::vector<uint16_t> failedRows;
    input.ApplyRows(
        rows, [this](CSVInput& reader, const CSVRecord& record) { return ImportRow(reader, record); }, failedRows);
    if (!failedRows.empty())
        throw LoadCompletedWithErrorsException(failedRows);
}

int DriverListImport::ImportRow(CSVInput& input, const CSVRecord& record)
{
    try {
        Row row;
        ReadValues(input, record, row);
        uint16_t number = FindOrAddMember(row);
        UpdateMember(number, row);
        if (!meeting.IsDriverBooked(number) && row.entryType == cBookedEntryType)
            meeting.AddDriver(Driver(number, false, Driver::cNone, Driver::cNone, cNoCrystal, 0));
        uint8_t classIndex = row.classIndex.value_or(Archive::cNone);
        if (classIndex < Archive::cMaxNoOfClasses && archive.GetClassName(classIndex)[0] == 0)
            archive.GetClass(classIndex).Set(("Class " + std::to_string(classIndex + 1)).c_str());
        if (row.paid)
            meeting.GetBookedDriver(number).SetPaid(*row.paid);
        return 1;
    } catch (const VantrelException&) {
        return 0;
    }
}

void DriverListImport::ReadValues(CSVInput& input, const CSVRecord& record, Row& row)
{
    for (uint8_t i = 0; i < record.GetCount(); ++i) {
        const CSVRecord::Field& field = record.GetField(i);
        int64_t value = Number(field.text);
        switch (field.type) {
        case CSVFieldType_EntryType:
            row.entryType = input.GetEntryType(field.text);
            break;
        case CSVFieldType_Name:
            row.name = field.text;
            break;
        case CSVFieldType_AssociationNumber:
            if (value != 0)
                row.associationNumber = ClampToInt32(value);
            break;
        case CSVFieldType_MemberNumber:
            row.memberNumber = value;
            break;
        case CSVFieldType_Class:
            row.classIndex = IndexFromOne(value, "class", field.text);
            break;
        case CSVFieldType_Formula:
            row.formula = IndexFromOne(value, "formula", field.text);
            break;
        case CSVFieldType_MemberType:
            row.memberType = IndexFromOne(value, "member type", field.text);
            break;
        case CSVFieldType_Ability:
            if (static_cast<uint8_t>(value) != 0)
                row.ability = static_cast<uint8_t>(value);
            break;
        case CSVFieldType_Crystals: {
            std::vector<uint8_t> crystals = KnownCrystals(input, field.text);
            if (!crystals.empty())
                row.crystals = std::move(crystals);
            break;
        }
        case CSVFieldType_Transponder:
            if (value != 0)
                row.transponder = static_cast<uint32_t>(value < 0 || value > UINT32_MAX ? UINT32_MAX : value);
            break;
        case CSVFieldType_Paid:
            row.paid = value != 0;
            break;
        case CSVFieldType_JuniorAge:
            if (value != 0)
                row.memberType = archive.FindOrAddUnderMemberType(ClampToInt32(value));
            break;
        default:
            break;
        }
    }
}

// The row's member number; else the member of the row's class with its association number or,
// without one, its name; a member not in the archive is added (with the next free number when the
// row names none). A row that gives none of the three fails and adds nobody.
uint16_t DriverListImport::FindOrAddMember(const Row& row)
{
    if (!row.NamesAMember())
        throw VantrelException(MessageCode_UnknownMember);
    // A number past 16 bits would otherwise wrap onto another member.
    if (row.memberNumber < 0 || row.memberNumber > UINT16_MAX)
        throw VantrelException(MessageCode_InvalidArchiveNumber);
    auto number = static_cast<uint16_t>(row.memberNumber);
    uint8_t classIndex = row.classIndex.value_or(Archive::cNone);
    if (number == 0 && row.associationNumber)
        number = archive.FindMemberInClassByAssociationNumber(static_cast<int16_t>(*row.associationNumber),
                                                               classIndex);
    else if (number == 0 && row.name && !row.name->empty())
        number = archive.FindMemberInClassByName(row.name->c_str(), classIndex);
    if (number != 0 && archive.MemberExists(number))
        return number;
    ArchiveMember member(number != 0 ? number : archive.GetNextFreeNumber(), "", ArchiveMember::cNone,
                         ArchiveMember::cNone, 0, {}, ArchiveMember::cNone, ArchiveMember::cNone, 0, 0);
    return archive.AddMember(member, true).GetNumber();
}

void DriverListImport::UpdateMember(uint16_t number, const Row& row)
{
    ArchiveMember& member = archive.GetMember(number);
    if (row.associationNumber)
        member.SetAssociationNumber(*row.associationNumber);
    if (row.name)
        member.SetName(row.name->c_str());
    if (row.classIndex)
        member.SetClass(*row.classIndex);
    if (row.formula)
        member.SetFormula(*row.formula);
    if (row.memberType)
        member.SetMemberType(*row.memberType);
    if (row.transponder)
        member.SetTransponder(*row.transponder);
    if (row.crystals)
        member.SetCrystals(*row.crystals);
    if (row.ability && member.GetAbility() == 0)
        member.SetAbility(*row.ability);
}
