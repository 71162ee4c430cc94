/*
 * Makes five reports of a small fixed meeting as HTML and CSV and compares them byte for byte with
 * stored files. A report's name is both the stem of the files it writes and that of its golden
 * files, so the two must change together. With the update variable set, the same run writes the
 * golden files and compares nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/meeting/Meeting.h"
#include "output/reports/MeetingReports.h"
#include "support/SmallMeeting.h"

namespace {

// The golden files beside this source; VANTREL_UPDATE_GOLDEN=1 writes them afresh.
std::string GoldenPath(const std::string& name) {
    return std::string(VANTREL_TEST_SOURCE_DIR) + "/golden/" + name;
}

void ExpectGolden(const std::string& name, const std::string& bytes) {
    // Only the presence of the variable counts, so a value of 0 updates too.
    if (std::getenv("VANTREL_UPDATE_GOLDEN")) {
        std::ofstream(GoldenPath(name), std::ios::binary) << bytes;
        return;
    }
    EXPECT_EQ(bytes, ReadFileBytes(GoldenPath(name))) << name;
}

struct Report {
    const char* name;
    std::function<bool(const OutputTarget&)> make;
};

TEST(GoldenFilesTest, SmallMeetingReportsAsHtmlAndCsv) {
    SmallMeeting meeting;
    std::vector<Report> reports = {
        {"race_listing", [](const OutputTarget& t) { return gMeetingReports.PrintRaceList(t); }},
        {"heat_result", [](const OutputTarget& t) { return gMeetingReports.OutputHeatResult(t, 0, 0, true, true); }},
        {"qualifying_overall", [](const OutputTarget& t) { return gMeetingReports.OutputQualifyingOverall(t, 0); }},
        {"start_order", [](const OutputTarget& t) { return gMeetingReports.OutputStartOrder(t, 1); }},
        {"driver_results", [](const OutputTarget& t) { return gMeetingReports.OutputDriverResults(t); }},
    };
    for (const Report& report : reports) {
        // The HTML name stays bare and lands in the web directory; the CSV is given its full path.
        std::string html = std::string(report.name) + ".htm", csv = std::string(report.name) + ".csv";
        ASSERT_TRUE(report.make(OutputTarget(OutputKind_Html, html.c_str()))) << report.name;
        ASSERT_TRUE(report.make(OutputTarget(OutputKind_Csv, meeting.Home().File(csv).c_str()))) << report.name;
        ExpectGolden(html, ReadFileBytes(meeting.WebDirectory() + html));
        ExpectGolden(csv, ReadFileBytes(meeting.Home().File(csv)));
    }
    // These two have _Unknown after the report's stem, so the loop, which goes by the list, does
    // not reach them.
    ExpectGolden("heat_result_Unknown.htm", ReadFileBytes(meeting.WebDirectory() + "heat_result_Unknown.htm"));
    ExpectGolden("heat_result_Unknown.csv", ReadFileBytes(meeting.Home().File("heat_result_Unknown.csv")));
}

}  // namespace
