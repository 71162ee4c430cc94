// Merging another archive file's members: each one new to its class takes the next free number,
// and its class, car make and member type are mapped onto the archive's own name tables.

#include <algorithm>
#include <strings.h>

#include "model/archive/Archive.h"

bool Archive::SlotInUse(uint8_t (ArchiveMember::*field)() const, uint8_t slot) const {
    return std::any_of(members.begin(), members.end(), [&](const auto& m) { return ((*m).*field)() == slot; });
}

// The archive's index for what the merged file's index means: the same slot when the names agree,
// else the slot of that name, else the first empty slot no member uses (given the name), else none.
template <class Name, size_t N>
uint8_t Archive::MapName(Name (&mine)[N], const Name (&theirs)[N], uint8_t slot,
                         uint8_t (ArchiveMember::*field)() const) {
    if (slot >= N)
        return cNone;
    const char* name = theirs[slot].GetText();
    if (theirs[slot].IsEmpty())
        return mine[slot].IsEmpty() ? slot : cNone;
    if (strcasecmp(mine[slot].GetText(), name) == 0)
        return slot;
    for (uint8_t i = 0; i < N; ++i)
        if (strcasecmp(mine[i].GetText(), name) == 0)
            return i;
    for (uint8_t i = 0; i < N; ++i) {
        if (mine[i].IsEmpty() && !SlotInUse(field, i)) {
            mine[i].Set(name);
            return i;
        }
    }
    return cNone;
}

void Archive::MergeMember(std::unique_ptr<ArchiveMember> member, const NameTables& tables) {
    uint8_t classIndex = MapName(classNames, tables.classNames, member->GetClass(), &ArchiveMember::GetClass);
    bool known = std::any_of(members.begin(), members.end(), [&](const auto& m) {
        return m->GetClass() == classIndex && strcasecmp(m->GetName(), member->GetName()) == 0;
    });
    if (known)
        return;
    member->SetNumber(GetNextFreeNumber());
    member->SetClass(classIndex);
    member->SetCarMake(MapName(carMakes, tables.carMakes, member->GetCarMake(), &ArchiveMember::GetCarMake));
    member->SetMemberType(
        MapName(memberTypes, tables.memberTypes, member->GetMemberType(), &ArchiveMember::GetMemberType));
    TakeMember(std::move(member));
    MarkModified();
}
