#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "display/DisplayManager.h"
#include "display/PracticeDisplayController.h"
#include "hardware/ResourceRegister.h"
#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/settings/Settings.h"
#include "support/AmbRcSimulator.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingViews.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "timing/practice/PracticeTimer.h"

namespace {

using Texts = std::vector<std::string>;

// Free practice timed from an AMBrc decoder on COM1, shown on a recording spectator display.
class PracticeDisplayTest : public testing::Test {
protected:
    PracticeDisplayTest()
    {
        // The program's controller unregisters from the port register when it goes at exit, so the
        // register must be made first to be destroyed after it.
        GetResourceRegister();
        GetTimingHardwareController().SetLapCounterType(LapCounterType_AMBrc);
        GetTimingHardwareController().SetLapCounterPort(1);
        gSettings.SetRaceDisplayName("Display 1");
        gPracticeTimer.SetMinLap(5);
        gPracticeTimer.Clear();
        gPracticeTimer.Start(PracticeTimer::PostPassingToDisplay);
        WaitForDisplayQueue();
    }

    ~PracticeDisplayTest() override
    {
        gPracticeTimer.Stop();
        // The next test's decoder is another pseudo-terminal.
        GetTimingHardwareController().SetLapCounterType(LapCounterType_None);
        gDisplayManager.PostPracticeStopped();
        gPracticeTimer.Clear();
        WaitForDisplayQueue();
        // The next test's timer takes its names from no archive.
        gArchive.Reset(false);
    }

    // Sends a passing and waits until the display has drawn it.
    void Pass(uint32_t transponder, const char* seconds)
    {
        size_t before = Passings();
        decoder.SendPassing(transponder, seconds, 150, 0);
        for (auto giveUp = std::chrono::steady_clock::now() + cStateWait;
             Passings() == before && std::chrono::steady_clock::now() < giveUp;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        WaitForDisplayQueue();
    }

    size_t Passings()
    {
        Texts calls = views.Calls();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("OnPassing"); });
    }

    // The body rows drawn since the last look, below the small title's heading row.
    Texts Rows()
    {
        Texts texts;
        for (const auto& text : displays.Last()->TakeTexts())
            if (text.rect.top >= 76)
                texts.push_back(text.text);
        return texts;
    }

    TempHome home;
    AmbRcSimulator decoder;
    RecordingDisplays displays;
    RecordingViews views;
};

TEST_F(PracticeDisplayTest, TableShowsTheRankedRecordsInPracticeColumns)
{
    gDisplayManager.PostPracticeStarted();
    WaitForDisplayQueue();
    Texts titles;
    for (const auto& text : displays.Last()->TakeTexts())
        titles.push_back(text.text);
    EXPECT_EQ(titles, (Texts{"Practice Results", "Practice Results", "VANTREL", "Pos", "Name", "Last", "Best", "LastRun"}));

    Pass(2100001, "1.00");
    Pass(2100002, "2.00");
    Pass(2100001, "31.00");
    Rows();
    Pass(2100002, "27.50");
    // A passing rewrites every row in rank order, each green.
    std::vector<RecordingCanvas::Text> drawn = displays.Last()->Texts();
    EXPECT_EQ(Rows(), (Texts{"1", "Tr: 2100002", "25.50", "25.50", "25.50",
                             "2", "Tr: 2100001", "30.00", "30.00", "30.00"}));
    EXPECT_EQ(drawn.back().font.colour, DisplayRgb(0, 160, 0));

    gPracticeTimer.Clear();
    WaitForDisplayQueue();
    EXPECT_EQ(Rows(), Texts{});
}

TEST_F(PracticeDisplayTest, DisplayThatCannotOpenBecomesAStatusTextAndPracticeGoesOn)
{
    gSettings.SetRaceDisplayName("Display 9");
    gDisplayManager.PostPracticeStarted();
    Pass(2100001, "1.00");

    EXPECT_EQ(views.Calls(), (Texts{"ResultsCleared", "ShowStatusText Could not open the spectator display.",
                                    "OnPassing Tr: 2100001"}));
    EXPECT_EQ(displays.Opened(), 0);
}

class PracticeDisplayConcurrency : public PracticeDisplayTest {};

// Practice opened and closed over and over while the scroller turns the pages of its table.
TEST_F(PracticeDisplayConcurrency, DisplayComesAndGoesWhileTheScrollerTicks)
{
    for (uint32_t transponder = 1; transponder <= 30; ++transponder)
        Pass(2100000 + transponder, "1.00");
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done)
            gDisplayGridScroller.Tick();
    });
    for (int round = 0; round < 200; ++round) {
        gDisplayManager.PostPracticeStarted();
        gDisplayManager.PostPracticeStopped();
    }
    WaitForDisplayQueue();
    done = true;
    ticker.join();
    EXPECT_EQ(displays.Opened(), 200);
}

// The display draws names on its own thread while this one renames a member and adds others: the
// records carry the names the practice timer looked up here, so the display never reads the archive.
TEST_F(PracticeDisplayConcurrency, NamesAreDrawnWhileTheArchiveIsEdited)
{
    gArchive.New();
    gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 255, 0, {}, 255, 255, 2100001, 0), true);
    gPracticeTimer.RefreshMemberTable();
    gDisplayManager.PostPracticeStarted();
    constexpr int cPassings = 30;
    std::thread decoderSide([&] {
        for (int passing = 1; passing <= cPassings; ++passing) {
            decoder.SendPassing(2100001, (std::to_string(passing * 6) + ".00").c_str(), 150, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Edited until every passing has been drawn.
    auto until = std::chrono::steady_clock::now() + cStateWait;
    for (uint16_t round = 0; Passings() < cPassings && std::chrono::steady_clock::now() < until; ++round) {
        gArchive.GetMember(1).SetName(round % 2 == 0 ? "Ann Lee" : "Ann Leigh");
        gArchive.AddMember(ArchiveMember(100, "Extra", 0, 255, 0, {}, 255, 255, 0, 0), true);
        gArchive.DeleteMember(100);
    }
    decoderSide.join();
    WaitForDisplayQueue();
    EXPECT_EQ(Passings(), size_t{cPassings});

    // Once the timer follows the archive's edits, a renamed member is drawn by the new name.
    PracticeTimer::FollowModelChanges();
    gArchive.GetMember(1).SetName("Ann Archer");
    Rows();
    Pass(2100001, "400.00");
    EXPECT_EQ(Rows().at(1), "Ann Archer");
}

}  // namespace
