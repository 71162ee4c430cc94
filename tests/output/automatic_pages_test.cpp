#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/meeting/Meeting.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "output/reports/MeetingReports.h"
#include "runtime/errors/Exceptions.h"
#include "support/SmallMeeting.h"

namespace {

class AutomaticPagesTest : public ::testing::Test {
protected:
    // The automatic web pages of the race given; gives the pages written.
    std::set<std::string> PagesAfterRace(uint8_t race, uint8_t round, bool roundEnded = true) {
        return PagesOf([&] {
            return gMeetingReports.OutputFinishedRace(OutputTarget(OutputKind_Html), race, round, roundEnded, 1, 1, 1,
                                                      1);
        });
    }
    // The overall results of the finals given, as they fall due.
    std::set<std::string> OverallPages(uint32_t finals) {
        return PagesOf([&] { return gMeetingReports.OutputOverallFinals(OutputTarget(OutputKind_Html), finals, 1); });
    }
    std::set<std::string> PagesOf(const std::function<bool()>& output) {
        std::filesystem::remove_all(meeting.WebDirectory());
        std::filesystem::create_directories(meeting.WebDirectory());
        EXPECT_TRUE(output());
        std::set<std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(meeting.WebDirectory()))
            pages.insert(entry.path().filename().string());
        return pages;
    }

    SmallMeeting meeting;
};

TEST_F(AutomaticPagesTest, AfterAHeatAndTheLastHeatOfARound) {
    // A heat that leaves others of its round to run: its own page alone.
    EXPECT_EQ(PagesAfterRace(0, 0, false),
              (std::set<std::string>{"Round_01_Heat_01.htm", "Round_01_Heat_01_Unknown.htm"}));
    EXPECT_EQ(PagesAfterRace(0, 0), (std::set<std::string>{"Round_01_Heat_01.htm", "Round_01_Heat_01_Unknown.htm",
                                                            "Overall_Qualifying_Round_01.htm",
                                                            "Start_Order_Round_02.htm"}));
    // The last qualifying round has no next start order.
    EXPECT_EQ(PagesAfterRace(0, 2), (std::set<std::string>{"Round_03_Heat_01.htm", "Overall_Qualifying_Round_03.htm"}));
}

// A leg's end makes the final's page of its leg; the overall result over the legs comes as it falls due.
TEST_F(AutomaticPagesTest, AfterFinalLegsInBothRegions) {
    gMeeting.SetFinalRounds(2);
    gMeeting.StartFinals();
    EXPECT_EQ(PagesAfterRace(0, 0), (std::set<std::string>{"Leg_01_Final_01.htm"}));
    EXPECT_EQ(PagesAfterRace(0, 1), (std::set<std::string>{"Leg_02_Final_01.htm"}));
    EXPECT_EQ(OverallPages(1u << 0), (std::set<std::string>{"Overall_Final_01.htm"}));
    gSettings.SetRegion(eRegion_UsaCanada);
    EXPECT_EQ(PagesAfterRace(0, 1), (std::set<std::string>{"Leg_02_Main_01.htm"}));
    EXPECT_EQ(OverallPages(1u << 0), (std::set<std::string>{"Overall_Main_01.htm"}));
    gSettings.SetRegion(eRegion_UnitedKingdom);
    gMeeting.SetFinalRounds(1);
    EXPECT_EQ(PagesAfterRace(0, 0), (std::set<std::string>{"Leg_01_Final_01.htm"}));
}

// Each final named gets its page, its overall result over the legs in force: cut to two of four, over two.
TEST_F(AutomaticPagesTest, EachFinalDueHasItsOverallResultOverTheLegsInForce) {
    gMeeting.SetFinalRounds(4);
    gMeeting.StartFinals();
    gMeeting.SetFinalRounds(2);
    EXPECT_EQ(OverallPages(0), (std::set<std::string>{}));
    EXPECT_EQ(OverallPages(1u << 0), (std::set<std::string>{"Overall_Final_01.htm"}));
    const std::string page = ReadFileBytes(meeting.WebDirectory() + "Overall_Final_01.htm");
    EXPECT_NE(page.find(">R2<"), std::string::npos) << page;
    EXPECT_EQ(page.find(">R3<"), std::string::npos) << page;
    EXPECT_TRUE(gMeetingReports.OutputOverallFinals(OutputTarget(OutputKind_Printer), 1u << 0, 0));
}

TEST_F(AutomaticPagesTest, PrinterCopiesOfZeroMakeNoReport) {
    gSettings.SetPrinterName("");
    // Without a printer every report is refused, saying so; with no copies none is even tried.
    EXPECT_THROW(gMeetingReports.OutputFinishedRace(OutputTarget(OutputKind_Printer), 0, 0, true, 1, 0, 0, 0),
                 NoPrinterChosenException);
    EXPECT_TRUE(gMeetingReports.OutputFinishedRace(OutputTarget(OutputKind_Printer), 0, 0, true, 0, 0, 0, 0));
}

TEST_F(AutomaticPagesTest, RefusedReports) {
    auto code = [](const std::function<void()>& report) {
        try {
            report();
        } catch (const VantrelException& e) {
            return static_cast<int>(e.GetType());
        }
        return 0;
    };
    OutputTarget page(OutputKind_Html, "x.htm");
    EXPECT_EQ(code([&] { gMeetingReports.OutputStartOrder(page, 0); }), 28);
    EXPECT_EQ(code([&] { gMeetingReports.OutputHeatResult(page, 0, 3, false, false); }), 28);
    EXPECT_EQ(code([&] { gMeetingReports.OutputHeatResult(page, 1, 0, false, false); }), 28);
    EXPECT_EQ(code([&] { gMeetingReports.OutputMultiLegFinal(page, 0, 0); }), 32);
    EXPECT_EQ(code([&] { MeetingReports::BuildRaceGraph(*std::make_unique<Graph>(1), 20, 0); }), 28);
    gMeeting.Reset(false);
    EXPECT_EQ(code([&] { gMeetingReports.OutputDriverResults(page); }), 33);
}

// Once the finals are sorted the races hold them: a qualifying report made heat by heat would put
// the finals' drivers under the heats' titles, while the overall standings need no heats.
TEST_F(AutomaticPagesTest, TheHeatsOfQualifyingAreRefusedOnceTheRacesHoldTheFinals) {
    gMeeting.SetFinalRounds(1);
    gMeeting.StartFinals();
    const std::string web = meeting.WebDirectory();
    std::filesystem::remove_all(web);
    OutputTarget page(OutputKind_Html, "heats.htm");
    for (const auto& report : std::vector<std::function<bool()>>{
             [&] { return gMeetingReports.OutputHeatResult(page, 0, 0, true, true); },
             [&] { return gMeetingReports.OutputAllHeatResults(page, false, false); },
             [&] { return gMeetingReports.OutputStartOrder(page, 1); }}) {
        try {
            report();
            ADD_FAILURE() << "a heat's report was made from the finals";
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), MessageCode_FinalsSorted);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(web + "heats.htm"));
    EXPECT_TRUE(gMeetingReports.OutputQualifyingOverall(page, 2));
    EXPECT_NE(ReadFileBytes(web + "heats.htm").find("Qualifying Results - Round 3"), std::string::npos);
}

}  // namespace
