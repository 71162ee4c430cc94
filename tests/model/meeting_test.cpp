#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "support/ExceptionText.h"
#include "support/MeetingListenerCount.h"
#include "support/TempHome.h"

namespace {

// What an action raised: "" for nothing, else the code and the text.
std::string Outcome(const std::function<void()>& action) {
    try {
        action();
        return "";
    } catch (const VantrelException& e) {
        return std::to_string(e.GetType()) + " " + TextOf(e);
    }
}

std::vector<bool> gStateCalls;
void RecordState(bool saved) {
    gStateCalls.push_back(saved);
}
int gAskSaveCalls = 0;
void RecordAskSave() {
    ++gAskSaveCalls;
}

RaceDuration Minutes(uint32_t minutes) {
    RaceDuration d;
    d.SetSeconds(minutes * 60);
    return d;
}

// An archive of members 1..30 (class (m - 1) / 10) and an open meeting.
class MeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSettings.SetRegion(0);
        gCrystalDatabase.SelectRegion(0);
        gArchive.New();
        for (uint16_t m = 1; m <= 30; ++m)
            gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m)).c_str(),
                                             static_cast<uint8_t>((m - 1) / 10), 0, 50, {}, 0, 0, 2097152 + m, 0),
                               true);
        gArchive.GetClass(0).Set("Touring");
        gArchive.GetClass(1).Set("Buggy");
        gMeeting.New(true);
    }
    void TearDown() override {
        gMeeting.EndRace();
        Meeting::SetSaveStateCallback(nullptr);
        Meeting::SetAskSaveCallback(nullptr);
    }

    Driver& Book(uint16_t member, uint8_t race = 255, uint8_t slot = 255) {
        return gMeeting.AddDriver(Driver(member, false, race, slot, 255, 0));
    }
    void SetTimes(uint8_t classIndex) {
        ClassTiming& timing = gMeeting.GetClassTiming(classIndex);
        timing.SetHeatLength(Minutes(5));
        timing.SetRaceGap(120);
        timing.SetMinLap(5);
        timing.SetLastLap(30);
    }

    TempHome home;
};

TEST_F(MeetingTest, DetailSettersCheckTheirLimits) {
    std::string longPath(1025, 'x');
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* outcome;
    };
    const std::vector<Case> cases = {
        {"track 29", [] { gMeeting.SetTrackNumber(29); }, ""},
        {"track 30", [] { gMeeting.SetTrackNumber(30); }, "28 30 is not a valid Track Number."},
        {"track -1", [] { gMeeting.SetTrackNumber(-1); }, "28 -1 is not a valid Track Number."},
        {"gap 60", [] { gMeeting.SetInterRoundGap(60); }, ""},
        {"gap 61", [] { gMeeting.SetInterRoundGap(61); }, "28 61 is not a valid Inter-Round Gap."},
        {"path 1024", [&] { gMeeting.SetArchiveFileName(longPath.substr(1).c_str()); }, ""},
        {"path 1025", [&] { gMeeting.SetArchiveFileName(longPath.c_str()); }, "23 Please choose a smaller file name."},
        {"championship 1025", [&] { gMeeting.SetChampionshipFileName(longPath.c_str()); },
         "23 Please choose a smaller file name."},
        {"null path", [] { gMeeting.SetArchiveFileName(nullptr); }, ""},
        {"meeting file 1025", [&] { gMeeting.SetFileName(longPath.c_str()); }, "23 Please choose a smaller file name."},
        {"qualifying type 3", [] { gMeeting.SetQualifyingType(3); }, "28 3 is not a valid qualifying type."},
        {"tie break 10", [] { gMeeting.SetFinalTieBreak1(10); }, "28 10 is not a valid tie break."},
        {"counting above rounds", [] { gMeeting.SetQualifyingRoundsToCount(1); },
         "28 1 is not a valid number of rounds."},
        {"legs counting above legs", [] { gMeeting.SetFinalRoundsToCount(1); }, "28 1 is not a valid number of rounds."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.action), c.outcome) << c.name;
    EXPECT_EQ(gMeeting.GetTrackNumber(), 29);
    EXPECT_EQ(gMeeting.GetInterRoundGap(), 60);
    EXPECT_EQ(strlen(gMeeting.GetArchiveFileName()), 1024u);
    EXPECT_TRUE(gMeeting.HasArchiveFile());
    EXPECT_FALSE(gMeeting.HasChampionshipFile());

    gMeeting.SetDate("2026-12-18 and more");
    gMeeting.SetDescription(std::string(80, 'd').c_str());
    EXPECT_STREQ(gMeeting.GetDate(), "2026-12-18");
    EXPECT_EQ(strlen(gMeeting.GetDescription()), 64u);
}

TEST_F(MeetingTest, RoundsStayWithinFifteenAndTheFinalsPhase) {
    gMeeting.SetFinalRounds(6);
    EXPECT_EQ(Outcome([] { gMeeting.SetQualifyingRounds(10); }), "10 Cannot have more than 15 rounds in total.");
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 0);
    EXPECT_EQ(gMeeting.GetFinalRounds(), 6);
    gMeeting.SetQualifyingRounds(9);
    EXPECT_EQ(gMeeting.GetQualifyingRoundsToCount(), 9);
    EXPECT_EQ(gMeeting.GetFinalRoundsToCount(), 6);
    gMeeting.SetQualifyingRoundsToCount(4);
    EXPECT_EQ(gMeeting.GetQualifyingRoundsToCount(), 4);

    // Rules type 2 with several legs decides on best points, then the best round.
    gMeeting.SetRulesType(2);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak1(), 2);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak2(), 6);
    std::string counting, tieBreaks;
    gMeeting.GetFinalsCountingText(counting, tieBreaks);
    EXPECT_EQ(counting, "Best 6 Rounds To Count");
    EXPECT_EQ(tieBreaks, "Tie Break: Best Points, then Laps and Time (Best Round)");

    gMeeting.StartFinals();
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(Outcome([] { gMeeting.SetQualifyingRounds(3); }), "31 Cannot do this once finals have been sorted.");
    EXPECT_EQ(gMeeting.GetRoundsInPhase(), 6);
    EXPECT_EQ(gMeeting.GetCurrentMeetingRound(), 9);
}

// A round in which a heat has run keeps the qualifying rounds from going below it, whoever of its
// drivers is left; a round that only holds results typed in has not begun.
TEST_F(MeetingTest, QualifyingRoundsStayAtLeastTheLastRoundBegun) {
    const char* begunThree = "13 A heat of qualifying round 3 has run, so there cannot be fewer than 3 qualifying "
                             "rounds.\nTo end qualifying now, sort the Finals.";
    gMeeting.SetQualifyingRounds(4);
    gMeeting.SetFinalRounds(2);
    Book(1, 0, 0);
    Book(2, 1, 0);
    gMeeting.SetCurrentRaceAndRound(0, 2);
    gMeeting.GetDriver(2).GetRoundResult(3).SetLaps(9);  // typed in for round 4
    gMeeting.SetCurrentRaceRun();

    struct Case {
        uint8_t rounds;
        const char* outcome;
        uint8_t left;
    };
    for (const Case& c : std::vector<Case>{{2, begunThree, 4}, {0, begunThree, 4}, {3, "", 3}, {6, "", 6}, {3, "", 3}})
        EXPECT_EQ(Outcome([&] { gMeeting.SetQualifyingRounds(c.rounds); }), c.outcome) << int(c.rounds);
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 3);
    EXPECT_EQ(gMeeting.GetQualifyingRoundsToCount(), 3);

    // The heat emptied, its driver still raced in the round; unbooked, nothing of it is left.
    CarPosition previous;
    gMeeting.MoveDriverToRace(1, 1, 1, previous, false);
    EXPECT_EQ(Outcome([] { gMeeting.SetQualifyingRounds(2); }), begunThree);
    gMeeting.RemoveDriver(1);
    EXPECT_EQ(Outcome([] { gMeeting.SetQualifyingRounds(2); }), "");
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 2);
}

// Final leg 1 is the meeting round that qualifying round 3 was: lowered to 2 rounds, the results typed
// in for round 3 and an unknown transponder's there are dropped, so that the final is still to run and
// none of its drivers holds a result, also once saved and read back; rounds 1 and 2 keep theirs.
TEST_F(MeetingTest, LoweredQualifyingRoundsLeaveTheFirstFinalLegEmpty) {
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetFinalRounds(1);
    for (uint16_t member : {1, 2}) {
        Book(member, 0, static_cast<uint8_t>(member - 1));
        for (uint8_t round : {1, 2}) {
            RaceResult& typed = gMeeting.GetDriver(member).GetRoundResult(round);
            typed.AddLapTime(1500);
            typed.SetLaps(static_cast<uint16_t>(10 + round));
            typed.SetTime(30000);
        }
    }
    gMeeting.FindOrAddUnknownResult(7777777, 0, 1).SetLaps(9);
    gMeeting.FindOrAddUnknownResult(7777777, 0, 2).SetLaps(12);
    gMeeting.SetQualifyingRounds(2);
    gMeeting.GetRaceSortInfo().SetSortType(DriverOrder_QualifyingWithResults);
    gMeeting.GetRaceSortInfo().SetSortMode(MeetingPhase_Finals);
    gMeeting.SortRaces();

    const auto finalLegOneEmpty = [] {
        ASSERT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
        EXPECT_EQ(gMeeting.GetCurrentRound(), 0);
        EXPECT_EQ(gMeeting.GetCurrentMeetingRound(), 2);
        EXPECT_TRUE(gMeeting.IsRaceToRun(0));
        for (uint16_t member : {1, 2}) {
            const Driver& driver = gMeeting.GetDriver(member);
            EXPECT_EQ(driver.GetRoundResult(1).GetLaps(), 11) << member;
            EXPECT_EQ(driver.GetRoundResult(2).GetLaps(), 0) << member;
            EXPECT_EQ(driver.GetRoundResult(2).GetTime(), 0u) << member;
            EXPECT_EQ(driver.GetRoundResult(2).GetLapCount(), 0) << member;
        }
        std::vector<UnknownResult*> unknown;
        gMeeting.GetUnknownResults(0, unknown);
        ASSERT_EQ(unknown.size(), 1u);
        EXPECT_EQ(unknown[0]->GetRound(), 1);
    };
    finalLegOneEmpty();
    gMeeting.SetArchiveFileName("");  // read back alone, without an archive to load
    const std::string path = home.File("lowered.kmt");
    MeetingFile::SaveAs(gMeeting, path.c_str());
    MeetingFile::Load(gMeeting, path.c_str(), 0);
    finalLegOneEmpty();
}

// A leg in which a final has run keeps the final rounds from going below it. Fewer taken drop what the
// legs cut off hold (results typed in, an unknown transponder's), which stood past the meeting's rounds:
// raised again, those legs start empty.
TEST_F(MeetingTest, FinalLegsStayAtLeastTheLastLegBegunAndLegsCutOffKeepNothing) {
    const char* begunTwo = "13 A Final of leg 2 has run, so there cannot be fewer than 2 legs of the Finals.";
    gMeeting.SetQualifyingRounds(1);
    gMeeting.SetFinalRounds(4);
    Book(1, 0, 0);
    Book(2, 1, 0);
    gMeeting.StartFinals();
    gMeeting.SetCurrentRaceAndRound(0, 1);
    gMeeting.SetCurrentRaceRun();
    gMeeting.GetDriver(2).GetRoundResult(3).SetLaps(9);  // typed in for leg 3
    gMeeting.FindOrAddUnknownResult(7777777, 1, 4).SetLaps(12);  // leg 4
    struct Case {
        uint8_t legs;
        const char* outcome;
    };
    for (const Case& c : std::vector<Case>{{1, begunTwo}, {0, begunTwo}, {2, ""}, {4, ""}})
        EXPECT_EQ(Outcome([&] { gMeeting.SetFinalRounds(c.legs); }), c.outcome) << int(c.legs);
    EXPECT_EQ(gMeeting.GetFinalRounds(), 4);
    EXPECT_EQ(gMeeting.GetFinalRoundsToCount(), 4);
    EXPECT_TRUE(gMeeting.GetDriver(2).GetRoundResult(3).IsEmpty());
    std::vector<UnknownResult*> unknown;
    gMeeting.GetUnknownResults(1, unknown);
    EXPECT_TRUE(unknown.empty());
}

// While a race of round 3 runs, the qualifying rounds, and in the finals the legs, cannot go below it:
// the refusal's text is whole, however long.
TEST_F(MeetingTest, RoundsBelowTheRoundUnderWayAreRefusedWithTheirWholeText) {
    const std::string belowCurrent =
        "28 2 is not a valid number of rounds,\nbecause this is less than the current round number.";
    struct Case {
        const char* field;
        std::function<void()> enterPhase;
        std::function<void()> lower;
        std::function<uint8_t()> rounds;
    };
    for (const Case& c : std::vector<Case>{
             {"qualifying rounds", [] {}, [] { gMeeting.SetQualifyingRounds(2); },
              [] { return gMeeting.GetQualifyingRounds(); }},
             {"final rounds", [] { gMeeting.StartFinals(); }, [] { gMeeting.SetFinalRounds(2); },
              [] { return gMeeting.GetFinalRounds(); }}}) {
        gMeeting.SetQualifyingRounds(4);
        gMeeting.SetFinalRounds(4);
        Book(1, 0, 0);
        c.enterPhase();
        gMeeting.SetCurrentRaceAndRound(0, 2);
        gMeeting.StartRace();
        EXPECT_EQ(Outcome(c.lower), belowCurrent) << c.field;
        gMeeting.EndRace();
        EXPECT_EQ(c.rounds(), 4) << c.field;
        gMeeting.New(true);
    }
}

// A round or leg of one is named so: "1 leg", "1 qualifying round".
TEST_F(MeetingTest, TheRefusalBelowTheFirstRoundBegunNamesOneRound) {
    gMeeting.SetQualifyingRounds(2);
    gMeeting.SetFinalRounds(2);
    Book(1, 0, 0);
    gMeeting.SetCurrentRaceRun();
    EXPECT_EQ(Outcome([] { gMeeting.SetQualifyingRounds(0); }),
              "13 A heat of qualifying round 1 has run, so there cannot be fewer than 1 qualifying round.\n"
              "To end qualifying now, sort the Finals.");
    gMeeting.StartFinals();
    gMeeting.SetCurrentRaceRun();
    EXPECT_EQ(Outcome([] { gMeeting.SetFinalRounds(0); }),
              "13 A Final of leg 1 has run, so there cannot be fewer than 1 leg of the Finals.");
}

TEST_F(MeetingTest, CurrentRaceAndRoundAdvanceWithinTheTable) {
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetFinalRounds(2);
    Book(1, 0, 0);
    Book(2, 1, 0);
    EXPECT_EQ(Outcome([] { gMeeting.SetCurrentRace(2); }), "12 There are only 2 races.");
    EXPECT_EQ(Outcome([] { gMeeting.CheckRaceAndRound(1, 3); }), "13 There are only 3 rounds.");
    gMeeting.SetCurrentRaceAndRound(1, 2);
    EXPECT_EQ(gMeeting.GetPreviousRace(), 0);
    gMeeting.NextRound();
    EXPECT_EQ(gMeeting.GetCurrentRace(), 0);
    EXPECT_EQ(gMeeting.GetCurrentRound(), 3);
    EXPECT_EQ(gMeeting.GetPreviousRace(), 1);
    EXPECT_EQ(Outcome([] { gMeeting.CheckCurrentRaceAndRound(); }), "13 There are only 3 rounds.");
    gMeeting.StartFinals();
    gMeeting.CheckCurrentRaceAndRound();
    gMeeting.SetCurrentRace(1);
    EXPECT_EQ(gMeeting.GetCurrentMeetingRound(), 3);
    EXPECT_EQ(gMeeting.GetCurrentStartType(), HeatStartType_Grid);
}

TEST_F(MeetingTest, RaceSettingsComeFromTheGroupsTimesFromClass) {
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetInterRoundGap(5);
    Book(1, 0, 0);
    EXPECT_EQ(Outcome([] { gMeeting.CheckCurrentRaceTimes(); }),
              "40 Times for the next race have not been configured.\nCheck the class details.");
    SetTimes(0);
    gMeeting.CheckCurrentRaceTimes();
    EXPECT_EQ(gMeeting.GetCurrentRaceGap(), 120);
    gMeeting.SetCurrentRaceAndRound(0, 2);
    EXPECT_EQ(gMeeting.GetCurrentRaceGap(), 300);
    EXPECT_EQ(gMeeting.GetCurrentMinLap(), 5);
    EXPECT_EQ(gMeeting.GetCurrentLastLap(), 30);
    EXPECT_EQ(gMeeting.GetCurrentRaceLength().GetSeconds(), 300u);

    // The group's times-from class decides; a group without one has no settings.
    SetTimes(4);
    gMeeting.GetClassTiming(4).SetRaceGap(90);
    gMeeting.GetClassGroup(0).SetTimesFrom(4);
    EXPECT_EQ(gMeeting.GetCurrentRaceGap(), 300);
    gMeeting.SetCurrentRaceAndRound(0, 0);
    EXPECT_EQ(gMeeting.GetCurrentRaceGap(), 90);
    gMeeting.GetClassGroup(0).SetTimesFrom(255);
    EXPECT_EQ(Outcome([] { gMeeting.GetCurrentRaceGap(); }), "28 256 is not a valid class.");

    // Finals: A, B and C have their own lengths, every later letter the D length.
    gMeeting.GetClassGroup(0).SetTimesFrom(0);
    ClassTiming& timing = gMeeting.GetClassTiming(0);
    timing.SetFinalALength(Minutes(8));
    timing.SetFinalDLength(Minutes(4));
    gMeeting.StartFinals();
    Race& race = gMeeting.GetRace(0);
    for (auto [letter, minutes] : std::vector<std::pair<uint8_t, uint32_t>>{{0, 8}, {1, 5}, {3, 4}, {5, 4}, {255, 4}}) {
        race.SetFinalLetter(letter);
        EXPECT_EQ(gMeeting.GetRaceLength(0).GetSeconds(), minutes * 60) << int(letter);
    }
}

TEST_F(MeetingTest, BookingChecksTheMemberAndIndexesTheDriver) {
    gArchive.AddMember(ArchiveMember(40, "No Class", 255, 0, 50, {}, 0, 0, 0, 0), true);
    Book(1, 0, 0);
    const std::vector<std::pair<uint16_t, const char*>> refused = {
        {1, "14 This driver is already booked in."},
        {40, "35 Please select a class."},
        {41, "6 Member 41 is not in the archive."},
        {0, "6 Member 0 is not in the archive."},
        {5000, "6 Member 5000 is not in the archive."},
    };
    for (auto [member, outcome] : refused)
        EXPECT_EQ(Outcome([member = member, this] { Book(member); }).substr(0, 2), std::string(outcome).substr(0, 2))
            << member;
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 1);

    // A class that no group races, into a race without a group: refused, booking nobody.
    gMeeting.GetClassGroup(2).RemoveClass(2);
    EXPECT_EQ(Outcome([this] { Book(21, 3, 0); }), "28 3 is not a valid class.");
    EXPECT_FALSE(gMeeting.IsDriverBooked(21));
    EXPECT_EQ(gMeeting.GetRaceMember(3, 0), 0);
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 1);

    Book(2, 0, 1);
    Book(3);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 1), 2);
    gMeeting.RemoveDriver(1);
    EXPECT_FALSE(gMeeting.IsDriverBooked(1));
    EXPECT_EQ(gMeeting.GetDriver(2).GetCarNo(), 1);
    EXPECT_EQ(gMeeting.GetDriver(3).GetMemberNumber(), 3);
    EXPECT_EQ(gMeeting.GetDriverByIndex(1).GetMemberNumber(), 3);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 0), 0);
    EXPECT_EQ(Outcome([] { gMeeting.GetDriver(1); }), "5 Driver is not booked in.");
    EXPECT_EQ(Outcome([] { gMeeting.GetDriver(4096); }).substr(0, 2), "6 ");
    EXPECT_FALSE(gMeeting.IsDriverBooked(0xFFFF));
    EXPECT_EQ(Outcome([] { gMeeting.GetDriverByIndex(2); }), "28 3 is not a valid driver number.");

    EXPECT_EQ(gMeeting.FindMemberByTransponder(2097152 + 3), 3);
    gMeeting.GetDriver(2).SetTransponder(5555555);
    EXPECT_EQ(gMeeting.FindMemberByTransponder(5555555), 2);
    EXPECT_EQ(gMeeting.FindMemberByTransponder(2097152 + 9), 0);
    Book(15);
    EXPECT_EQ(gMeeting.CountDriversInClass(0), 2);
    EXPECT_EQ(gMeeting.CountDriversInClass(1), 1);

    std::vector<Driver*> all;
    gMeeting.GetRaceDrivers(all, 255);
    EXPECT_EQ(all.size(), 3u);
}

// A damaged meeting: a member number held twice, and a slot naming a member placed elsewhere.
TEST_F(MeetingTest, DamagedEntriesDisturbOnlyThemselves) {
    Book(1, 0, 0).SetPaid(true);
    Book(2, 1, 0);
    Book(3);
    gMeeting.GetDriver(3).SetMemberNo(1);  // behind member 2, while the index keeps member 1 first
    gMeeting.RemoveDriver(2);
    ASSERT_TRUE(gMeeting.IsDriverBooked(1));
    EXPECT_TRUE(gMeeting.GetDriver(1).GetPaid());
    EXPECT_EQ(gMeeting.GetRaceMember(1, 0), 0);

    Book(4, 2, 0);
    gMeeting.GetRaceTable().AddDriver(Driver(4, false, 0, 5, 255, 0));
    gMeeting.ClearRaceSlot(0, 5);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 5), 0);
    EXPECT_EQ(gMeeting.GetDriver(4).GetRace(), 2);
    EXPECT_EQ(gMeeting.GetDriver(4).GetCarNo(), 0);
    gMeeting.ClearRaceSlot(2, 0);
    EXPECT_EQ(gMeeting.GetDriver(4).GetRace(), 255);
}

// Race 1 holds members 1 and 2, race 2 member 3; member 2 holds a result. A late entry booked into
// member 2's car takes it, as a number typed into that cell does: member 2 stays booked without a
// place and keeps his result, and the race table and every driver agree, also after a save and a
// reload. Into a car of the running race the booking is refused, booking nobody, and the driver there keeps it.
TEST_F(MeetingTest, ABookingIntoATakenPlaceLeavesTheDriverThereWithoutOne) {
    SetTimes(0);
    gMeeting.SetQualifyingRounds(2);
    Book(1, 0, 0);
    Book(2, 0, 1);
    Book(3, 1, 0);
    gMeeting.GetDriver(2).GetRoundResult(0).SetLaps(12);
    // Each booked member's place as the driver names it, then as the race table holds it.
    const auto places = [] {
        std::vector<std::string> seen;
        for (uint16_t member = 1; member <= 5; ++member) {
            if (!gMeeting.IsDriverBooked(member))
                continue;
            const Driver& driver = gMeeting.GetDriver(member);
            seen.push_back(std::to_string(member) + " names " + std::to_string(driver.GetRace()) + "/" +
                           std::to_string(driver.GetCarNo()));
        }
        for (uint8_t race = 0; race < 2; ++race)
            for (uint8_t slot = 0; slot < 3; ++slot)
                if (const int16_t member = gMeeting.GetRaceMember(race, slot))
                    seen.push_back(std::to_string(race) + "/" + std::to_string(slot) + " holds " +
                                   std::to_string(member));
        return seen;
    };
    const std::vector<std::string> afterBooking = {"1 names 0/0", "2 names 255/255", "3 names 1/0", "4 names 0/1",
                                                   "0/0 holds 1", "0/1 holds 4", "1/0 holds 3"};

    Book(4, 0, 1);
    EXPECT_EQ(places(), afterBooking);
    gArchive.SaveAs(home.File("club.kar").c_str());
    const std::string file = home.File("club.kmt");
    MeetingFile::SaveAs(gMeeting, file.c_str());
    MeetingFile::Load(gMeeting, file.c_str(), 0);
    EXPECT_EQ(places(), afterBooking) << "after the reload";
    EXPECT_EQ(gMeeting.GetDriver(2).GetRoundResult(0).GetLaps(), 12);

    gMeeting.StartRace();
    EXPECT_EQ(Outcome([this] { Book(5, 0, 0); }).substr(0, 3), "30 ");
    gMeeting.EndRace();
    EXPECT_EQ(gMeeting.GetRaceMember(0, 0), 1);
    EXPECT_EQ(gMeeting.GetDriver(1).GetCarNo(), 0);
    EXPECT_FALSE(gMeeting.IsDriverBooked(5));

    // A member the meeting cannot book, typed into that car, leaves its driver there.
    gArchive.AddMember(ArchiveMember(40, "No Class", 255, 0, 50, {}, 0, 0, 0, 0), true);
    CarPosition previous;
    EXPECT_EQ(Outcome([&] { gMeeting.MoveDriverToRace(0, 0, 40, previous, true); }).substr(0, 3), "35 ");
    EXPECT_EQ(gMeeting.GetRaceMember(0, 0), 1);
    EXPECT_EQ(gMeeting.GetDriver(1).GetCarNo(), 0);
}

// The whole of what a placing could change: every driver in booking order with his race and car,
// each race of the table with its group, final letter and cars, and the race count.
std::string PlacesState() {
    std::string state = std::to_string(gMeeting.GetNoOfDrivers()) + " drivers:";
    for (uint16_t i = 0; i < gMeeting.GetNoOfDrivers(); ++i) {
        const Driver& driver = gMeeting.GetDriverByIndex(i);
        state += " " + std::to_string(driver.GetMemberNumber()) + "@" + std::to_string(driver.GetRace()) + "/" +
                 std::to_string(driver.GetCarNo());
    }
    state += "; " + std::to_string(gMeeting.GetNoOfRaces()) + " races:";
    for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race) {
        const Race& record = gMeeting.GetRace(race);
        state += " [" + std::to_string(record.GetClassGroup()) + " " + record.GetFinalLetter();
        for (uint8_t slot = 0; slot < Race::cMaxNoOfCars; ++slot)
            if (const int16_t member = record.GetMember(slot))
                state += " " + std::to_string(slot) + ":" + std::to_string(member);
        state += "]";
    }
    return state;
}

// Race 1 (members 1 and 2) runs, race 2 holds 3 and 4, race 4 holds 7 alone, and 5 is booked without a
// place; 6 is not booked. Or no race runs, and the groups of a damaged file leave out class 0, which
// members 1 to 10 have. Each refusal comes before the first change: the drivers, their places and the
// race table stand as they stood.
TEST_F(MeetingTest, ARefusedPlacingMoveOrBookingChangesNothing) {
    const std::string stopFirst = "30 Please stop the race, countdown or practice first.";
    const std::string noGroup = "28 1 is not a valid class.";
    const auto move = [](uint16_t member, uint8_t race, uint8_t slot) {
        return [=] {
            CarPosition previous;
            gMeeting.MoveDriverToRace(race, slot, member, previous, true);
        };
    };
    struct Case {
        const char* what;
        bool running;  // else the groups leave class 0 out
        std::function<void()> refused;
        const std::string& outcome;
    };
    for (const Case& c : std::vector<Case>{
             {"a member typed into an empty car of the running race", true, move(6, 0, 2), stopFirst},
             {"a member typed into a taken car of the running race", true, move(6, 0, 0), stopFirst},
             {"a late entry booked into the running race", true, [this] { Book(6, 0, 2); }, stopFirst},
             {"a driver of the running race into another race's taken car", true, move(1, 1, 0), stopFirst},
             {"a driver of the running race into an empty car", true, move(1, 2, 0), stopFirst},
             {"a driver of the running race out of the table", true, move(1, 255, 255), stopFirst},
             {"a driver of another race into the running race", true, move(3, 0, 2), stopFirst},
             {"a driver without a place into a taken car of the running race", true, move(5, 0, 1), stopFirst},
             {"a place of the running race cleared", true, [] { gMeeting.ClearRaceSlot(0, 0); }, stopFirst},
             {"a driver of the running race unbooked", true, [] { gMeeting.RemoveDriver(2); }, stopFirst},
             {"a driver of the class moved into an empty race", false, move(5, 2, 0), noGroup},
             {"a member of the class typed into an empty race", false, move(6, 2, 0), noGroup},
             {"a member of the class booked into an empty race", false, [this] { Book(6, 2, 0); }, noGroup},
             {"a driver of the class into the only car of a race", false, move(5, 3, 0), noGroup},
             {"the only driver of a race moved within it", false, move(7, 3, 1), noGroup},
         }) {
        gMeeting.New(true);
        gMeeting.SetQualifyingRounds(1);
        SetTimes(0);
        Book(1, 0, 0);
        Book(2, 0, 1);
        Book(3, 1, 0);
        Book(4, 1, 1);
        Book(5);
        Book(7, 3, 0);
        if (c.running)
            gMeeting.StartRace();
        else
            gMeeting.GetClassGroup(0).RemoveClass(0);
        const std::string before = PlacesState();
        EXPECT_EQ(Outcome(c.refused), c.outcome) << c.what;
        EXPECT_EQ(PlacesState(), before) << c.what;
        EXPECT_FALSE(gMeeting.IsDriverBooked(6)) << c.what;
        gMeeting.EndRace();
    }
    // Into a race that keeps its group, a driver of the class left out takes the car.
    CarPosition previous;
    gMeeting.MoveDriverToRace(1, 2, 5, previous, true);
    EXPECT_EQ(gMeeting.GetRaceMember(1, 2), 5);
}

TEST_F(MeetingTest, WithoutAMeetingNothingIsBooked) {
    gMeeting.Close(true);
    EXPECT_FALSE(gMeeting.IsLoaded());
    EXPECT_EQ(Outcome([this] { Book(1); }), "33 Please load a Meeting first.");
    EXPECT_EQ(Outcome([] { gMeeting.RemoveDriver(1); }), "33 Please load a Meeting first.");
}

// A driver's crystal stays while it is one of its member's own; without the member it is not dropped.
TEST_F(MeetingTest, RefreshingACrystalNeedsTheArchiveMember) {
    gArchive.GetMember(1).AddCrystal(5);
    gArchive.GetMember(2).AddCrystal(3);
    Book(1).SetCrystal(5);
    EXPECT_EQ(gMeeting.RefreshDriverCrystal(1), 5);
    gMeeting.GetDriver(1).SetCrystal(7);
    EXPECT_EQ(gMeeting.RefreshDriverCrystal(1), 255);

    Book(2, 0, 0).SetCrystal(255);
    EXPECT_EQ(gMeeting.RefreshDriverCrystal(2), 3);

    gMeeting.GetDriver(1).SetCrystal(5);
    gArchive.DeleteMember(1);
    EXPECT_EQ(Outcome([] { gMeeting.RefreshDriverCrystal(1); }).substr(0, 2), "6 ");
    EXPECT_EQ(gMeeting.GetDriver(1).GetCrystal(), 5);
}

TEST_F(MeetingTest, ARunningRaceLocksWhatWouldDisturbIt) {
    SetTimes(0);
    SetTimes(3);
    gMeeting.SetQualifyingRounds(3);
    Book(1, 0, 0);
    Book(2, 0, 1);
    Book(3, 1, 0);
    gMeeting.StartRace();
    EXPECT_TRUE(gMeeting.IsRaceRunning());
    EXPECT_TRUE(gArchive.IsLocked());
    EXPECT_TRUE(gMeeting.GetClassTiming(0).IsLocked());
    EXPECT_TRUE(gMeeting.GetDriver(2).IsLocked());
    EXPECT_TRUE(gArchive.GetMember(2).IsLocked());
    EXPECT_FALSE(gMeeting.GetDriver(3).IsLocked());

    const std::vector<std::function<void()>> refused = {
        [] { gMeeting.RemoveDriver(1); },
        [] { gMeeting.Close(true); },
        [] { gMeeting.GetClassTiming(0).SetHeatLength(Minutes(7)); },
        [] { gMeeting.GetRace(0).SetClassGroup(3); },
        [] { gMeeting.GetDriver(1).SetCarNo(5); },
        [] { gArchive.DeleteMember(2); },
        [this] { Book(4, 0, 2); },
    };
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(Outcome(refused[i]).substr(0, 3), "30 ") << i;
    EXPECT_EQ(Outcome([] { gMeeting.SetQualifyingRounds(0); }),
              "28 0 is not a valid number of rounds,\nbecause this is less than the current round number.");
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 3);
    // Refused before the booking: nobody is booked.
    EXPECT_FALSE(gMeeting.IsDriverBooked(4));
    EXPECT_EQ(gMeeting.GetRaceMember(0, 2), 0);

    // The timing locked at the start is the one unlocked at the end.
    gMeeting.GetClassGroup(0).SetTimesFrom(3);
    gMeeting.EndRace();
    EXPECT_FALSE(gMeeting.GetClassTiming(0).IsLocked());
    EXPECT_FALSE(gMeeting.GetClassTiming(3).IsLocked());
    EXPECT_FALSE(gArchive.IsLocked());
    EXPECT_FALSE(gMeeting.GetDriver(2).IsLocked());
    EXPECT_FALSE(gArchive.GetMember(2).IsLocked());
    gMeeting.RemoveDriver(1);
    gMeeting.EndRace();
}

TEST_F(MeetingTest, SaveStateAndListenersFollowTheMeeting) {
    gStateCalls.clear();
    gAskSaveCalls = 0;
    Meeting::SetSaveStateCallback(&RecordState);
    Meeting::SetAskSaveCallback(&RecordAskSave);
    CountMeetingListenerCalls();
    gListenerCalls = 0;

    gMeeting.SetSaved();
    gMeeting.GetClassTiming(2).SetRaceGap(60);  // a part's change marks the meeting modified
    EXPECT_TRUE(gMeeting.IsModified());
    gMeeting.SetSaved();
    gMeeting.SetNotificationsOn(false);
    gMeeting.SetDescription("Quiet");
    gMeeting.SetNotificationsOn(true);
    EXPECT_TRUE(gMeeting.IsModified());
    gMeeting.New(true);
    EXPECT_EQ(gAskSaveCalls, 1);
    EXPECT_EQ(gListenerCalls, 1);
    EXPECT_TRUE(gMeeting.IsModified());
    EXPECT_STREQ(gMeeting.GetDescription(), "");
    EXPECT_EQ(gStateCalls, (std::vector<bool>{true, false, true, true, false}));

    gMeeting.Reset(false);
    EXPECT_FALSE(gMeeting.IsLoaded());
    EXPECT_EQ(gStateCalls.back(), true);
    EXPECT_EQ(gMeeting.GetClassGroup(7).GetTimesFrom(), 7);
    EXPECT_EQ(gMeeting.GetRaceSize(7), 10);

    // The archive's path is kept for the next meeting without opening one.
    gArchive.SetFileName("club.kar", true);
    EXPECT_FALSE(gMeeting.IsLoaded());
    gMeeting.New(true);
    EXPECT_STREQ(gMeeting.GetArchiveFileName(), "club.kar");
    gArchive.SetFileName("other.kar", true);
    EXPECT_STREQ(gMeeting.GetArchiveFileName(), "other.kar");
}

// Races 1 to 3 hold members 1-2, 3-4 and 5; race 1 is next. A move, a cleared place, an unbooking or
// a booking tells the listeners (the race screen shows the next race) once when the next race or its drivers
// changed, and nobody when they stand as they were. A round's heat already run counts as the others.
TEST_F(MeetingTest, AChangeOfTheNextRacesDriversTellsTheListeners) {
    CountMeetingListenerCalls();
    const auto move = [](uint16_t member, uint8_t race, uint8_t slot) {
        CarPosition previous;
        gMeeting.MoveDriverToRace(race, slot, member, previous, false);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int told;
    };
    for (const Case& c : std::vector<Case>{
             {"a driver moved into it", [&] { move(3, 0, 2); }, 1},
             {"a late entry placed in it", [&] { move(6, 0, 2); }, 1},
             {"a driver moved out of it", [&] { move(1, 2, 1); }, 1},
             {"a driver moved within it", [&] { move(1, 0, 5); }, 1},
             {"a driver placed again where he sits", [&] { move(1, 0, 0); }, 0},
             {"a move between two other races", [&] { move(5, 1, 2); }, 0},
             {"a place of it cleared", [] { gMeeting.ClearRaceSlot(0, 1); }, 1},
             {"a place of another race cleared", [] { gMeeting.ClearRaceSlot(1, 1); }, 0},
             {"an empty place of it cleared", [] { gMeeting.ClearRaceSlot(0, 7); }, 0},
             {"a driver of it unbooked", [] { gMeeting.RemoveDriver(2); }, 1},
             {"a driver of another race unbooked", [] { gMeeting.RemoveDriver(4); }, 0},
             {"a driver booked into it", [this] { Book(6, 0, 2); }, 1},
             {"a driver booked into another race", [this] { Book(6, 1, 2); }, 0},
             {"a driver booked without a place", [this] { Book(6); }, 0},
             {"it emptied, giving way", [] {
                  gMeeting.ClearRaceSlot(0, 0);
                  gMeeting.ClearRaceSlot(0, 1);
              }, 2},
         }) {
        gMeeting.New(true);
        gMeeting.SetQualifyingRounds(1);
        SetTimes(0);
        for (uint16_t member = 1; member <= 5; ++member)
            Book(member, static_cast<uint8_t>((member - 1) / 2), static_cast<uint8_t>((member - 1) % 2));
        gListenerCalls = 0;
        c.change();
        EXPECT_EQ(gListenerCalls, c.told) << c.what;
    }
}

// The race select asks of a round of the phase whether a race ran there, the current round or another.
TEST_F(MeetingTest, WhetherARaceHasRunIsAskedOfAnyRoundOfThePhase) {
    gMeeting.SetQualifyingRounds(2);
    gMeeting.SetFinalRounds(1);
    SetTimes(0);
    for (uint16_t member = 1; member <= 4; ++member)
        Book(member, static_cast<uint8_t>((member - 1) / 2), static_cast<uint8_t>((member - 1) % 2));
    gMeeting.SetCurrentRaceRun();  // race 1 of round 1
    gMeeting.SetCurrentRaceAndRound(1, 1);
    gMeeting.SetCurrentRaceRun();  // race 2 of round 2
    struct Case {
        uint8_t race;
        uint8_t round;
        bool run;
    };
    for (const Case& c : std::vector<Case>{{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, true}, {1, 2, false}})
        EXPECT_EQ(gMeeting.HasRaceRunInRound(c.race, c.round), c.run) << int(c.race) << " in " << int(c.round);
    EXPECT_TRUE(gMeeting.HasRaceRunInRound(1));
    EXPECT_FALSE(gMeeting.HasRaceRunInRound(0));
    // In the finals the first final leg is the meeting's third round, where nothing has run.
    gMeeting.StartFinals();
    EXPECT_FALSE(gMeeting.HasRaceRunInRound(0, 0));
    EXPECT_FALSE(gMeeting.HasRaceRunInRound(1, 1));
}

TEST_F(MeetingTest, UnknownResultsAreKeyedAndAssignedToTheDriversRace) {
    Book(1, 2, 0);
    UnknownResult& first = gMeeting.FindOrAddUnknownResult(7777777, 2, 1);
    first.SetLaps(12);
    EXPECT_EQ(&gMeeting.FindOrAddUnknownResult(7777777, 2, 1), &first);
    gMeeting.FindOrAddUnknownResult(7777777, 2, 2).SetLaps(14);
    gMeeting.FindOrAddUnknownResult(7777777, 3, 1);
    gMeeting.FindOrAddUnknownResult(8888888, 2, 1);
    EXPECT_EQ(gMeeting.GetNoOfUnknownResults(), 4);

    gMeeting.AssignUnknownResults(1, 7777777);
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(1).GetLaps(), 12);
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(2).GetLaps(), 14);
    std::vector<UnknownResult*> left;
    gMeeting.GetUnknownResults(2, left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->GetTransponder(), 8888888u);
    gMeeting.AssignUnknownResults(99, 8888888);  // not booked: silently nothing
    EXPECT_EQ(gMeeting.GetNoOfUnknownResults(), 2);
}

// A car that made no lap tells nothing of its driver's heat: given to him, it leaves what he holds.
TEST_F(MeetingTest, AnEmptyUnknownResultGivenToADriverLeavesHisResult) {
    Book(1, 2, 0);
    gMeeting.GetDriver(1).GetRoundResult(1).SetLaps(11);
    gMeeting.FindOrAddUnknownResult(7777777, 2, 1);
    gMeeting.FindOrAddUnknownResult(7777777, 2, 2).SetLaps(14);
    gMeeting.AssignUnknownResults(1, 7777777);
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(1).GetLaps(), 11);
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(2).GetLaps(), 14);
    EXPECT_EQ(gMeeting.GetNoOfUnknownResults(), 0);
}

// Heat 1, next, has driver 1 alone; the laps of an unknown transponder there in this round, given to
// him, have him raced in the round: heat 2 is next, as after a move. A lapless one leaves heat 1 next.
TEST_F(MeetingTest, AResultGivenThatLeavesTheNextRaceNothingToRunGivesWay) {
    gMeeting.SetQualifyingRounds(2);
    Book(1, 0, 0);
    Book(2, 1, 0);
    gMeeting.FindOrAddUnknownResult(7777777, 0, 0);
    gMeeting.AssignUnknownResults(1, 7777777);
    EXPECT_EQ(gMeeting.GetCurrentRace(), 0);
    gMeeting.FindOrAddUnknownResult(7777777, 0, 0).SetLaps(9);
    gMeeting.AssignUnknownResults(1, 7777777);
    EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    EXPECT_EQ(gMeeting.GetCurrentRound(), 0);
}

TEST_F(MeetingTest, TitlesUseTheGroupNamesAndRegionTerms) {
    gMeeting.SetQualifyingRounds(2);
    gMeeting.SetFinalRounds(2);
    gMeeting.SetQualifyingRoundsToCount(1);
    Book(1, 0, 0);
    Book(11, 1, 0);
    gMeeting.GetClassGroup(1).SetName("Off Road");
    gMeeting.GetClassGroup(1).AddClass(2);
    gMeeting.GetClassTiming(1).SetHeatLength(Minutes(5));
    gMeeting.GetClassTiming(1).SetFinalALength(Minutes(7));

    std::string title, subtitle;
    gMeeting.GetRaceTitle(1, 1, title, subtitle);
    EXPECT_EQ(title + "|" + subtitle, "Heat 2 - Round 2|<Off Road>");
    EXPECT_EQ(gMeeting.GetRaceClassText(0), "Touring   - A -");
    EXPECT_EQ(gMeeting.GetRaceListTitle(0, MeetingPhase_Qualifying), "Race 1 - Touring");
    EXPECT_EQ(gMeeting.GetQualifyingResultsTitle(0), "Qualifying Results - Round 1");

    struct Case {
        int region;
        uint8_t qualifyingType;
        std::string leg, list, overall, qualifying;
    };
    const std::vector<Case> cases = {
        {0, 0, "<Off Road> - A Final Leg 2", "Race 2 - <Off Road> A Final (7m)", "Overall Final Results",
         "FTQ Qualifying"},
        {1, 1, "<Off Road> - A Main Leg 2", "Race 2 - <Off Road> A Main (7m)", "Overall Main Results",
         "ROAR Points Qualifying. Best 1 Rounds To Count"},
        {2, 2, "<Off Road> - A Final Leg 2", "Race 2 - <Off Road> A Final (7m)", "Overall Final Results",
         "Fastest Lap Qualifying"},
    };
    for (const Case& c : cases) {
        gSettings.SetRegion(c.region);
        gMeeting.SetQualifyingType(c.qualifyingType);
        gMeeting.GetRaceTitle(1, 3, title, subtitle);
        EXPECT_EQ(title, c.leg) << c.region;
        EXPECT_EQ(subtitle, "");
        EXPECT_EQ(gMeeting.GetRaceListTitle(1, MeetingPhase_Finals), c.list) << c.region;
        EXPECT_EQ(gMeeting.GetOverallFinalsTitle(), c.overall) << c.region;
        EXPECT_EQ(gMeeting.GetQualifyingTypeText(), c.qualifying) << c.region;
    }
    gSettings.SetRegion(0);
    gMeeting.StartFinals();
    gMeeting.SetCurrentRace(1);
    EXPECT_EQ(gMeeting.GetCurrentRaceTitle(), "<Off Road> - A Final");
    EXPECT_EQ(gMeeting.GetRaceListTitle(0, MeetingPhase_Finals), "Race 1 - Touring A Final");

    EXPECT_EQ(Outcome([&] { gMeeting.GetRaceTitle(20, 0, title, subtitle); }), "28 21 is not a valid race.");
    EXPECT_EQ(Outcome([&] { gMeeting.GetRaceTitle(0, 15, title, subtitle); }), "28 16 is not a valid round.");
    EXPECT_EQ(Outcome([] { gMeeting.GetRaceClassText(2); }), "12 There are only 2 races.");
    EXPECT_EQ(gMeeting.GetClassGroupName(255), "???????????????");

    gMeeting.SetDescription("");
    gMeeting.SetDate("18/12/2026");
    EXPECT_EQ(gMeeting.GetTitle(), "18/12/2026");
    gMeeting.SetDescription("Club Day");
    EXPECT_EQ(gMeeting.GetTitle(), "Club Day:  18/12/2026");
    gMeeting.SetDate("");
    EXPECT_EQ(gMeeting.GetTitle(), "Club Day");
}

TEST_F(MeetingTest, OutOfRangeTieBreaksAndClassesGiveNoText) {
    EXPECT_EQ(Meeting::GetTieBreakName(9), "FTD");
    EXPECT_EQ(Meeting::GetTieBreakName(10), "");
    for (uint8_t t = 0; t < 12; ++t)
        EXPECT_EQ(Meeting::IsLapsTimeTieBreak(t), t == 4 || t == 5 || t == 6 || t == 9) << int(t);
    gMeeting.GetClassGroup(5).RemoveClass(5);
    EXPECT_EQ(Outcome([] { gMeeting.GetClassGroupOfClass(5); }), "28 6 is not a valid class.");
    EXPECT_EQ(Outcome([] { gMeeting.GetClassGroupOfClass(12); }), "28 13 is not a valid class.");
    EXPECT_EQ(Outcome([] { gMeeting.GetClassGroupName(12); }), "28 13 is not a valid class group.");
    std::vector<uint8_t> order;
    gMeeting.GetClassGroup(3).SetRunningOrder(0);
    gMeeting.GetClassRunningOrder(order);
    EXPECT_EQ(order, (std::vector<uint8_t>{0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
