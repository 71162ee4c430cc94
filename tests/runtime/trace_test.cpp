#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/Clock.h"
#include "runtime/DebugTrace.h"
#include "runtime/VantrelException.h"
#include "support/FileText.h"
#include "support/TempHome.h"

namespace {

// The trace opens once a run, so every test of this program shares one home; closing it comes last.
TempHome& Home()
{
    static TempHome home;
    return home;
}

std::vector<std::string> TraceLines()
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(DebugTraceFileName()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TraceTest, LinesAreStampedFlushedAndBesideTheProgram)
{
    EXPECT_EQ(DebugTraceFileName(), Home().File("Vantrel_debug.txt"));
    SetTimeMsSource([] { return 1234; });
    DebugTrace("&&& TraceTest::Lines. %s %i", "value", 5);
    VantrelException(30);
    SetTimeMsSource({});
    auto lines = TraceLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "    1234   &&& TraceTest::Lines. value 5");
    EXPECT_EQ(lines.back(), "    1234   EXCEPTION. Type 30");
}

TEST(TraceConcurrency, LinesOfTwoThreadsComeOutWhole)
{
    Home();
    const std::string padding(200, 'x');
    auto writer = [&](int thread) {
        for (int i = 0; i < 300; i++)
            DebugTrace("### thread %i line %i %s", thread, i, padding.c_str());
    };
    std::thread first(writer, 1), second(writer, 2);
    first.join();
    second.join();
    std::regex whole("^ *-?[0-9]+   ### thread ([12]) line ([0-9]+) x{200}$");
    int next[3] = {0, 0, 0};
    for (const std::string& line : TraceLines()) {
        if (line.find("### thread") == std::string::npos)
            continue;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        int thread = std::stoi(match[1]);
        EXPECT_EQ(std::stoi(match[2]), next[thread]++);
    }
    EXPECT_EQ(next[1], 300);
    EXPECT_EQ(next[2], 300);
}

TEST(TraceCloseTest, LinesAfterCloseAreDropped)
{
    Home();
    DebugTrace("before close");
    CloseDebugTrace();
    DebugTrace("after close");
    OpenDebugTrace();
    DebugTrace("after reopening");
    auto lines = TraceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("before close"), std::string::npos);
}

}
