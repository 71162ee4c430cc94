/*
 * Checks that the global archive and meeting count as modified when an object they hold changes,
 * and not when a loose one does. Both are saved to a temporary folder before each test, so a flag
 * found set later comes from that test's edits. A shared helper edits new objects and copies,
 * while the tests edit held ones through the owners.
 */
#include <gtest/gtest.h>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/TempHome.h"

namespace {

// A saved archive of one member and a saved meeting that books it.
class HeldObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSettings.SetRegion(0);
        gCrystalDatabase.SelectRegion(0);
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 0, 50, {}, 0, 0, 0, 0), true);
        gArchive.SaveAs(home.File("club.kar").c_str());
        gMeeting.New(true);
        gMeeting.AddDriver(Driver(1, false, 255, 255, 255, 0));
        MeetingFile::SaveAs(gMeeting, home.File("day.kmt").c_str());
        ASSERT_FALSE(gArchive.IsModified());
        ASSERT_FALSE(gMeeting.IsModified());
    }
    void TearDown() override {
        // Fails a test that wrote a dump even where its own expectations held.
        EXPECT_EQ(DumpsWritten(), 0);
        gMeeting.Reset(false);
        gArchive.Reset(false);
    }

    // Edits of a member and a driver that neither owner holds: new ones and copies of held ones.
    static void EditScratchObjects() {
        ArchiveMember member(2, "Cy Doe", 0, 0, 10, {3}, 0, 0, 0, 0);
        member.SetName("Cy Dee");
        member.AddCrystal(7);
        // The fallback to a default member lets the same edits run after a reset, when there is no
        // member 1 to copy.
        ArchiveMember copy = gArchive.IsLoaded() ? gArchive.GetMember(1) : ArchiveMember();
        copy.SetAbility(90);
        copy.Reset();

        // Has the booked driver's number 1, so matching by number rather than by object would mark
        // the meeting modified.
        Driver driver(1, false, 0, 0, 255, 0);
        driver.SetPaid(true);
        driver.GetRoundResult(0).SetLaps(7);
        Driver report = gMeeting.IsLoaded() ? gMeeting.GetDriverByIndex(0) : Driver();
        report.SetTransponder(2097153);
        report.GetRoundResult(1).AddLapTime(1234);
    }

    TempHome home;
};

TEST_F(HeldObjectsTest, ScratchEditsLeaveSavedOwnersSavedAndHeldEditsStillReport) {
    EditScratchObjects();
    EXPECT_FALSE(gArchive.IsModified());
    EXPECT_FALSE(gMeeting.IsModified());

    gArchive.GetMember(1).SetAbility(60);
    EXPECT_TRUE(gArchive.IsModified());
    // The edit is two levels down: a round result inside a held driver must still reach the
    // meeting.
    gMeeting.GetDriverByIndex(0).GetRoundResult(0).SetLaps(4);
    EXPECT_TRUE(gMeeting.IsModified());
}

TEST_F(HeldObjectsTest, ScratchEditsAfterResetLeaveNothingLoaded) {
    gMeeting.Reset(false);
    gArchive.Reset(false);
    EditScratchObjects();
    EXPECT_FALSE(gArchive.IsLoaded());
    EXPECT_FALSE(gMeeting.IsLoaded());
}

TEST_F(HeldObjectsTest, AResetHeldMemberStillReports) {
    gArchive.GetMember(1).Reset();  // assigned afresh in place: still the archive's
    EXPECT_TRUE(gArchive.IsModified());
    // Clears the flag the reset set, so only the rename can satisfy the last check.
    gArchive.Save();
    gArchive.GetMember(1).SetName("Ann Lea");
    EXPECT_TRUE(gArchive.IsModified());
}

}  // namespace
