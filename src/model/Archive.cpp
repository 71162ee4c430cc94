/*
 * Holds the archive of members with its tables of car makes, member types and class names, and
 * loads, merges and saves them as one file. The members are owned by a vector in the order they
 * came, while numberIndex gives each number's position there, or -1 for a free number; whatever
 * adds or removes a member must keep the two in step. Members refer to the tables by slot, so a
 * merge has to translate the slots of the other file. The state object records whether an archive
 * is loaded and modified, and item changes reach it through static hooks.
 */
#include "model/Archive.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>

#include "model/RecordReader.h"
#include "model/RecordWriter.h"
#include "model/RegionStrings.h"
#include "model/SafeFileWriter.h"
#include "runtime/CheckAssertion.h"
#include "runtime/Exceptions.h"
#include "runtime/FileFunctions.h"
#include "runtime/TextFunctions.h"

Archive gArchive;

namespace {

constexpr int8_t cArchiveFullCode = 1;
constexpr int8_t cNoArchiveCode = 19;
constexpr int8_t cFileNameTooLongCode = 23;
constexpr int8_t cNumberInUseCode = 24;
constexpr int8_t cInvalidNumberCode = 25;
constexpr int8_t cNoFileNameCode = 29;
constexpr int8_t cLockedCode = 30;
constexpr size_t cSearchLength = 20;
constexpr const char* cUnknownClassName = "???????????????";

const char* const cDefaultCarMakes[] = {"Associated", "Corally", "HPI",     "Kyosho",  "Losi",
                                        "RC-Lab",     "Schumacher", "Serpent", "Tamiya", "Traxxas",
                                        "Trinity",    "TTech",   "X-Ray",   "Yokomo"};
const char* const cDefaultMemberTypes[] = {"Junior", "Senior", "Non-Member"};

// A static inside the function is built at the first call, so a listener can be added while other
// globals are still being constructed.
std::vector<Archive::FileNameListener>& FileNameListeners() {
    static std::vector<Archive::FileNameListener> listeners;
    return listeners;
}

bool HasArchiveExtension(const char* path) {
    // A path without an extension may give null, which counts as no match. The comparison ignores
    // case, so "club.KAR" passes too.
    const char* extension = FileExtension(path);
    return extension && strcasecmp(extension, "kar") == 0;
}

std::string Lowered(const char* text, size_t length = std::string::npos) {
    // strnlen stops at the terminator or at the length, whichever comes first, so the default
    // length takes the whole text.
    std::string lowered(text, strnlen(text, length));
    for (char& c : lowered)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lowered;
}

bool IsEmpty(const char* text) {
    return !text || text[0] == 0;
}

template <class Name, size_t N, size_t D>
void WriteDefaults(Name (&table)[N], const char* const (&defaults)[D]) {
    // Stops at the shorter of the two arrays and leaves the table's further slots as they were.
    for (size_t i = 0; i < D && i < N; ++i)
        table[i].Set(defaults[i]);
}

template <class Name, size_t N>
void WriteTable(FILE* file, const Name (&table)[N]) {
    RecordWriter(file, FileKind_Archive).U16(N);
    for (const Name& name : table)
        name.WriteRecord(file);
}

// A table as stored: its count, then that many names, those beyond the table read and dropped.
// False when the record ends before the table.
template <class Name, size_t N>
bool ReadTable(RecordReader& reader, Name (&table)[N]) {
    uint16_t count = 0;
    if (!reader.U16(count))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        Name scratch;
        Name& target = i < N ? table[i] : scratch;
        // A name that cannot be read ends the loop but the result stays true, so the caller does
        // not write its defaults over the names already read.
        if (!reader.Nested([&](FILE* file) { return target.ReadRecord(file); }))
            break;
    }
    return true;
}

template <class Name, size_t N>
uint32_t TableSize(const Name (&table)[N]) {
    // 2 bytes for the U16 count that WriteTable puts first. One entry stands for all, so the names
    // of a table must have records of equal size.
    return 2 + N * table[0].GetRecordSize();
}

}  // namespace

// The name tables of a merged file, which only say what the merged members' indices mean.
struct Archive::NameTables {
    CarMakeName carMakes[cMaxNoOfCarMakes];
    MemberTypeName memberTypes[cMaxNoOfMemberTypes];
    ArchiveClassName classNames[cMaxNoOfClasses];
};

Archive::Archive() {
    // Runs before the hooks are set, so for the first archive built the clearing does not call
    // back into gArchive while it is still being constructed.
    Reset(false);
    ArchiveMember::SetChangedHook(&Archive::OnItemChanged);
    CarMakeName::SetChangedHook(&Archive::OnItemChanged);
    MemberTypeName::SetChangedHook(&Archive::OnItemChanged);
    ArchiveClassName::SetChangedHook(&Archive::OnItemChanged);
}

void Archive::OnItemChanged(bool saved) {
    // The hooks are static and know no archive, so a reported change counts for gArchive whichever
    // object holds the item.
    gArchive.state.OnItemChanged(saved);
}

void Archive::AddFileNameListener(FileNameListener listener) {
    FileNameListeners().push_back(listener);
}

void Archive::SetFileName(const char* path, bool tell) {
    const char* newPath = path ? path : "";
    // An unchanged name returns here, so the listeners hear of real changes only.
    if (strcmp(newPath, fileName) == 0)
        return;
    // Checked before the copy, so a name that is too long leaves the old one in place.
    if (strlen(newPath) > cMaxFileNameLength)
        throw VantrelException(cFileNameTooLongCode);
    SafeStrCopy(fileName, newPath, sizeof fileName);
    if (tell)
        for (FileNameListener listener : FileNameListeners())
            listener(fileName);
}

void Archive::CheckNotLocked() const {
    if (locked)
        throw VantrelException(cLockedCode);
}

void Archive::RequireLoaded() const {
    if (!IsLoaded())
        throw VantrelException(cNoArchiveCode);
}

void Archive::ClearParts(bool tell) {
    SetFileName("", tell);
    for (CarMakeName& name : carMakes)
        name.Clear();
    for (MemberTypeName& name : memberTypes)
        name.Clear();
    for (ArchiveClassName& name : classNames)
        name.Clear();
    members.clear();
    // No number may point into the vector that has just been emptied.
    std::fill(std::begin(numberIndex), std::end(numberIndex), -1);
    SetDefaultCarMakes();
    SetDefaultMemberTypes();
}

void Archive::Reset(bool tell) {
    // Refused before anything is cleared, so a locked archive keeps its contents.
    CheckNotLocked();
    state.Reset([&] { ClearParts(tell); });
}

void Archive::Close(bool tell) {
    CheckNotLocked();
    state.Close([&] { ClearParts(tell); });
}

void Archive::New() {
    Close(true);
    SetDefaultCarMakes();
    SetDefaultMemberTypes();
    MarkModified();
}

void Archive::SetDefaultCarMakes() {
    // WriteDefaults would silently drop names that do not fit, so the table must have room for all
    // 14.
    VANTREL_CHECK(cMaxNoOfCarMakes >= 14);
    WriteDefaults(carMakes, cDefaultCarMakes);
}

void Archive::SetDefaultMemberTypes() {
    VANTREL_CHECK(cMaxNoOfMemberTypes >= 3);
    WriteDefaults(memberTypes, cDefaultMemberTypes);
}

// ---- members

bool Archive::MemberExists(uint16_t number) const {
    // The bound is tested first, so any uint16_t may be asked for without reading past the index.
    return number < cIndexSize && numberIndex[number] >= 0;
}

ArchiveMember& Archive::GetMember(uint16_t number) {
    // The const version does the lookup and the check; the cast only gives back the write access
    // this non-const object already has.
    return const_cast<ArchiveMember&>(std::as_const(*this).GetMember(number));
}

const ArchiveMember& Archive::GetMember(uint16_t number) const {
    if (!MemberExists(number))
        throw UnknownMemberException(number, cNumberNotGiven);
    return *members[numberIndex[number]];
}

uint16_t Archive::GetNextFreeNumber() const {
    // Starts at 1, since 0 stands for no member. Numbers freed by deletion are used again: with 1,
    // 2 and 4 taken the result is 3.
    for (uint16_t number = 1; number < cIndexSize; ++number)
        if (numberIndex[number] < 0)
            return number;
    throw VantrelException(cArchiveFullCode);
}

void Archive::TakeMember(std::unique_ptr<ArchiveMember> member) {
    // Must come before the push_back, while size() is still the new member's position: with three
    // members stored, the fourth gets 3. The number is not checked here, so callers must pass one
    // that is free and within the index.
    numberIndex[member->GetNumber()] = static_cast<int16_t>(members.size());
    members.push_back(std::move(member));
    ArchiveMember::ResumeNotifications();
}

const ArchiveMember* Archive::FirstInClass(uint8_t classIndex,
                                           const std::function<bool(const ArchiveMember&)>& matches) const {
    // Members without a class are not compared with each other, so a search for no class finds
    // nobody.
    if (classIndex == cNone)
        return nullptr;
    for (const auto& member : members)
        if (member->GetClass() == classIndex && matches(*member))
            return member.get();
    return nullptr;
}

// Looks in the member's own class for the same name, then the same association number, then the
// same transponder. The first match raises an exception whose text is the question to ask; after a
// yes the caller can repeat AddMember with forced set.
void Archive::CheckDuplicates(const ArchiveMember& member) const {
    uint8_t classIndex = member.GetClass();
    const char* className = GetClassName(classIndex);
    char question[VantrelException::cTextSize];
    if (auto* same = FirstInClass(classIndex, [&](const ArchiveMember& m) {
            return strcasecmp(m.GetName(), member.GetName()) == 0;
        })) {
        snprintf(question, sizeof question, "Archive Number %i (%s) in Class %s already exists.\nCreate Anyway?",
                 same->GetNumber(), same->GetName(), className);
        throw DuplicateMemberException(question);
    }
    int16_t association = member.GetAssociationNumber();
    if (auto* same = FirstInClass(classIndex, [&](const ArchiveMember& m) {
            // 0 means no number was given, so two members without one are not duplicates; the
            // transponder test below treats 0 alike.
            return association != 0 && m.GetAssociationNumber() == association;
        })) {
        snprintf(question, sizeof question,
                 "Archive Number %i (%s) with %s Number %i in Class %s already exists.\nCreate Anyway?",
                 same->GetNumber(), same->GetName(), GetRegionString(0), association, className);
        throw DuplicateMemberException(question);
    }
    uint32_t transponder = member.GetTransponder();
    if (auto* same = FirstInClass(classIndex, [&](const ArchiveMember& m) {
            return transponder != 0 && m.GetTransponder() == transponder;
        })) {
        snprintf(question, sizeof question,
                 "Archive Number %i (%s) with Transponder Number %i in Class %s already exists.\nCreate Anyway?",
                 same->GetNumber(), same->GetName(), static_cast<int>(transponder), className);
        throw DuplicateMemberException(question);
    }
}

ArchiveMember& Archive::AddMember(const ArchiveMember& member, bool forced) {
    uint16_t number = member.GetNumber();
    if (number == 0 || number >= cIndexSize)
        throw VantrelException(cInvalidNumberCode);
    if (MemberExists(number))
        throw VantrelException(cNumberInUseCode);
    // Forcing skips the duplicate question but not the two number checks above, which protect the
    // index.
    if (!forced)
        CheckDuplicates(member);
    TakeMember(std::make_unique<ArchiveMember>(member));
    MarkModified();
    // The vector holds pointers, so this reference stays valid when more members are added, until
    // the member itself is deleted.
    return *members.back();
}

void Archive::DeleteMember(uint16_t number) {
    if (number >= cIndexSize)
        throw VantrelException(cInvalidNumberCode);
    if (!MemberExists(number))
        throw UnknownMemberException(number, cNumberNotGiven);
    int16_t position = numberIndex[number];
    if (members[position]->IsLocked())
        throw VantrelException(cLockedCode);
    members.erase(members.begin() + position);
    // The erase moved the later members down by one, so their entries follow. With numbers 5, 2
    // and 9 at positions 0, 1 and 2, deleting 2 turns the entry of 9 from 2 into 1 and leaves 5 at
    // 0. Free entries, being -1, are never above the position.
    for (int16_t& entry : numberIndex)
        if (entry > position)
            --entry;
    // The deleted number's own entry equals the position, so the loop left it alone and it is
    // freed here.
    numberIndex[number] = -1;
    MarkModified();
}

// ---- finding members

void Archive::FindMembersByName(const char* text, std::vector<uint16_t>& numbers) const {
    // Only the first 20 characters of the wanted text count. They may stand anywhere in a member's
    // name, in either case, so "son" finds "Johnson".
    std::string wanted = Lowered(text ? text : "", cSearchLength);
    // The caller's list is added to, not cleared, so its size alone would not tell whether this
    // search found anything.
    bool found = false;
    if (!wanted.empty()) {
        for (const auto& member : members) {
            if (Lowered(member->GetName()).find(wanted) != std::string::npos) {
                numbers.push_back(member->GetNumber());
                found = true;
            }
        }
    }
    if (!found)
        throw UnknownMemberException(text ? text : "");
}

uint16_t Archive::FindMemberByTransponder(uint32_t transponder) const {
    for (const auto& member : members)
        if (member->GetTransponder() == transponder)
            return member->GetNumber();
    return 0;
}

uint16_t Archive::FindMemberInClassByTransponder(uint32_t transponder, uint8_t classIndex) const {
    // 0 would match every member of the class that has no transponder. As a result, 0 means not
    // found, since no member is added under that number.
    if (transponder == 0)
        return 0;
    auto* found = FirstInClass(classIndex, [&](const ArchiveMember& m) { return m.GetTransponder() == transponder; });
    return found ? found->GetNumber() : 0;
}

uint16_t Archive::FindMemberInClassByAssociationNumber(int32_t associationNumber, uint8_t classIndex) const {
    if (associationNumber == 0)
        return 0;
    auto* found = FirstInClass(classIndex, [&](const ArchiveMember& m) {
        return m.GetAssociationNumber() == associationNumber;
    });
    return found ? found->GetNumber() : 0;
}

uint16_t Archive::FindMemberInClassByName(const char* name, uint8_t classIndex) const {
    if (IsEmpty(name))
        return 0;
    auto* found = FirstInClass(classIndex, [&](const ArchiveMember& m) { return strcasecmp(m.GetName(), name) == 0; });
    return found ? found->GetNumber() : 0;
}

void Archive::FindMembersByAssociationNumber(int32_t associationNumber, std::vector<uint16_t>& numbers) const {
    // 0 returns quietly with nothing added, while a real number that nobody has raises an
    // exception below.
    if (associationNumber == 0)
        return;
    size_t before = numbers.size();
    for (const auto& member : members)
        if (member->GetAssociationNumber() == associationNumber)
            numbers.push_back(member->GetNumber());
    if (numbers.size() == before)
        throw UnknownMemberException(cNumberNotGiven, static_cast<uint16_t>(associationNumber));
}

// ---- name tables

CarMakeName& Archive::GetCarMake(uint8_t i) {
    if (i >= cMaxNoOfCarMakes)
        throw InvalidValueException("car make", i + 1);
    return carMakes[i];
}

MemberTypeName& Archive::GetMemberType(uint8_t i) {
    if (i >= cMaxNoOfMemberTypes)
        throw InvalidValueException("member type", i + 1);
    return memberTypes[i];
}

ArchiveClassName& Archive::GetClass(uint8_t i) {
    if (i >= cMaxNoOfClasses)
        throw InvalidValueException("class", i + 1);
    return classNames[i];
}

const char* Archive::GetClassName(uint8_t i) const {
    // Unlike GetClass this does not raise for an index outside the table, so message texts can be
    // built for a member without a valid class.
    return i < cMaxNoOfClasses ? classNames[i].GetText() : cUnknownClassName;
}

uint8_t Archive::FindOrAddUnderMemberType(int age) {
    char name[MemberTypeName::cSize];
    snprintf(name, sizeof name, "Under %i", age);
    // The whole table is searched before a slot is filled; otherwise an empty slot ahead of an
    // existing "Under 16" would get a second one.
    for (uint8_t i = 0; i < cMaxNoOfMemberTypes; ++i)
        if (strcmp(memberTypes[i].GetText(), name) == 0)
            return i;
    for (uint8_t i = 0; i < cMaxNoOfMemberTypes; ++i) {
        if (IsEmpty(memberTypes[i].GetText())) {
            memberTypes[i].Set(name);
            return i;
        }
    }
    // The name is not in the table and no slot is empty.
    return cNone;
}

// ---- lists

std::vector<ArchiveMember*> Archive::AllMembers() const {
    std::vector<ArchiveMember*> all;
    // The pointers are borrowed: the archive keeps the members, and a deletion or a Close makes
    // them invalid.
    for (const auto& member : members)
        all.push_back(member.get());
    return all;
}

void Archive::ListByNumber(std::vector<ArchiveMember*>& list) const {
    // The index is already in number order, so skipping its free entries gives a sorted list
    // without a sort.
    for (int16_t position : numberIndex)
        if (position >= 0)
            list.push_back(members[position].get());
}

// Each member goes before the first listed one it sorts before or equals, so among equal names
// the later member comes first: a stable sort of the reversed list gives the same order.
void Archive::ListByName(std::vector<ArchiveMember*>& list) const {
    std::vector<ArchiveMember*> all = AllMembers();
    std::reverse(all.begin(), all.end());
    // SortsBeforeByName also holds for equal names, so asking it the other way round and negating
    // gives the strict order that stable_sort requires. Equal names then keep their reversed
    // order: of two members named Smith, the one added last is listed first.
    std::stable_sort(all.begin(), all.end(),
                     [](const ArchiveMember* a, const ArchiveMember* b) { return !b->SortsBeforeByName(a); });
    list.insert(list.end(), all.begin(), all.end());
}

void Archive::ListByClassAndName(std::vector<ArchiveMember*>& list) const {
    std::vector<ArchiveMember*> all = AllMembers();
    std::reverse(all.begin(), all.end());
    std::stable_sort(all.begin(), all.end(), [](const ArchiveMember* a, const ArchiveMember* b) {
        // Classes are ordered by their slot in the table, not by their name.
        if (a->GetClass() != b->GetClass())
            return a->GetClass() < b->GetClass();
        return !b->SortsBeforeByName(a);
    });
    list.insert(list.end(), all.begin(), all.end());
}

void Archive::PrintByNumber(const MemberListOutput& output) const {
    RequireLoaded();
    std::vector<ArchiveMember*> list;
    ListByNumber(list);
    output(list);
}

void Archive::PrintByName(const MemberListOutput& output) const {
    RequireLoaded();
    std::vector<ArchiveMember*> list;
    ListByName(list);
    output(list);
}

void Archive::SaveAsCsv(const MemberListOutput& output) const {
    // The order and the check for a loaded archive are those of PrintByNumber; the CSV form is
    // left to the output function.
    PrintByNumber(output);
}

// ---- the record and the file

uint32_t Archive::GetRecordSize() const {
    // Starts with the U16 member count. The 4 bytes of the size field itself are not included, and
    // any change to what WriteRecord writes after that field must be made here too.
    uint32_t size = 2;
    for (const auto& member : members)
        size += member->GetRecordSize();
    return size + TableSize(carMakes) + TableSize(memberTypes) + TableSize(classNames);
}

void Archive::WriteRecord(FILE* file) const {
    RecordWriter writer(file, FileKind_Archive);
    writer.U32(GetRecordSize());
    // Fits 16 bits, since each member has its own number below cIndexSize.
    writer.U16(static_cast<uint16_t>(members.size()));
    for (const auto& member : members)
        member->WriteRecord(file);
    WriteTable(file, carMakes);
    WriteTable(file, memberTypes);
    WriteTable(file, classNames);
}

// Reads the members and then the three tables, in the order WriteRecord wrote them. A load files
// each member at once; a merge holds them back, because the tables that explain their slots come
// later in the file.
uint32_t Archive::ReadRecord(FILE* file, bool merge) {
    RecordReader reader(file, FileKind_Archive);
    std::vector<std::unique_ptr<ArchiveMember>> read;
    uint16_t count = 0;
    if (reader.U16(count)) {
        for (uint16_t i = 0; i < count; ++i) {
            auto member = std::make_unique<ArchiveMember>();
            // A member that cannot be read ends the list, and those read before it are kept.
            if (!reader.Nested([&](FILE* f) { return member->ReadRecord(f); }))
                break;
            uint16_t number = member->GetNumber();
            if (merge)
                read.push_back(std::move(member));
            else if (number != 0 && !MemberExists(number) && number < cIndexSize)
                TakeMember(std::move(member));
        }
    }
    // A merged file's tables only translate its members' indices; the archive keeps its own.
    NameTables merged;
    auto& carMakeTable = merge ? merged.carMakes : carMakes;
    auto& memberTypeTable = merge ? merged.memberTypes : memberTypes;
    if (!ReadTable(reader, carMakeTable))
        WriteDefaults(carMakeTable, cDefaultCarMakes);
    if (!ReadTable(reader, memberTypeTable))
        WriteDefaults(memberTypeTable, cDefaultMemberTypes);
    // There are no default class names: without a stored table these slots stay as they were.
    ReadTable(reader, merge ? merged.classNames : classNames);
    uint32_t size = reader.Finish();
    // The archive is first changed here, after the whole record has been read, so a merge whose
    // reading raises an exception leaves it as it was.
    for (auto& member : read)
        MergeMember(std::move(member), merged);
    return size;
}

bool Archive::SlotInUse(uint8_t (ArchiveMember::*field)() const, uint8_t slot) const {
    // The field is the getter for the kind of slot in question, so one search serves classes, car
    // makes and member types.
    return std::any_of(members.begin(), members.end(), [&](const auto& m) { return ((*m).*field)() == slot; });
}

// The archive's index for what the merged file's index means: the same slot when the names agree,
// else the slot of that name, else the first empty slot no member uses (given the name), else none.
template <class Name, size_t N>
uint8_t Archive::MapName(Name (&mine)[N], const Name (&theirs)[N], uint8_t slot,
                         uint8_t (ArchiveMember::*field)() const) {
    // An index outside the table has no name to translate.
    if (slot >= N)
        return cNone;
    const char* name = theirs[slot].GetText();
    // A slot without a name in the merged file can only be matched by number, and only if it has
    // no name here either.
    if (IsEmpty(name))
        return IsEmpty(mine[slot].GetText()) ? slot : cNone;
    if (strcasecmp(mine[slot].GetText(), name) == 0)
        return slot;
    // With the default car makes, a merged slot 2 that means "Tamiya" becomes slot 8 here.
    for (uint8_t i = 0; i < N; ++i)
        if (strcasecmp(mine[i].GetText(), name) == 0)
            return i;
    for (uint8_t i = 0; i < N; ++i) {
        // An unnamed slot that members already use is passed over, since naming it would give
        // those members the name as well.
        if (IsEmpty(mine[i].GetText()) && !SlotInUse(field, i)) {
            // Later members of the same merge that use this name find it in the searches above and
            // share the slot.
            mine[i].Set(name);
            return i;
        }
    }
    return cNone;
}

void Archive::MergeMember(std::unique_ptr<ArchiveMember> member, const NameTables& tables) {
    // The class is translated first because the comparison below needs this archive's slot. A
    // member that is then skipped leaves no new class name behind: a newly named slot has no
    // members, so nothing in it can match.
    uint8_t classIndex = MapName(classNames, tables.classNames, member->GetClass(), &ArchiveMember::GetClass);
    // Members taken earlier in the same merge are compared too, so a name that the file repeats
    // within a class comes in once.
    bool known = std::any_of(members.begin(), members.end(), [&](const auto& m) {
        return m->GetClass() == classIndex && strcasecmp(m->GetName(), member->GetName()) == 0;
    });
    if (known)
        return;
    // The number from the other file may be in use here, so the lowest free one is given. When
    // none is left, the exception ends the merge and the members taken before it stay.
    member->SetNumber(GetNextFreeNumber());
    member->SetClass(classIndex);
    // Translated only for a member that is really taken, so a skipped one adds no car make or
    // member type.
    member->SetCarMake(MapName(carMakes, tables.carMakes, member->GetCarMake(), &ArchiveMember::GetCarMake));
    member->SetMemberType(
        MapName(memberTypes, tables.memberTypes, member->GetMemberType(), &ArchiveMember::GetMemberType));
    TakeMember(std::move(member));
    MarkModified();
}

void Archive::Load(const char* path, bool tell) {
    CheckNotLocked();
    const char* name = path ? path : "";
    // The name is checked and the file opened before Close, so a wrong path does not cost the user
    // the archive now loaded.
    if (strlen(name) > cMaxFileNameLength)
        throw VantrelException(cFileNameTooLongCode);
    if (!HasArchiveExtension(name))
        throw FileLoadException(name, FileKind_Archive);
    FILE* file = fopen(name, "rb");
    if (!file)
        throw FileLoadException(name, FileKind_Archive);
    // A copy, because the path may point at the archive's own file name, which Close empties.
    std::string loadedPath = name;
    try {
        // The flag covers only the notice that the old name has gone; the new name is always told
        // below.
        Close(tell);
        ReadRecord(file, false);
        SetFileName(loadedPath.c_str(), true);
        // Comes last, so that changes reported while the members and tables were filled do not
        // leave a fresh archive marked as modified.
        MarkSaved();
    } catch (const FileLoadException&) {
        fclose(file);
        // Part of the record may already be in place, so it is cleared again, and the exception is
        // raised anew with the archive's path.
        Reset(true);
        throw FileLoadException(loadedPath.c_str(), FileKind_Archive);
    } catch (const VantrelException&) {
        fclose(file);
        throw;
    }
    fclose(file);
}

void Archive::Merge(const char* path) {
    // A merge adds to the loaded archive, which keeps its own file name and settings for names;
    // without one there is nothing to add to.
    RequireLoaded();
    const char* name = path ? path : "";
    if (!HasArchiveExtension(name))
        throw FileLoadException(name, FileKind_Archive);
    FILE* file = fopen(name, "rb");
    if (!file)
        throw FileLoadException(name, FileKind_Archive);
    try {
        ReadRecord(file, true);
    } catch (const FileLoadException&) {
        fclose(file);
        throw FileLoadException(name, FileKind_Archive);
    } catch (const VantrelException&) {
        fclose(file);
        throw;
    }
    fclose(file);
}

void Archive::Save() {
    // With nothing loaded or nothing changed this returns before the name is looked at, so a
    // missing file name matters only when there is something to write.
    if (!IsLoaded() || !IsModified())
        return;
    if (!HasFileName())
        throw VantrelException(cNoFileNameCode);
    SaveAs(std::string(fileName).c_str());
}

void Archive::SaveAs(const char* path) {
    // Without a loaded archive this does nothing and raises nothing.
    if (IsLoaded())
        SaveFile(path);
}

void Archive::SaveFile(const char* path) {
    // Both checks on the name come before the file is touched. The write below needs its leading
    // "::", since this method hides the free function of the same name.
    std::string target = path ? path : "";
    if (!HasArchiveExtension(target.c_str()))
        throw FileSaveException(target.c_str(), FileKind_Archive);
    if (target.size() > cMaxFileNameLength)
        throw VantrelException(cFileNameTooLongCode);
    ::SaveFile(target, FileKind_Archive, [this](FILE* file) { WriteRecord(file); });
    // Reached only when the write raised no exception, so a failed save leaves the old file name
    // and the modified mark in place.
    SetFileName(target.c_str(), true);
    MarkSaved();
}
