/*
 * Writes two reports of one small meeting as CSV files and compares them byte for byte: the race
 * list whole, the heat result by its beginning, and the second file that the heat report leaves
 * beside its own.
 */
#include <gtest/gtest.h>

#include "model/meeting/Meeting.h"
#include "output/reports/MeetingReports.h"
#include "support/SmallMeeting.h"

namespace {

TEST(ReportFilesTest, RaceListingAndHeatResultAsCsv) {
    SmallMeeting meeting;
    std::string list = meeting.Home().File("list.csv"), heat = meeting.Home().File("heat.csv");
    ASSERT_TRUE(gMeetingReports.PrintRaceList(OutputTarget(OutputKind_Csv, list.c_str())));
    // A quote inside a cell is doubled, \xE9 is a single byte, and car 4 has nothing but its
    // number, so car 5 carries Arc 4.
    EXPECT_EQ(ReadFileBytes(list),
              "\"Car\",\"Arc\",\"Name\",\"Tr No\",\"Crystal\",\"Xtal Change?\",\n"
              "\"1\",\"1\",\"Jo \"\"JJ\"\" Smith\",\"2100001\",\"??????\",\"\",\n"
              "\"2\",\"2\",\"Al <Fast> & Co\",\"2100002\",\"??????\",\"\",\n"
              "\"3\",\"3\",\"Ren\xE9 Dubois\",\"2100003\",\"??????\",\"\",\n"
              "\"4\",\n"
              "\"5\",\"4\",\"Sam Hill\",\"2100004\",\"??????\",\"\",\n"
              "\n");
    ASSERT_TRUE(gMeetingReports.OutputHeatResult(OutputTarget(OutputKind_Csv, heat.c_str()), 0, 0, false, false));
    // 78 bytes are the 48 of the heading line plus the 30 up to the comma after the name.
    EXPECT_EQ(ReadFileBytes(heat).substr(0, 78), "\"Pos\",\"Car\",\"Arc\",\"Name\",\"Result\",\"Ave\",\"Best\",\n"
                                                 "\"1\",\"1\",\"1\",\"Jo \"\"JJ\"\" Smith\",");
    EXPECT_EQ(ReadFileBytes(meeting.Home().File("heat_Unknown.csv")),
              "\"Tr No\",\"Arc\",\"Name\",\"Result\",\"Ave\",\"Best\",\n"
              "\"3999999\",\"\",\"\",\" 1 / 26.00\",\"26.00\",\"26.00\",\n\n");
}

}  // namespace
