#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "model/settings/Settings.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "runtime/threads/NamedThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/MainWindowRun.h"
#include "support/SavedDefaultSettings.h"
#include "support/TempHome.h"
#include "support/UiApp.h"

namespace {

// The program's end stops every worker thread for good, so it has a test program of its own. A home
// with a settings file, so no region question comes.
class ProgramEnd : public UiApp {
protected:
    TempHome home;
    SavedDefaultSettings settings;
};

}  // namespace

// The end as the program has it: the window closed, the hand-off unbound and the worker threads
// stopped, then the dialogs and the window with its screens deleted. The race and practice screens
// wait for the display queue as they go; the stopped queue runs nothing more, so each wait ends at
// once, where a timed-out one would be reported.
TEST_F(ProgramEnd, TheScreensWaitForTheStoppedDisplayQueueWithoutATimeout)
{
    auto run = std::make_unique<MainWindowRun>();
    ASSERT_TRUE(MainDlg->close());
    VisualThreadHandOff::Unbind();
    StopAllThreads();
    const int dumps = DumpsWritten();
    const auto start = std::chrono::steady_clock::now();
    run.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(DumpsWritten(), dumps) << "a screen's wait for the display queue timed out";
}
