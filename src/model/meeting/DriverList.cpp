/*
 * Keeps the title of a driver list and looks up each driver's class in the archive to tell whether
 * the list mixes classes.
 */
#include "model/meeting/DriverList.h"

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "runtime/helpers/TextFunctions.h"

void DriverList::SetTitle(const char* newTitle) {
    SafeStrCopy(title, newTitle ? newTitle : "", sizeof title);
}

// An empty list, or one in which no driver has a known class, gives true as well.
bool DriverList::HasSingleClass() const {
    uint8_t seen = ArchiveMember::cNone;
    for (const Driver* driver : drivers) {
        if (!gArchive.MemberExists(driver->GetMemberNumber()))
            continue;
        uint8_t classIndex = gArchive.GetMember(driver->GetMemberNumber()).GetClass();
        if (classIndex == ArchiveMember::cNone)
            continue;
        if (seen == ArchiveMember::cNone)
            seen = classIndex;
        else if (classIndex != seen)
            return false;
    }
    return true;
}

// The pointers lead into the lists' own title buffers, so they hold only while the lists stay in
// place.
void GetDriverListTitles(const std::vector<DriverList>& lists, std::vector<const char*>& titles) {
    for (const DriverList& list : lists)
        titles.push_back(list.GetTitle());
}
