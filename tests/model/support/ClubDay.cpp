/*
 * Sets up the global settings, archive and meeting for a repeatable club day, and can put the
 * drivers' crystals back. BookClubDay fills and saves the archive before the new meeting is
 * pointed at that file, then books the members in number order. The list it returns is what
 * RestoreCrystals expects, matched by driver index.
 */
#include "support/ClubDay.h"

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"

namespace {
constexpr uint8_t cClasses = 4;
}

std::vector<uint8_t> BookClubDay(const std::string& archivePath, uint16_t members, uint8_t raceSize) {
    gCrystalDatabase.SelectRegion(0);
    gSettings.ClearBlockedCrystals();
    gArchive.New();
    for (uint8_t c = 0; c < cClasses; ++c) gArchive.GetClass(c).Set(("Class " + std::to_string(c + 1)).c_str());
    for (uint16_t member = 1; member <= members; ++member) {
        // Crystals repeat every 40 members: members 1 and 41 both own 1 and 10, so clashes are
        // certain in a large field.
        std::vector<uint8_t> crystals = {uint8_t(member % 40), uint8_t((member * 7 + 3) % 40)};
        gArchive.AddMember(ArchiveMember(member, ("Driver " + std::to_string(member)).c_str(), member % cClasses, 255,
                                         member % 100, crystals, 255, 255, 2097152 + member, 0),
                           true);
    }
    gArchive.SaveAs(archivePath.c_str());
    gMeeting.New(true);
    gMeeting.SetArchiveFileName(archivePath.c_str());
    RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    for (uint8_t group = 0; group < cClasses; ++group) info.SetRaceSize(group, raceSize);
    info.SetSortType(DriverOrder_Random);
    info.SetSortMode(MeetingPhase_Qualifying);
    info.SetTwoCrystalSpacing(true);
    info.SetAvoidConsecutiveClashes(true);
    std::vector<uint8_t> booked;
    // Each driver is booked with the first of the member's two crystals, which leaves the second
    // as the alternative.
    for (uint16_t member = 1; member <= members; ++member)
        booked.push_back(gMeeting.AddDriver(Driver(member, true, 255, 255, uint8_t(member % 40), 0)).GetCrystal());
    return booked;
}

void RestoreCrystals(const std::vector<uint8_t>& booked) {
    // The meeting must still hold at least as many drivers as the list.
    for (uint16_t i = 0; i < booked.size(); ++i) gMeeting.GetDriverByIndex(i).SetCrystal(booked[i]);
}
