#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/errors/VantrelException.h"
#include "runtime/system/Clock.h"
#include "runtime/trace/DebugTrace.h"
#include "runtime/trace/TraceRing.h"
#include "support/FileText.h"
#include "support/StateWait.h"
#include "support/TempHome.h"

namespace {

// The trace opens once a run, so every test of this program shares one home; a trace closed is
// closed for the run, so only a child closes its own.
TempHome& Home()
{
    static TempHome home;
    return home;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> TraceLines()
{
    FlushDebugTrace();
    return Lines(ReadFileText(DebugTraceFileName()));
}

// Whether the file comes to hold the text unasked; the deadline only ends a wait that a fault makes
// endless, so a loaded machine that starves the trace's writer for a while still passes.
bool WaitForFileToHold(const std::string& file, const std::string& text)
{
    for (auto deadline = std::chrono::steady_clock::now() + cStateWait;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        if (ReadFileText(file).find(text) != std::string::npos)
            return true;
    return false;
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
    // The trace outlives a test run again in one process: each run reads its own lines.
    static int run = 0;
    const std::string mark = "### run " + std::to_string(++run) + " thread";
    const std::string padding(200, 'x');
    auto writer = [&](int thread) {
        for (int i = 0; i < 300; i++)
            DebugTrace("%s %i line %i %s", mark.c_str(), thread, i, padding.c_str());
    };
    std::thread first(writer, 1), second(writer, 2);
    first.join();
    second.join();
    std::regex whole("^ *-?[0-9]+   " + mark + " ([12]) line ([0-9]+) x{200}$");
    int next[3] = {0, 0, 0};
    for (const std::string& line : TraceLines()) {
        if (line.find(mark + " ") == std::string::npos)
            continue;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        int thread = std::stoi(match[1]);
        EXPECT_EQ(std::stoi(match[2]), next[thread]++);
    }
    EXPECT_EQ(next[1], 300);
    EXPECT_EQ(next[2], 300);
}

TEST(TraceTest, ARestartLeavesOnlyTheLinesTracedAfterIt)
{
    Home();
    for (int i = 0; i < 100; i++)
        DebugTrace("### before the restart %i", i);
    RestartDebugTrace();
    DebugTrace("### after the restart");
    auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("### after the restart"), std::string::npos);
}

// A main window started again after one closed the trace (a test program) traces afresh where the
// application directory is then.
TEST(TraceTest, AReopenedTraceStartsAfreshInTheApplicationDirectoryOfNow)
{
    Home();
    DebugTrace("### before the reopening");
    {
        TempHome later;
        CloseDebugTrace();
        ReopenDebugTrace();
        DebugTrace("### after the reopening");
        auto lines = TraceLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("### after the reopening"), std::string::npos);
    }
    ReopenDebugTrace();
    DebugTrace("### back home");
    EXPECT_EQ(DebugTraceFileName(), Home().File("Vantrel_debug.txt"));
    auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("### back home"), std::string::npos);
}

TEST(TraceStampTest, StampIsPrintfsEightPlacesAndThreeSpaces)
{
    for (int32_t time : {0, 7, -1, 1234, 12345678, 123456789, -1234567, INT_MAX, INT_MIN}) {
        char expected[32];
        snprintf(expected, sizeof expected, "%8i   ", time);
        char stamp[32];
        EXPECT_EQ(std::string(stamp, FormatTraceStamp(time, stamp)), expected) << time;
    }
}

TEST(TraceTest, LinesReachTheFileUnaskedSoonAfter)
{
    Home();
    DebugTrace("&&& TraceTest::Unasked.");
    EXPECT_TRUE(WaitForFileToHold(DebugTraceFileName(), "&&& TraceTest::Unasked.\n"));
}

// Lines longer than the tracing thread's buffer and than one write, then more lines at once than the
// trace's buffer holds.
TEST(TraceTest, LongLinesAndAFloodBeyondTheBufferComeOutWholeAndInOrder)
{
    Home();
    const std::string longLine(5000, 'l'), longerThanAWrite(70000, 'w'), flood(1000, 'f');
    DebugTrace("### long %s", longLine.c_str());
    DebugTrace("### longer %s", longerThanAWrite.c_str());
    constexpr int cFloodLines = 1500;
    for (int i = 0; i < cFloodLines; i++)
        DebugTrace("### flood %i %s", i, flood.c_str());
    auto lines = TraceLines();
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("### long ") != std::string::npos;
    });
    ASSERT_GE(lines.end() - at, 2 + cFloodLines);
    EXPECT_EQ(at->substr(11), "### long " + longLine);
    EXPECT_EQ(at[1].substr(11), "### longer " + longerThanAWrite);
    for (int i = 0; i < cFloodLines; i++)
        ASSERT_EQ(at[2 + i].substr(11), "### flood " + std::to_string(i) + " " + flood) << i;
}

// The trace test's child, run in the current home: it traces 200 lines and ends as `how` says.
class TraceChild {
public:
    explicit TraceChild(const char* how)
    {
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        char* arguments[] = {const_cast<char*>(VANTREL_TRACE_CHILD), const_cast<char*>(how), nullptr};
        EXPECT_EQ(posix_spawn(&pid, VANTREL_TRACE_CHILD, &actions, nullptr, arguments, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        output = pipeEnds[0];
    }
    ~TraceChild() { close(output); }

    // The first line the child writes on its output; empty when it ends first.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (read(output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // The signal that ended the child; 0 when it exited.
    int WaitForEnd()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    pid_t pid = -1;

private:
    int output = -1;
};

// Whether the trace holds the child's lines, stamped and in order, and nothing else.
void ExpectChildLines(const std::string& trace, const std::string& how, int count = 200)
{
    auto lines = Lines(trace);
    ASSERT_EQ(lines.size(), static_cast<size_t>(count)) << how;
    std::regex stamped("^ *-?[0-9]+   &&& TraceChild\\. Line ([0-9]+)$");
    for (int i = 0; i < count; i++) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, stamped)) << how << ": " << lines[i];
        EXPECT_EQ(std::stoi(match[1]), i) << how;
    }
}

// A crash waits for a write of another thread alone: one waiting for itself would wait out its 1 s.
constexpr auto cNoWait = std::chrono::milliseconds(900);

// "drain-fault" faults on the draining thread while it holds the batch of every line.
TEST(TraceCrashTest, LinesTracedJustBeforeACrashAreInTheFile)
{
    struct Case {
        const char* how;
        int signal;
    };
    for (const Case& c : std::vector<Case>{{"segv", SIGSEGV},
                                           {"abort", SIGABRT},
                                           {"throw", SIGABRT},
                                           {"check", SIGKILL},
                                           {"drain-fault", SIGSEGV}}) {
        TempHome home;
        auto began = std::chrono::steady_clock::now();
        TraceChild child(c.how);
        EXPECT_EQ(child.WaitForEnd(), c.signal) << c.how;
        EXPECT_LT(std::chrono::steady_clock::now() - began, cNoWait) << c.how;
        ExpectChildLines(ReadFileText(home.File("Vantrel_debug.txt")), c.how);
    }
}

// The child's lines traced after it closes its trace are dropped, even once it opens it again.
TEST(TraceCrashTest, LinesAfterCloseAreDropped)
{
    TempHome home;
    TraceChild child("close");
    EXPECT_EQ(child.WaitForEnd(), 0);
    ExpectChildLines(ReadFileText(home.File("Vantrel_debug.txt")), "close");
}

// The child traces and then waits, never flushing: its lines go out on their own, and a kill after
// that loses none of them.
TEST(TraceCrashTest, AKillLosesNoLineTracedBeforeIt)
{
    TempHome home;
    TraceChild child("kill");
    ASSERT_EQ(child.ReadLine(), "traced");
    EXPECT_TRUE(WaitForFileToHold(home.File("Vantrel_debug.txt"), "Line 199\n"));
    kill(child.pid, SIGKILL);
    EXPECT_EQ(child.WaitForEnd(), SIGKILL);
    ExpectChildLines(ReadFileText(home.File("Vantrel_debug.txt")), "kill");
}

// The trace is a pipe whose one page the child's first lines fill, left unread for 300 ms after the child
// begins to crash: a crash on another thread waits for the write that holds the writer and adds only the
// lines after it; one on the writer thread itself, or a signal's end there, comes once the write is done.
TEST(TraceCrashTest, ACrashBesideOrOnAWriteThatStallsWritesEachLineOnceInOrder)
{
    struct Case {
        const char* how;
        int signal;
    };
    for (const Case& c : std::vector<Case>{
             {"stall", SIGABRT}, {"stall-writer-abort", SIGABRT}, {"stall-writer-term", SIGTERM}}) {
        TempHome home;
        const std::string fifo = home.File("Vantrel_debug.txt");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const int trace = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(trace, 0);
        ASSERT_EQ(fcntl(trace, F_SETPIPE_SZ, 4096), 4096);
        TraceChild child(c.how);
        ASSERT_EQ(child.ReadLine(), "crashing") << c.how;
        auto crashing = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fcntl(trace, F_SETFL, 0);
        std::string text;
        char buffer[4096];
        for (ssize_t length; (length = read(trace, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(length));
        close(trace);
        EXPECT_EQ(child.WaitForEnd(), c.signal) << c.how;
        EXPECT_LT(std::chrono::steady_clock::now() - crashing, cNoWait) << c.how;
        ExpectChildLines(text, c.how, 400);
    }
}

}  // namespace
