// The archive's state, members and name tables; finding and listing members are in ArchiveFinds.cpp,
// the record and the .kar file in ArchiveFile.cpp, merging another file's members in ArchiveMerge.cpp.

#include "model/archive/Archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <utility>

#include "model/settings/RegionStrings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"

// Holds the members in a vector, with numberIndex giving each archive number's position in it or
// -1 for a free number. Adding, deleting and clearing have to change both together, since lookups
// read the index and then the vector without comparing them. Resetting and closing run through the
// state object, which is handed ClearParts to empty the members, tables and path. Edits come back
// through the static change hook, which updates this instance's state and then calls the
// registered listeners.
Archive gArchive;

namespace {

constexpr const char* cUnknownClassName = "???????????????";

// The order matters, because members store a position and not the name: "Associated" is 0 and
// "Yokomo" 13. Moving an entry would change what a stored index means wherever these defaults are
// used.
const char* const cDefaultCarMakes[] = {"Associated", "Corally", "HPI",     "Kyosho",  "Losi",
                                        "RC-Lab",     "Schumacher", "Serpent", "Tamiya", "Traxxas",
                                        "Trinity",    "TTech",   "X-Ray",   "Yokomo"};
const char* const cDefaultMemberTypes[] = {"Junior", "Senior", "Non-Member"};

// The registered functions of one kind, function-local so that owners built before the archive
// can register theirs.
template <class Function>
std::vector<Function>& Registered() {
    // One list exists per function type, so the three kinds stay apart only because their
    // signatures differ. A new kind with the signature of an existing one would share its list.
    static std::vector<Function> functions;
    return functions;
}

// Stops at the shorter of the two arrays and leaves slots beyond the defaults as they were, so the
// table has to be cleared beforehand if old names must go.
template <class Name, size_t N, size_t D>
void WriteDefaults(Name (&table)[N], const char* const (&defaults)[D]) {
    for (size_t i = 0; i < D && i < N; ++i)
        table[i].Set(defaults[i]);
}

}  // namespace

Archive::Archive() {
    for (CarMakeName& name : carMakes)
        name.Hold();
    for (MemberTypeName& name : memberTypes)
        name.Hold();
    for (ArchiveClassName& name : classNames)
        name.Hold();
    // numberIndex has no initializer of its own; the fill in ClearParts gives it its first values.
    Reset(false);
    // The hooks are set after the Reset, because OnItemChanged works on gArchive, which is still
    // being constructed while the default names are written.
    ArchiveMember::SetChangedHook(&Archive::OnItemChanged);
    CarMakeName::SetChangedHook(&Archive::OnItemChanged);
    MemberTypeName::SetChangedHook(&Archive::OnItemChanged);
    ArchiveClassName::SetChangedHook(&Archive::OnItemChanged);
}

void Archive::OnItemChanged(bool saved) {
    // The state is updated before the listeners run, so a listener that asks for it sees the edit
    // included.
    gArchive.state.OnItemChanged(saved);
    if (!saved)
        for (EditListener listener : Registered<EditListener>())
            listener();
}

void Archive::AddFileNameListener(FileNameListener listener) {
    Registered<FileNameListener>().push_back(listener);
}

void Archive::AddEditListener(EditListener listener) {
    Registered<EditListener>().push_back(listener);
}

void Archive::AddNumberHolder(NumberHolder holder) {
    Registered<NumberHolder>().push_back(holder);
}

void Archive::CheckFileNameLength(const char* path) {
    // A path of exactly 1024 characters passes, as the buffer has one more byte for the
    // terminator.
    if (strlen(path) > cMaxFileNameLength)
        throw VantrelException(MessageCode_FileNameTooLong);
}

// A null path counts as empty. Setting the path already held returns early, so listeners hear of
// real changes only.
void Archive::SetFileName(const char* path, bool tell) {
    const char* newPath = path ? path : "";
    if (strcmp(newPath, fileName) == 0)
        return;
    // Checked before the copy, so a path that is refused leaves the old one in place.
    CheckFileNameLength(newPath);
    SafeStrCopy(fileName, newPath, sizeof fileName);
    if (tell)
        for (FileNameListener listener : Registered<FileNameListener>())
            listener(fileName);
}

void Archive::CheckNotLocked() const {
    if (locked)
        throw VantrelException(MessageCode_TimingRunning);
}

void Archive::RequireLoaded() const {
    if (!IsLoaded())
        throw VantrelException(MessageCode_NoArchive);
}

// The listeners are told once the members are gone, so that none of them reads the closed archive.
void Archive::ClearParts(bool tell) {
    for (CarMakeName& name : carMakes)
        name.Clear();
    for (MemberTypeName& name : memberTypes)
        name.Clear();
    for (ArchiveClassName& name : classNames)
        name.Clear();
    spareMembers.Keep(members);
    // Must go with the members: an entry left behind would make MemberExists true for a position
    // the vector no longer has.
    std::fill(std::begin(numberIndex), std::end(numberIndex), -1);
    SetDefaultCarMakes();
    SetDefaultMemberTypes();
    // When the path is already empty this returns early, and no listener is called even with tell
    // set.
    SetFileName("", tell);
}

void Archive::Reset(bool tell) {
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
    // Has to come after Close, which resets the state and would wipe out an earlier mark.
    MarkModified();
}

void Archive::WriteDefaultCarMakes(CarMakeName (&table)[cMaxNoOfCarMakes]) {
    WriteDefaults(table, cDefaultCarMakes);
}

void Archive::WriteDefaultMemberTypes(MemberTypeName (&table)[cMaxNoOfMemberTypes]) {
    WriteDefaults(table, cDefaultMemberTypes);
}

void Archive::SetDefaultCarMakes() {
    // WriteDefaults drops names that do not fit without a word, so a table too small is caught
    // here. The number has to follow the length of the default list.
    VANTREL_CHECK(cMaxNoOfCarMakes >= 14);
    WriteDefaultCarMakes(carMakes);
}

void Archive::SetDefaultMemberTypes() {
    VANTREL_CHECK(cMaxNoOfMemberTypes >= 3);
    WriteDefaultMemberTypes(memberTypes);
}

// ---- members

ArchiveMember& Archive::GetMember(uint16_t number) {
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting the const away is allowed because this object is not const here.
    return const_cast<ArchiveMember&>(std::as_const(*this).GetMember(number));
}

const ArchiveMember& Archive::GetMember(uint16_t number) const {
    if (!MemberExists(number))
        throw UnknownMemberException(number, cNumberNotGiven);
    return *members[numberIndex[number]];
}

std::string Archive::PassedOverText(const char* what, const std::vector<uint16_t>& numbers) {
    std::string listed;
    for (uint16_t number : numbers)
        listed += (listed.empty() ? "" : ", ") + std::to_string(number);
    return std::string(what) + " of archive no. " + listed + " passed over: no longer in the archive";
}

uint16_t Archive::GetNextFreeNumber() const {
    const std::vector<NumberHolder>& holders = Registered<NumberHolder>();
    const auto held = [&](uint16_t number) {
        return std::any_of(holders.begin(), holders.end(), [&](NumberHolder holds) { return holds(number); });
    };
    // Starts at 1 because AddMember refuses 0. With members 1, 2 and 4 and number 3 held
    // elsewhere, the result is 5. Holders are asked only about numbers the index shows as free.
    for (uint16_t number = 1; number < cIndexSize; ++number)
        if (numberIndex[number] < 0 && !held(number))
            return number;
    throw VantrelException(MessageCode_ArchiveFull);
}

const ArchiveMember* Archive::FirstInClass(uint8_t classIndex,
                                           const std::function<bool(const ArchiveMember&)>& matches) const {
    // Members without a class are therefore never duplicates of one another.
    if (classIndex == cNone)
        return nullptr;
    for (const auto& member : members)
        if (member->GetClass() == classIndex && matches(*member))
            return member.get();
    return nullptr;
}

// Compares name, then association number, then transponder, and the first match throws, so one
// question is raised even if several values coincide.
void Archive::CheckDuplicates(const ArchiveMember& member) const {
    uint8_t classIndex = member.GetClass();
    const char* className = GetClassName(classIndex);
    // The question about the member found, "with" telling what he shares beyond the class.
    const auto ask = [&](const ArchiveMember& same, const std::string& with) {
        throw DuplicateMemberException("Archive Number " + std::to_string(same.GetNumber()) + " (" + same.GetName() +
                                       ")" + with + " in Class " + className + " already exists.\nCreate Anyway?");
    };
    if (auto* same = FirstInClass(classIndex, [&](const ArchiveMember& m) {
            return strcasecmp(m.GetName(), member.GetName()) == 0;
        }))
        ask(*same, "");
    int16_t association = member.GetAssociationNumber();
    if (auto* same = FirstInClass(classIndex, [&](const ArchiveMember& m) {
            // Zero means no association number, so two members without one do not match; the
            // transponder test below treats zero the same way.
            return association != 0 && m.GetAssociationNumber() == association;
        }))
        ask(*same, std::string(" with ") + GetRegionString(0) + " Number " + std::to_string(association));
    uint32_t transponder = member.GetTransponder();
    if (auto* same = FirstInClass(classIndex, [&](const ArchiveMember& m) {
            return transponder != 0 && m.GetTransponder() == transponder;
        }))
        ask(*same, " with Transponder Number " + std::to_string(static_cast<int>(transponder)));
}

ArchiveMember& Archive::AddMember(const ArchiveMember& member, bool forced) {
    uint16_t number = member.GetNumber();
    if (number == 0 || number >= cIndexSize)
        throw VantrelException(MessageCode_InvalidArchiveNumber);
    if (MemberExists(number))
        throw VantrelException(MessageCode_ArchiveNumberInUse);
    // Forcing skips only the duplicate question; the number checks above still apply, as
    // TakeMember writes to the index unchecked.
    if (!forced)
        CheckDuplicates(member);
    // The archive stores its own copy, so later changes to the caller's object do not reach it.
    // The returned reference survives further additions, because the vector holds pointers.
    TakeMember(std::make_unique<ArchiveMember>(member));
    MarkModified();
    return *members.back();
}

void Archive::DeleteMember(uint16_t number) {
    if (number >= cIndexSize)
        throw VantrelException(MessageCode_InvalidArchiveNumber);
    if (!MemberExists(number))
        throw UnknownMemberException(number, cNumberNotGiven);
    int16_t position = numberIndex[number];
    if (members[position]->IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    members.erase(members.begin() + position);
    // Erasing moves later members down one place. After deleting position 2, entries 3 and 4
    // become 2 and 3, while free entries of -1 are never above the position and stay. The deleted
    // number's own entry equals the position, so it is cleared separately below.
    for (int16_t& entry : numberIndex)
        if (entry > position)
            --entry;
    numberIndex[number] = -1;
    MarkModified();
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
    // The fallback also covers cNone (255), so a member without a class still gets a printable
    // text.
    return i < cMaxNoOfClasses ? classNames[i].GetText() : cUnknownClassName;
}

uint8_t Archive::FindOrAddUnderMemberType(int age) {
    char name[MemberTypeName::cSize];
    snprintf(name, sizeof name, "Under %i", age);
    // The whole table is searched before an empty slot is taken, since a gap may lie ahead of the
    // match. With slot 3 empty and "Under 16" in slot 5, a single pass would write the name twice.
    for (uint8_t i = 0; i < cMaxNoOfMemberTypes; ++i)
        if (strcmp(memberTypes[i].GetText(), name) == 0)
            return i;
    for (uint8_t i = 0; i < cMaxNoOfMemberTypes; ++i) {
        if (memberTypes[i].IsEmpty()) {
            memberTypes[i].Set(name);
            return i;
        }
    }
    return cNone;
}
