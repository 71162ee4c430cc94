/*
 * Fills the global archive and meeting for a test from a RaceLayout, saves the meeting to a file
 * in a temporary home, and resets both globals afterwards. Members come first, then the timing of
 * class 0, then the drivers booked by race and slot.
 */
#include "RaceMeeting.h"

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"

RaceDuration RaceLayout::RaceLengthSeconds(uint32_t seconds) {
    RaceDuration length;
    length.SetSeconds(seconds);
    return length;
}

RaceDuration RaceLayout::RaceLengthLaps(uint16_t laps) {
    RaceDuration length;
    length.SetLaps(laps);
    return length;
}

RaceMeeting::RaceMeeting(const RaceLayout& layout) {
    gSettings.SetRegion(0);
    gCrystalDatabase.SelectRegion(0);
    gArchive.New();
    for (uint16_t m = 1; m <= 60; ++m)
        gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m)).c_str(), 0, 0, 50, {}, 0, 0,
                                         TransponderOf(m), 0),
                           true);
    gMeeting.New(true);
    ClassTiming& timing = gMeeting.GetClassTiming(0);
    timing.SetHeatLength(layout.length);
    timing.SetFinalALength(layout.length);
    timing.SetFinalBLength(layout.length);
    timing.SetFinalCLength(layout.length);
    timing.SetFinalDLength(layout.length);
    timing.SetRaceGap(layout.raceGap);
    timing.SetMinLap(layout.minimumLap);
    timing.SetLastLap(layout.lastLapAllowance);
    timing.SetHeatStartType(layout.startType);
    gMeeting.SetQualifyingRounds(layout.qualifyingRounds);
    gMeeting.SetFinalRounds(layout.finalRounds);
    // With 4 cars, race 1 slot 2 gets member 1 * 4 + 2 + 1 = 7, transponder 3000007. Races times
    // cars must stay within 60, the last member added above.
    for (uint8_t race = 0; race < layout.races; ++race)
        for (uint8_t slot = 0; slot < layout.cars; ++slot)
            gMeeting.AddDriver(Driver(MemberOf(race, slot, layout.cars), false, race, slot, 255, 0));
    fileName = home.File("Heats.kmt");
    MeetingFile::SaveAs(gMeeting, fileName.c_str());
}

RaceMeeting::~RaceMeeting() {
    // The globals outlive this object, so the next test would otherwise find this meeting and its
    // members.
    gMeeting.EndRace();
    gMeeting.Reset(false);
    gArchive.New();
}
