/*
 * Posts requests to the global display manager and compares the calls that recording views
 * receive. Requests run from a queue, apart from the posting thread, so each test waits for the
 * queue before it reads the calls. The cases cover posting order, unknown request types, an error
 * inside one request, the lifetime of a queued record and two threads posting at once.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "display/DisplayManager.h"
#include "model/meeting/DriverPracticeData.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/Gate.h"
#include "support/RecordingViews.h"
#include "support/TempHome.h"

namespace {

using Calls = std::vector<std::string>;

class DisplayManagerTest : public testing::Test {
protected:
    TempHome home;
    RecordingViews views;
};

TEST_F(DisplayManagerTest, EachRequestReachesItsViewsInPostingOrder)
{
    // The entry 4 followed by 255 appears in the recorded call as "4,255", which shows that the
    // array's contents arrive with the request.
    uint8_t startOrder[100];
    std::fill(std::begin(startOrder), std::end(startOrder), 255);
    startOrder[0] = 4;
    gDisplayManager.PostRaceSelected(2, 1, startOrder);
    gDisplayManager.PostRaceStatus(RaceDisplayState_Countdown, 30);
    gDisplayManager.OnCarPassed(nullptr);
    gDisplayManager.PostRaceRefresh();
    gDisplayManager.PostRaceEnded();
    gDisplayManager.PostPracticeStarted();
    gDisplayManager.OnPracticePassing(std::make_shared<DriverPracticeData>(0, 77));
    gDisplayManager.PostPracticeCleared();
    gDisplayManager.PostPracticeStopped();
    WaitForDisplayQueue();

    // Nine requests give eight calls: selecting a race makes two, while starting and stopping
    // practice make none that the views record.
    EXPECT_EQ(views.Calls(), (Calls{"ClearStatusTexts", "RaceSelected 2 1 4,255", "RaceStatusChanged 2 30",
                                    "CarPassed none", "RefreshRace", "RaceEnded", "OnPassing Tr: 77",
                                    "ResultsCleared"}));
}

TEST_F(DisplayManagerTest, RequestOfUnknownTypeFailsItsCheckAndIsDropped)
{
    // The count is taken first because earlier tests may have written dumps; each of the two
    // unknown requests must add exactly one.
    int dumps = DumpsWritten();
    gDisplayManager.Post(std::make_unique<DisplayManagerRequest>(0));
    gDisplayManager.Post(std::make_unique<DisplayManagerRequest>(10));
    gDisplayManager.PostRaceEnded();
    WaitForDisplayQueue();

    EXPECT_EQ(DumpsWritten(), dumps + 2);
    EXPECT_EQ(views.Calls(), (Calls{"RaceEnded"}));
}

TEST_F(DisplayManagerTest, ErrorEndsOnlyItsOwnRequest)
{
    class FailingStatus : public RecordingViews {
    public:
        // It throws without recording, so ClearStatusTexts is missing from the expected calls as
        // well.
        void ClearStatusTexts() override { throw VantrelException(MessageCode_SpectatorDisplayFailed); }
    } failing;
    uint8_t startOrder[100] = {};
    gDisplayManager.PostRaceSelected(0, 0, startOrder);
    gDisplayManager.PostRaceEnded();
    WaitForDisplayQueue();

    // The race screen's call after the failing one was skipped; the next request ran.
    EXPECT_EQ(failing.Calls(), (Calls{"RaceEnded"}));
}

TEST_F(DisplayManagerTest, QueuedRecordOutlivesItsOwnersRelease)
{
    std::promise<void> open;
    // The gate holds the queue until the promise is set. Without it the passing could be shown
    // before the owner lets go, and the test would prove nothing.
    gDisplayManager.Post(std::make_unique<Gate>(open.get_future().share()));
    auto record = std::make_shared<DriverPracticeData>(0, 1234);
    gDisplayManager.OnPracticePassing(record);
    // From here on only the queued request can keep the record alive.
    record.reset();  // the practice timer's clear
    open.set_value();
    WaitForDisplayQueue();

    EXPECT_EQ(views.Calls(), (Calls{"OnPassing Tr: 1234"}));
}

TEST(DisplayManagerConcurrency, RequestsFromTwoThreadsRunInPostingOrder)
{
    RecordingViews views;
    std::mutex postOrder;
    int32_t next = 0;
    auto poster = [&] {
        for (int i = 0; i < 200; ++i) {
            // The lock covers both taking the number and posting it. Otherwise one thread could
            // take 5, be overtaken by the other posting 6, and the expected order would not hold.
            std::lock_guard lock(postOrder);
            gDisplayManager.PostRaceStatus(RaceDisplayState_Racing, next++);
        }
    };
    std::thread reader(poster), clock(poster);
    reader.join();
    clock.join();
    WaitForDisplayQueue();

    Calls expected;
    // Two threads post 200 each, so the seconds run from 0 to 399; the 3 is the recorded value of
    // the racing state.
    for (int32_t seconds = 0; seconds < 400; ++seconds)
        expected.push_back("RaceStatusChanged 3 " + std::to_string(seconds));
    EXPECT_EQ(views.Calls(), expected);
}

}  // namespace
