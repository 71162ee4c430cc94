/*
 * Holds a season's rules and points tables, writes them to and reads them from one file record,
 * and ties them to the archive and the meeting through static callbacks that reach gChampionship.
 * Store and StoreText mark the state modified when a value really changes; a change in a row or
 * table arrives by way of OnTableChanged. Load checks the file before it closes what is open, then
 * reads the record, takes the file name and at last loads the archive. WriteRecord, ReadRecord and
 * PassRecord follow one layout and must be changed together.
 */
#include "model/championship/Championship.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/records/LoadFile.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/records/SafeFileWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/FileFunctions.h"
#include "runtime/helpers/TextFunctions.h"

Championship gChampionship;

namespace {

// The fields of the record besides its tables: texts, rules, table counts and member types.
constexpr uint32_t cOwnFieldsSize = 1150;

// The case of the extension does not matter, so season.KCH passes as well.
bool HasChampionshipExtension(const char* path) {
    const char* extension = FileExtension(path);
    return extension && strcasecmp(extension, "kch") == 0;
}

// The text cut to the array, the rest of the array cleared.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    // WriteRecord writes these arrays whole, so without the clearing the tail of a longer earlier
    // text would end up in the file. The text must not lie in the field itself, as it would be
    // wiped here before it is copied.
    memset(field, 0, N);
    SafeStrCopy(field, text ? text : "", N);
}

void CheckFileNameLength(const char* path) {
    // A path of exactly 1024 characters passes; the arrays have one more place for the closing
    // zero.
    if (strlen(path) > Championship::cMaxFileNameLength)
        throw VantrelException(MessageCode_FileNameTooLong);
}

}  // namespace

Championship::Championship() {
    memberTypes.fill(1);
    Reset(false);
    // Set after Reset, so that the clearing of the tables, which reports changes, is over before
    // the reports are passed on to gChampionship.
    ChampTable::SetChangedHook(&Championship::OnTableChanged);
    Archive::AddFileNameListener(&Championship::OnArchiveFileName);
    Archive::AddNumberHolder([](uint16_t member) { return gChampionship.HasRowOf(member); });
    // The meeting's close is told nothing back: it empties its own paths.
    Meeting::SetCloseChampionshipCallback([] { gChampionship.Close(false); });
}

void Championship::OnTableChanged(bool saved) {
    gChampionship.state.OnItemChanged(saved);
}

void Championship::OnArchiveFileName(const char* path) {
    // Without a loaded championship the name is dropped: storing it would mark an empty
    // championship modified.
    if (gChampionship.IsLoaded())
        gChampionship.SetArchiveFile(path);
}

template <class Field, class Value>
void Championship::Store(Field& field, Value value) {
    // The value is compared and kept as the field's type, so callers check the range first: 300
    // put into a byte would be stored as 44.
    if (field == static_cast<Field>(value))
        return;
    field = static_cast<Field>(value);
    MarkModified();
}

template <size_t N>
void Championship::StoreText(char (&field)[N], const char* text) {
    // Cut before comparing, so a long text that differs from the stored one only past the field's
    // length is no change. The copy also allows text to point into the field.
    char stored[N];
    CopyText(stored, text);
    if (strcmp(stored, field) == 0)
        return;
    CopyText(field, stored);
    MarkModified();
}

// ---- state and file

void Championship::ClearParts(bool tell) {
    for (ChampTable& table : classTables)
        table.Clear();
    for (auto& group : formulaTables)
        for (ChampTable& table : group)
            table.Clear();
    // Goes through SetFileName and not CopyText, so that with tell a loaded meeting gets the empty
    // name too.
    SetFileName("", tell);
    CopyText(description, "");
    CopyText(archivePath, "");
    pointsForQualifying = 1;
    pointsForFinals = 0;
    extraPointForTQ = 0;
    extraPointForAFinalWin = 0;
    noOfRounds = 0;
    roundsToCount = 0;
    nextRound = 0;
    tieBreak = ChampTieBreak_None;
    multiLegMode = ChampMultiLegMode_Overall;
    updateAbilities = 1;
    memberTypes.fill(1);
}

void Championship::Reset(bool tell) {
    state.Reset([&] { ClearParts(tell); });
}

void Championship::Close(bool tell) {
    state.Close([&] { ClearParts(tell); });
}

void Championship::New() {
    Close(true);
    // Marked here and not left to the setter below: when the archive has no file name, the emptied
    // path stays as it is and StoreText marks nothing.
    MarkModified();
    SetArchiveFile(gArchive.GetFileName());
}

void Championship::SetFileName(const char* path, bool tell) {
    const char* newPath = path ? path : "";
    // The same name is not passed to the meeting again, even with tell. A new name does not mark
    // the championship modified, since the file name is not part of the record.
    if (strcmp(newPath, fileName) == 0)
        return;
    CheckFileNameLength(newPath);
    CopyText(fileName, newPath);
    if (tell && gMeeting.IsLoaded())
        gMeeting.SetChampionshipFileName(fileName);
}

void Championship::Load(const char* path, bool tell) {
    // A copy, because path may point into fileName, which Close empties before the name is used
    // again.
    std::string name = path ? path : "";
    CheckFileNameLength(name.c_str());
    if (!HasChampionshipExtension(name.c_str()))
        throw FileLoadException(name.c_str(), FileKind_Championship);
    LoadFile(name.c_str(), FileKind_Championship, [&](RecordInput* file) {
        // Must come before Close: a file of another kind is refused here while the open
        // championship is still whole.
        CheckFileKind(file, FileKind_Championship, PassRecord);
        Close(tell);
        try {
            ReadRecord(file);
        } catch (const VantrelException&) {
            // Whatever stopped the reading, nothing of a half-read file stays loaded.
            Reset(true);
            throw FileLoadException(name.c_str(), FileKind_Championship);
        }
    });
    // Only now, as Close has emptied the name. The meeting is given the new name whatever tell
    // says; tell decides just whether it hears of the emptied one.
    SetFileName(name.c_str(), true);
    // Reading the tables reported changes; the championship now matches its file. This comes
    // before the archive is loaded, so that a failure there leaves a named and saved championship.
    MarkSaved();
    // A file without an archive path takes that of the current archive and is then modified,
    // unless that archive has no file name either.
    if (HasArchiveFile())
        LoadArchive(name);
    else
        SetArchiveFile(gArchive.GetFileName());
}

// The archive is looked for as any stored path is (one written on Windows included); loading it
// tells the championship where it was found, but the championship keeps the path as its file has it.
void Championship::LoadArchive(const std::string& championshipPath) {
    std::string stored = archivePath;
    gArchive.Load(MeetingFile::FindStoredFile(stored.c_str(), championshipPath).c_str(), false);
    // CopyText and not SetArchiveFile, which would mark the championship modified. MarkSaved then
    // takes back the mark that OnArchiveFileName may have left while the archive was loading.
    CopyText(archivePath, stored.c_str());
    MarkSaved();
}

void Championship::Save() {
    if (!IsLoaded() || !IsModified())
        return;
    if (!HasFileName())
        throw VantrelException(MessageCode_NoFileName);
    SaveAs(std::string(fileName).c_str());
}

void Championship::SaveAs(const char* path) {
    if (!IsLoaded())
        return;
    std::string target = path ? path : "";
    SaveFile(target.c_str());
    // The name changes only after the write: when SaveFile raises, the championship keeps its old
    // name.
    SetFileName(target.c_str(), true);
}

void Championship::SaveFile(const char* path) {
    std::string target = path ? path : "";
    if (!HasChampionshipExtension(target.c_str()))
        throw FileSaveException(target.c_str(), FileKind_Championship);
    CheckFileNameLength(target.c_str());
    ::SaveFile(target, FileKind_Championship, [this](RecordOutput* file) { WriteRecord(file); });
    MarkSaved();
}

uint32_t Championship::GetRecordSize() const {
    // cOwnFieldsSize is 65 + 1025 bytes of text, 7 of rules, 2 + 2 + 12 * 2 of table counts, 1 for
    // the abilities option, 2 + 20 of member types and 2 for the last two rules: 1150. A field
    // added to WriteRecord must be added there.
    uint32_t size = cOwnFieldsSize;
    for (const ChampTable& table : classTables)
        size += table.GetRecordSize();
    for (const auto& group : formulaTables)
        for (const ChampTable& table : group)
            size += table.GetRecordSize();
    return size;
}

void Championship::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Championship);
    writer.U32(GetRecordSize());
    writer.Bytes(description, sizeof description);
    writer.Bytes(archivePath, sizeof archivePath);
    writer.U8(pointsForQualifying);
    writer.U8(pointsForFinals);
    writer.U8(extraPointForTQ);
    writer.U8(noOfRounds);
    writer.U8(roundsToCount);
    writer.U8(nextRound);
    writer.U8(tieBreak);
    // The counts go into the file, so that ReadTables can take a file with more or fewer tables
    // than there is room for here.
    writer.U16(cMaxNoOfClasses);
    for (const ChampTable& table : classTables)
        table.WriteRecord(file);
    writer.U16(cMaxNoOfClasses);
    for (const auto& group : formulaTables) {
        // Each class has its own formula count in front of its tables, which is why ReadTables
        // reads a count inside the loop.
        writer.U16(cMaxNoOfFormulas);
        for (const ChampTable& table : group)
            table.WriteRecord(file);
    }
    writer.U8(updateAbilities);
    writer.U16(cMaxNoOfMemberTypes);
    writer.Bytes(memberTypes.data(), memberTypes.size());
    writer.U8(multiLegMode);
    writer.U8(extraPointForAFinalWin);
}

// Tables beyond the championship's are read into a scratch table and dropped; the reading stops
// where the record ends.
void Championship::ReadTables(RecordReader& reader) {
    auto readInto = [&reader](ChampTable* table) {
        // A surplus table still has to be read, to bring the reader to what follows it. The
        // scratch table shares the tables' notifier, so its reports reach gChampionship too.
        ChampTable scratch;
        ChampTable& target = table ? *table : scratch;
        return reader.Nested([&](RecordInput* file) { return target.ReadRecord(file); });
    };
    uint16_t classCount = 0;
    if (!reader.U16(classCount))
        return;
    // With 14 class tables in the file, indexes 12 and 13 go to scratch; with 10, the tables at 10
    // and 11 are not touched and stay as the reset left them.
    for (uint16_t c = 0; c < classCount; ++c)
        if (!readInto(c < cMaxNoOfClasses ? &classTables[c] : nullptr))
            return;
    uint16_t groupCount = 0;
    if (!reader.U16(groupCount))
        return;
    for (uint16_t c = 0; c < groupCount; ++c) {
        uint16_t formulaCount = 0;
        if (!reader.U16(formulaCount))
            return;
        for (uint16_t f = 0; f < formulaCount; ++f)
            if (!readInto(c < cMaxNoOfClasses && f < cMaxNoOfFormulas ? &formulaTables[c][f] : nullptr))
                return;
    }
}

void Championship::PassRecord(RecordInput* file) {
    // The 7 in the first step is the one-byte rules from pointsForQualifying to tieBreak, so a
    // byte added among them in ReadRecord changes it as well.
    RecordReader reader(file, FileKind_Championship);
    // Texts and rules, then the class tables, which every layout has held; then each class's
    // formula tables, each table and group as long as its file has it.
    reader.Require(reader.Pass(sizeof description + sizeof archivePath + 7) &&
                   reader.PassTable(ChampTable::PassRecord));
    uint16_t groupCount = 0;
    // From here on nothing goes through Require, unlike the texts, rules and class tables above.
    if (reader.TableCount(groupCount)) {
        for (uint16_t c = 0; c < groupCount; ++c)
            if (!reader.PassTable(ChampTable::PassRecord))
                break;
    }
    // Update abilities, the member-type flags as counted, multi-leg mode and the A-final point.
    uint16_t typeCount = 0;
    if (reader.Pass(1) && reader.TableCount(typeCount))
        reader.Pass(typeCount);
    reader.Pass(2);
    reader.FinishPass();
}

uint32_t Championship::ReadRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Championship);
    reader.Text(description, sizeof description);
    reader.Text(archivePath, sizeof archivePath);
    reader.U8(pointsForQualifying);
    reader.U8(pointsForFinals);
    reader.U8(extraPointForTQ);
    reader.U8(noOfRounds);
    reader.U8(roundsToCount);
    reader.U8(nextRound);
    reader.U8(tieBreak);
    ReadTables(reader);
    reader.U8(updateAbilities);
    uint16_t typeCount = 0;
    if (reader.U16(typeCount))
        reader.CountedBytes(memberTypes.data(), memberTypes.size(), typeCount);
    reader.U8(multiLegMode);
    reader.U8(extraPointForAFinalWin);
    uint32_t size = reader.Finish();
    // Every table holds 50 rounds: a damaged file must not make the rules point past them.
    noOfRounds = std::min(noOfRounds, cMaxNoOfRounds);
    // The number of rounds is limited first because the other two are held to it: 60 rounds, 55 to
    // count and next round 52 all become 50, while 10, 12 and 3 become 10, 10 and 3.
    roundsToCount = std::min(roundsToCount, noOfRounds);
    nextRound = std::min(nextRound, noOfRounds);
    return size;
}

// ---- rules

void Championship::SetDescription(const char* text) {
    StoreText(description, text);
}

void Championship::SetArchiveFile(const char* path) {
    StoreText(archivePath, path);
}

void Championship::SetPointsForQualifying(bool on) { Store(pointsForQualifying, on); }
void Championship::SetPointsForFinals(bool on) { Store(pointsForFinals, on); }
void Championship::SetExtraPointForTQ(bool on) { Store(extraPointForTQ, on); }
void Championship::SetExtraPointForAFinalWin(bool on) { Store(extraPointForAFinalWin, on); }
void Championship::SetTieBreak(uint8_t value) { Store(tieBreak, value); }
void Championship::SetMultiLegMode(uint8_t mode) { Store(multiLegMode, mode); }
void Championship::SetUpdateAbilities(bool on) { Store(updateAbilities, on); }

void Championship::SetPointsFor(uint8_t pointsFor) {
    // An unknown choice is ignored without an exception, and both flags keep their values.
    if (pointsFor > ChampPointsFor_Both)
        return;
    // A flag goes off only when the other part is chosen alone, so Both turns on the two of them
    // and no choice leaves both off.
    SetPointsForQualifying(pointsFor != ChampPointsFor_Finals);
    SetPointsForFinals(pointsFor != ChampPointsFor_Qualifying);
}

void Championship::SetNoOfRounds(int32_t n) {
    // With nextRound at 4, a number of 3 is refused and 4 is accepted.
    if (n <= 0 || n > cMaxNoOfRounds || n < nextRound)
        throw InvalidValueException("number of rounds", n);
    Store(noOfRounds, n);
    // The rounds to count may not exceed the number of rounds, a rule that SetRoundsToCount and
    // ReadRecord keep too. With 8 to count, lowering the rounds from 10 to 6 leaves 6 to count.
    if (roundsToCount > n)
        Store(roundsToCount, n);
}

void Championship::SetRoundsToCount(int32_t n) {
    // While the number of rounds is still 0, as after a reset, every value is refused, so
    // SetNoOfRounds has to come first.
    if (n <= 0 || n > cMaxNoOfRounds || n > noOfRounds)
        throw InvalidValueException("number of rounds", n);
    Store(roundsToCount, n);
    // Percentages are taken over the rounds to count, so a new number can change the abilities.
    UpdateAbilitiesWhenOn();
}

void Championship::SetMemberTypes(const MemberTypes& flags) {
    if (flags == memberTypes)
        return;
    memberTypes = flags;
    MarkModified();
}

std::string Championship::GetRulesText() const {
    // Any value other than the two named reads as None. With 6 rounds to count and countback the
    // text is "Best 6 Rounds To Count. Tie Break: Countback".
    const char* name = tieBreak == ChampTieBreak_Countback    ? "Countback"
                       : tieBreak == ChampTieBreak_BestPoints ? "Best Points"
                                                              : "None";
    return "Best " + std::to_string(roundsToCount) + " Rounds To Count. Tie Break: " + name;
}

// ---- tables

ChampTable& Championship::GetClassTable(uint8_t classIndex) {
    if (classIndex >= cMaxNoOfClasses)
        throw InvalidValueException("class", classIndex + 1);
    return classTables[classIndex];
}

ChampTable& Championship::GetFormulaTable(uint8_t classIndex, uint8_t formula) {
    if (classIndex >= cMaxNoOfClasses)
        throw InvalidValueException("class", classIndex + 1);
    if (formula >= cMaxNoOfFormulas)
        throw InvalidValueException("formula", formula + 1);
    return formulaTables[classIndex][formula];
}

void Championship::SetClassTablePoints(uint8_t classIndex, int32_t points) {
    GetClassTable(classIndex).SetNoOfPoints(points);
    // The points for first place set the maximum that percentages are measured against, so the
    // abilities may change with them.
    UpdateAbilitiesWhenOn();
}

void Championship::SetFormulaTablePoints(uint8_t classIndex, uint8_t formula, int32_t points) {
    // No abilities follow here, because they are taken from the class tables and not from the
    // formula tables.
    GetFormulaTable(classIndex, formula).SetNoOfPoints(points);
}

bool Championship::AnyClassTable(const TableTest& test) const {
    return std::any_of(std::begin(classTables), std::end(classTables), test);
}

bool Championship::AnyFormulaTable(const TableTest& test) const {
    return std::any_of(std::begin(formulaTables), std::end(formulaTables),
                       [&](const auto& group) { return std::any_of(std::begin(group), std::end(group), test); });
}

bool Championship::HasRowOf(uint16_t member) const {
    const auto hasRow = [&](const ChampTable& table) { return table.HasRow(member); };
    // Looks through up to 12 + 48 tables and stops at the first hit; each costs one look into its
    // index. A row counts even in a table that is not in use, and a number above 4095 gives false.
    return AnyClassTable(hasRow) || AnyFormulaTable(hasRow);
}

bool Championship::HasClassTables() const {
    // The member function serves as the test: std::function calls it on the table it is given.
    return AnyClassTable(&ChampTable::IsInUse);
}

bool Championship::HasFormulaTables() const {
    return AnyFormulaTable(&ChampTable::IsInUse);
}

uint16_t Championship::GetMaxRoundPoints(const ChampTable& table) const {
    // The points count double only when qualifying and finals both score. With 20 points for first
    // place, both parts and both extra points on, the maximum is 40 + 1 + 1 = 42.
    return table.GetMaxRoundPoints(GetPointsForQualifying() && GetPointsForFinals(), GetExtraPointForTQ(),
                                   GetExtraPointForAFinalWin());
}

uint8_t Championship::GetPercentage(const ChampTable& table, uint16_t member) const {
    return table.GetPercentage(member, roundsToCount, GetMaxRoundPoints(table));
}

void Championship::CheckRound(uint8_t round) const {
    // Rounds count from 0 here and from 1 in the exception: with 10 rounds, 0 to 9 pass and 10 is
    // reported as 11.
    if (round >= noOfRounds)
        throw InvalidValueException("round number", round + 1);
}

void Championship::SetMemberPoints(uint16_t member, int32_t points, uint8_t round, ChampTable* table) {
    // Comes before the test for a table, so a wrong round is reported even when there is no table
    // to set.
    CheckRound(round);
    if (!table)
        return;
    // Checked as a 32-bit number, before the cast below could cut it. With 20 points for first
    // place, one part scoring and no extra points, 20 passes and 21 is refused.
    if (points < 0 || points > GetMaxRoundPoints(*table))
        throw InvalidValueException("number of points", points);
    // Goes through GetRow, which adds no row: the member must have been put in the table before.
    table->SetMemberRoundPoints(member, round, static_cast<uint16_t>(points));
    UpdateAbilitiesWhenOn();
}
