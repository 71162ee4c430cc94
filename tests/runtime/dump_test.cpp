/*
 * Makes debug dumps through failing checks and WriteDebugDump, then reads the files back from a
 * temporary home to check their names, contents and number. File names are built from the local
 * time, so the tests replace the clock to decide whether dumps get names of their own or compete
 * for the same ones. The event logs, whose kind of listing also appears in a dump, are tested
 * without the fixture.
 */
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/Clock.h"
#include "runtime/threads/ThreadDatabase.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DumpSections.h"
#include "runtime/trace/EventLog.h"
#include "support/DumpAllowance.h"
#include "support/FileText.h"
#include "support/TempHome.h"
#include "support/TestClock.h"
#include "support/WrittenText.h"

namespace {

class DumpTest : public ::testing::Test {
protected:
    // The time sources and sections are global, and some of the lambdas set here capture the
    // fixture or a test's locals. Clearing them keeps a later dump from calling into objects that
    // are gone.
    void TearDown() override
    {
        SetLocalTimeSource({});
        SetTimeMsSource({});
        for (DumpSection section : {DumpSection_Settings, DumpSection_RaceTimer, DumpSection_Printer,
                                    DumpSection_TimingHardware})
            SetDumpSection(section, {});
    }

    std::vector<std::string> Dumps() const { return FilesStartingWith(home.Path(), "dump."); }

    // Each call a second later, so that every dump has a name of its own.
    void UseAdvancingClock()
    {
        SetLocalTimeSource([this] {
            int s = seconds++;
            // The counter is split into hours, minutes and seconds from 10:00:00 on: 61 gives
            // 10:01:01 and 3600 gives 11:00:00.
            return LocalTime{2026, 3, 7, 10 + s / 3600, s / 60 % 60, s % 60, 0};
        });
    }

    TempHome home;
    DumpAllowance allowance;
    std::atomic<int> seconds{0};
};

using DumpConcurrency = DumpTest;

TEST_F(DumpTest, NameTakesTheFirstFreeNumberOfTheSecondAndReusesTheLast)
{
    SetLocalTimeSource([] { return LocalTime{2026, 3, 7, 9, 5, 4, 321}; });
    std::string stem = home.Path() + "dump.20260307.090504.";
    // Each round takes the name it was just offered by creating the file, so the next round must
    // be offered the following number. With 0 to 4 all taken, number 4 is given out again, and a
    // new second starts at 0.
    for (int n = 0; n <= 4; n++) {
        ASSERT_EQ(MakeDumpFileName(), stem + std::to_string(n) + ".dmp");
        std::ofstream(stem + std::to_string(n) + ".dmp") << "taken";
    }
    EXPECT_EQ(MakeDumpFileName(), stem + "4.dmp");
    SetLocalTimeSource([] { return LocalTime{2026, 12, 31, 23, 59, 58, 0}; });
    EXPECT_EQ(MakeDumpFileName(), home.Path() + "dump.20261231.235958.0.dmp");
}

TEST_F(DumpTest, DumpWritesHeaderAndSectionsInTheirFixedOrder)
{
    SetDumpSection(DumpSection_Settings, [](FILE* f) { fputs("[settings]\n", f); });
    SetDumpSection(DumpSection_RaceTimer, [](FILE* f) { fputs("[race timer]\n", f); });
    SetDumpSection(DumpSection_Printer, [](FILE* f) { fputs("[printer]\n", f); });
    SetDumpSection(DumpSection_TimingHardware, [](FILE* f) { fputs("[timing hardware]\n", f); });
    GetThreadDatabase();
    Mutex* mutex = NewMutex("DumpTestMutex");
    // Fixed before the exception below is made, so that its log entry and the dump's header both
    // show 777.
    SetTimeMsSource([] { return 777; });
    // Nothing is thrown: making the exception is enough to enter it in the exception log, which
    // the dumps below must list.
    VantrelException(19);
    UseAdvancingClock();

    struct Case {
        bool withStackTrace;
        std::string header;
    };
    char thread[64];
    snprintf(thread, sizeof thread, "Thread ID: 0x%08X.\nTime:      777.\n", CurrentThreadId());
    for (const Case& c : std::vector<Case>{
             {false, std::string("Assertion: .\nFile:      MainDlg.cpp.\nLine:      42.\nString:    Forced Dump.\n\n") +
                         thread},
             {true, std::string("Assertion: count > 0.\nFile:      Meeting.cpp.\nLine:      7.\nString:    .\n\n") +
                        thread}}) {
        int before = static_cast<int>(Dumps().size());
        if (c.withStackTrace)
            EXPECT_FALSE(CheckAssertion(false, "count > 0", "Meeting.cpp", 7));
        else
            WriteDebugDump("MainDlg.cpp", 42, "", "Forced Dump", false);
        // The last name is taken as the newest dump, which holds because the advancing clock gives
        // each dump a later name than the one before.
        auto dumps = Dumps();
        ASSERT_EQ(static_cast<int>(dumps.size()), before + 1);
        std::string dump = ReadFileText(home.File(dumps.back()));
        // A search backwards from position 0 can only match at the very start, so this tests for a
        // prefix.
        EXPECT_EQ(dump.rfind(c.header, 0), 0u) << dump;

        std::vector<std::string> order{"---- Application Info ----", "---- System Info ----", "[settings]"};
        if (c.withStackTrace)
            order.push_back("---- Stack Trace ----");
        for (const char* heading :
             {"---- Thread Database ----", "---- Mutex Database ----", "---- Mutex Trace ----",
              "---- Mutex Trace (DumpTestMutex) ----", "---- Memory Status ----", "---- Performance History ----",
              "[race timer]", "---- Exception Log ----", "[printer]", "[timing hardware]"})
            order.push_back(heading);
        size_t at = 0;
        for (const std::string& heading : order) {
            // Each search starts where the previous heading was found, so a heading that is
            // present but too early counts as missing.
            size_t found = dump.find(heading, at);
            ASSERT_NE(found, std::string::npos) << heading << " missing or out of order in\n" << dump;
            at = found;
        }
        EXPECT_EQ(CountOf(dump, "---- Stack Trace ----"), c.withStackTrace ? 1 : 0);
        EXPECT_NE(dump.find("DumpTestMutex."), std::string::npos);
        EXPECT_NE(dump.find("        777    19    Please load an archive first.\n"), std::string::npos);
    }
    DeleteMutex(mutex);
}

TEST_F(DumpTest, PassingCheckWritesNothingAndFailingCheckOneDump)
{
    UseAdvancingClock();
    EXPECT_TRUE(CheckAssertion(true, "x", "File.cpp", 1));
    EXPECT_TRUE(VANTREL_CHECK(1 + 1 == 2));
    EXPECT_TRUE(Dumps().empty());
    // Null texts must come out as empty fields; only the line number is filled in.
    EXPECT_FALSE(CheckAssertion(false, nullptr, nullptr, 3, nullptr));
    ASSERT_EQ(Dumps().size(), 1u);
    EXPECT_EQ(ReadFileText(home.File(Dumps()[0])).rfind("Assertion: .\nFile:      .\nLine:      3.\nString:    .\n", 0),
              0u);
}

TEST_F(DumpTest, CheckFailingWhileItsThreadWritesADumpWritesNoFurtherDump)
{
    UseAdvancingClock();
    // Starts as true so that the check below fails if the section never ran, not only if the
    // nested check returned true.
    bool nested = true;
    // The section runs while the outer check's dump is being written, on the same thread, so this
    // failure arrives in the middle of that dump.
    SetDumpSection(DumpSection_Settings, [&](FILE*) { nested = CheckAssertion(false, "nested", "File.cpp", 9); });
    EXPECT_FALSE(CheckAssertion(false, "outer", "File.cpp", 8));
    EXPECT_FALSE(nested);
    ASSERT_EQ(Dumps().size(), 1u);
    EXPECT_EQ(CountOf(ReadFileText(home.File(Dumps()[0])), "Assertion:"), 1);
}

TEST_F(DumpConcurrency, ThreadsNeverShareADumpNorPassTheLimit)
{
    // One second for every dump: only five names, so threads contend for the last.
    SetLocalTimeSource([] { return LocalTime{2026, 3, 7, 9, 0, 0, 0}; });
    // The count is compared with its value before the threads start, not with zero.
    int before = DumpsWritten();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([] {
            for (int i = 0; i < 10; i++)
                CheckAssertion(false, "false", "File.cpp", i);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(DumpsWritten(), before);
    EXPECT_LE(DumpsWritten(), cMaxDumpsPerRun);
    auto dumps = Dumps();
    EXPECT_LE(dumps.size(), 5u);
    for (const std::string& name : dumps) {
        std::string dump = ReadFileText(home.File(name));
        // Two threads writing into one file, or one dump appended to another, would give more than
        // one assertion; a dump cut short before its later sections would lack the exception log.
        EXPECT_EQ(CountOf(dump, "Assertion:"), 1) << name;
        EXPECT_EQ(CountOf(dump, "---- Exception Log ----"), 1) << name;
    }
}

TEST(EventLogTest, StringLogDumpsTheLast50OldestFirstCutTo249Characters)
{
    StringEventLog log("Printer");
    {
        // The clock lasts only for this block, so the times in the dump must have been stored when
        // the entries were logged.
        TestClock clock(100);
        for (int i = 0; i < 60; i++, clock.now++)
            log.Log("entry %i %s", i, i == 59 ? std::string(300, 'z').c_str() : "");
    }
    std::string expected = "\n---- Printer Event Log ----\n\n   Time        Event\n";
    char line[400];
    // Of 60 entries the first ten are pushed out, leaving 10 to 59 with times 110 to 159. The last
    // one is cut: "entry 59 " takes 9 characters, so 240 of its 300 z's remain.
    for (int i = 10; i < 60; i++) {
        snprintf(line, sizeof line, "   %8i    entry %i %s\n", 100 + i, i,
                 i == 59 ? std::string(249 - 9, 'z').c_str() : "");
        expected += line;
    }
    EXPECT_EQ(WrittenText([&](FILE* f) { log.Dump(f); }), expected + "\n");
}

TEST(EventLogTest, SnapshotNeedsRoomForTheWholeRing)
{
    EventLog<int, 4> ring;
    for (int i = 1; i <= 6; i++)
        ring.Add(i);
    int out[4] = {};
    // Six values went through a ring of four, so 3 to 6 remain. Room for three is refused outright
    // rather than filled with part of them.
    EXPECT_FALSE(ring.Snapshot(out, 3));
    ASSERT_TRUE(ring.Snapshot(out, 4));
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(DumpTest, RunWritesAtMost20Dumps)
{
    // Every dump needs a name of its own here: within a single second only five files could exist,
    // and the count of files would stay below the limit.
    UseAdvancingClock();
    while (DumpsWritten() < cMaxDumpsPerRun)
        CheckAssertion(false, "false", "File.cpp", 1);
    EXPECT_EQ(static_cast<int>(Dumps().size()), cMaxDumpsPerRun);
    // Past the limit a failing check still returns false; it only stops writing files.
    EXPECT_FALSE(CheckAssertion(false, "false", "File.cpp", 2));
    EXPECT_EQ(static_cast<int>(Dumps().size()), cMaxDumpsPerRun);
    EXPECT_EQ(DumpsWritten(), cMaxDumpsPerRun);
}

}
