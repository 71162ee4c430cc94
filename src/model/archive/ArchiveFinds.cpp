// Finding members by what identifies them, and the member lists in their orders.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "model/archive/Archive.h"
#include "runtime/errors/Exceptions.h"

namespace {

// Equals the longest name a member can hold, its 21 bytes less the terminator, so a longer search
// text is cut to a length that can still match.
constexpr size_t cSearchLength = 20;

// The default length makes strnlen run to the terminator. The cast to unsigned char matters
// because tolower is undefined for a negative char, which an accented letter can be.
std::string Lowered(const char* text, size_t length = std::string::npos) {
    std::string lowered(text, strnlen(text, length));
    for (char& c : lowered)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lowered;
}

}  // namespace

// ---- finding members

void Archive::FindMembersByName(const char* text, std::vector<uint16_t>& numbers) const {
    // Matches anywhere in the name, so "an" finds both "Hans" and "Jan". Numbers are appended
    // after whatever the caller's list already holds.
    std::string wanted = Lowered(text ? text : "", cSearchLength);
    bool found = false;
    if (!wanted.empty()) {
        for (const auto& member : members) {
            if (Lowered(member->GetName()).find(wanted) != std::string::npos) {
                numbers.push_back(member->GetNumber());
                found = true;
            }
        }
    }
    // An empty or null text searches nothing and so ends here too.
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
    // 0 stands for no transponder; without this test it would match a member that simply has none.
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
    if (!name || name[0] == 0)
        return 0;
    // Compares the whole name, case ignored, unlike the substring search of FindMembersByName.
    auto* found = FirstInClass(classIndex, [&](const ArchiveMember& m) { return strcasecmp(m.GetName(), name) == 0; });
    return found ? found->GetNumber() : 0;
}

void Archive::FindMembersByAssociationNumber(int32_t associationNumber, std::vector<uint16_t>& numbers) const {
    if (associationNumber == 0)
        return;
    // The list may arrive with entries in it, so success is judged by its growth and not by its
    // being empty. Number 0 returns quietly above, while another number that nobody has raises.
    size_t before = numbers.size();
    for (const auto& member : members)
        if (member->GetAssociationNumber() == associationNumber)
            numbers.push_back(member->GetNumber());
    if (numbers.size() == before)
        throw UnknownMemberException(cNumberNotGiven, static_cast<uint16_t>(associationNumber));
}
// ---- lists

std::vector<ArchiveMember*> Archive::AllMembers() const {
    // The pointers are borrowed: members keeps ownership, so a list is good only while its members
    // stay in the archive.
    std::vector<ArchiveMember*> all;
    for (const auto& member : members)
        all.push_back(member.get());
    return all;
}

void Archive::ListByNumber(std::vector<ArchiveMember*>& list) const {
    // Entries are positions in members; a negative one stands for no member and is skipped.
    for (int16_t position : numberIndex)
        if (position >= 0)
            list.push_back(members[position].get());
}

// Each member goes before the first listed one it sorts before or equals, so among equal names
// the later member comes first: a stable sort of the reversed list gives the same order.
void Archive::ListByName(std::vector<ArchiveMember*>& list) const {
    std::vector<ArchiveMember*> all = AllMembers();
    std::reverse(all.begin(), all.end());
    // SortsBeforeByName is also true for equals, but stable_sort needs a strict order. Negating it
    // with the operands swapped gives one: "not b <= a" means a < b, and is false for equal names.
    std::stable_sort(all.begin(), all.end(),
                     [](const ArchiveMember* a, const ArchiveMember* b) { return !b->SortsBeforeByName(a); });
    list.insert(list.end(), all.begin(), all.end());
}

void Archive::ListByClassAndName(std::vector<ArchiveMember*>& list) const {
    std::vector<ArchiveMember*> all = AllMembers();
    std::reverse(all.begin(), all.end());
    std::stable_sort(all.begin(), all.end(), [](const ArchiveMember* a, const ArchiveMember* b) {
        // Members without a class have cNone, 255, and so come last.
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
    // Shares the order and the loaded check of PrintByNumber; the output callback alone decides
    // the format.
    PrintByNumber(output);
}
