#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/meeting/DriverList.h"
#include "model/meeting/Meeting.h"
#include "output/reports/ResultsOutput.h"
#include "support/SmallMeeting.h"

namespace {

// Reports from the user-interface thread and the thread that ended a race share the composer's
// devices: each report holds them from its start to its end, so every page comes out whole.
TEST(ReportsConcurrency, PagesFromTwoThreadsComeOutWhole) {
    SmallMeeting meeting;
    DriverList list("Heat 1 - Round 1");
    gMeeting.GetRaceDrivers(list.GetDrivers(), 0);
    auto report = [&](const std::string& name) {
        return gResultsOutput.OutputRaceResult(OutputTarget(OutputKind_Html, name.c_str()), list, 0, 0, 0, true, false);
    };
    ASSERT_TRUE(report("reference.htm"));
    std::string reference = ReadFileBytes(meeting.WebDirectory() + "reference.htm");
    constexpr int cPages = 25;
    std::vector<char> done(2 * cPages);  // not vector<bool>: its bits share words between the threads
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < cPages; i++)
                done[t * cPages + i] = report("page" + std::to_string(t) + "_" + std::to_string(i) + ".htm");
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < cPages; i++) {
            std::string name = "page" + std::to_string(t) + "_" + std::to_string(i) + ".htm";
            EXPECT_TRUE(done[t * cPages + i]) << name;
            EXPECT_EQ(ReadFileBytes(meeting.WebDirectory() + name), reference) << name;
        }
}

}  // namespace
