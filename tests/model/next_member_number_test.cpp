#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/TempHome.h"

namespace {

// A member deleted from the archive may still be booked in the open meeting or hold a row of the
// open championship: a new member must not take that number, or it takes the booking and the points.
class NextMemberNumber : public ::testing::Test {
protected:
    void SetUp() override {
        // The file a merge brings in and the driver list an import reads: one member new to the archive.
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.AddMember(ArchiveMember(1, "Gary White", 0, 255, 0, {}, 255, 255, 0, 0), true);
        gArchive.SaveAs(home.File("other.kar").c_str());
        std::ofstream(home.File("list.csv")) << "\"Name\",\"Class Number\"\n\"Gary White\",\"1\"\n";
        MakeClub();
    }
    // Members 1 to 5 ("Driver 1" ...) in class 0, an open meeting and an open championship whose
    // class-0 table is in use.
    void MakeClub() {
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        for (uint16_t m = 1; m <= 5; ++m)
            gArchive.AddMember(ArchiveMember(m, ("Driver " + std::to_string(m)).c_str(), 0, 255, 0, {}, 255, 255, 0, 0),
                               true);
        gMeeting.New(true);
        gChampionship.New();
        gChampionship.GetClassTable(0).SetNoOfPoints(10);
    }
    void TearDown() override {
        gMeeting.Reset(false);
        gChampionship.Reset(false);
        gArchive.Reset(false);
        EXPECT_EQ(DumpsWritten(), 0);
    }

    TempHome home;
};

TEST_F(NextMemberNumber, ANewMemberTakesNoNumberBookedOrHoldingChampionshipPoints) {
    struct Hold {
        bool booked = false;
        bool classRow = false;
        bool formulaRow = false;
    };
    struct Case {
        const char* what;
        Hold member2;  // members 2 and 4 are deleted after being given these
        Hold member4;
        uint16_t expected;
    };
    struct Path {
        const char* what;
        std::function<uint16_t()> newMember;  // the number the new member was given
        bool books;
    };
    const std::vector<Path> paths = {
        {"New", [] { return gArchive.GetNextFreeNumber(); }, false},
        {"import",
         [&] {
             MeetingFile::Load(gMeeting, home.File("list.csv").c_str(), 0);
             return gArchive.FindMemberInClassByName("Gary White", 0);
         },
         true},
        {"merge",
         [&] {
             gArchive.Merge(home.File("other.kar").c_str());
             return gArchive.FindMemberInClassByName("Gary White", 0);
         },
         false},
    };
    for (const Case& c : std::vector<Case>{
             {"neither", {}, {}, 2},
             {"booked in the meeting", {.booked = true}, {}, 4},
             {"a row in the championship", {.classRow = true}, {}, 4},
             {"a row in a formula table", {.formulaRow = true}, {}, 4},
             {"booked and a row", {.booked = true, .classRow = true}, {}, 4},
             {"one booked, the other a row", {.booked = true}, {.classRow = true}, 6},
         }) {
        for (const Path& path : paths) {
            MakeClub();
            for (uint16_t member : {2, 4}) {
                const Hold& hold = member == 2 ? c.member2 : c.member4;
                if (hold.booked)
                    gMeeting.AddDriver(Driver(member, false, 255, 255, 255, 0));
                if (hold.classRow)
                    gChampionship.GetClassTable(0).AddMember(member);
                if (hold.formulaRow)
                    gChampionship.GetFormulaTable(0, 0).AddMember(member);
                gArchive.DeleteMember(member);
            }
            const uint16_t number = path.newMember();
            EXPECT_EQ(number, c.expected) << c.what << ", " << path.what;
            EXPECT_EQ(gMeeting.IsDriverBooked(number), path.books) << c.what << ", " << path.what;
            EXPECT_FALSE(gChampionship.GetClassTable(0).HasRow(number)) << c.what << ", " << path.what;
        }
    }
}

TEST_F(NextMemberNumber, AnArchiveWhoseFreeNumbersAreAllHeldIsFull) {
    for (uint16_t m = 6; m < Archive::cIndexSize; ++m)
        gArchive.AddMember(ArchiveMember(m, "", 0, 255, 0, {}, 255, 255, 0, 0), true);
    gMeeting.AddDriver(Driver(2, false, 255, 255, 255, 0));
    gChampionship.GetClassTable(0).AddMember(4);
    gArchive.DeleteMember(2);
    gArchive.DeleteMember(4);
    try {
        gArchive.GetNextFreeNumber();
        ADD_FAILURE();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 1);
    }
    gMeeting.RemoveDriver(2);
    EXPECT_EQ(gArchive.GetNextFreeNumber(), 2) << "unbooked, the number is free again";
}

}  // namespace
