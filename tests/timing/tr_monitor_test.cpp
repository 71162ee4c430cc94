/*
 * Tests TrMonitor, which learns transponders from decoder passings and gives each a car, against a
 * simulated decoder. LearningLine joins simulator, controller and monitor; a passing is learnt on
 * another thread, and the refresh it causes runs when the test's thread runs its pending calls.
 * SavedHandouts reads back from the settings file what the monitor stored. The cases cover car
 * numbers, a full list, a failed start and reading while learning.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "model/settings/SettingsLayout.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "support/AmbRcSimulator.h"
#include "support/DecoderWaits.h"
#include "support/ExceptionCode.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "timing/practice/TrMonitor.h"

// Kept outside the unnamed namespace so that argument-dependent lookup finds it when vectors of
// entries are compared.
static bool operator==(const TrMap& a, const TrMap& b) {
    return a.transponder == b.transponder && a.car == b.car;
}

namespace {

// Learning from an AMBrc decoder simulated on COM1 through a controller of its own; the test's
// thread is the user-interface thread, on which the dialog's refreshes run.
class LearningLine {
public:
    explicit LearningLine(TimingHardwareSetup waits = AnsweringDecoderWaits()) : controller(waits) {
        gSettings = Settings();  // no hand-out transponders left by another test
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
        VisualThread::SetVisualThreadId(CurrentThreadId());
    }
    ~LearningLine() {
        // The state is read anew after Stop, so a started controller can be stopped and then
        // disconnected; once the monitor has freed it, neither step runs.
        if (controller.GetState() == TimingHardwareControllerState_Started) controller.Stop(cClient);
        if (controller.GetState() == TimingHardwareControllerState_Connected) controller.Disconnect(cClient);
        gSettings = Settings();
    }

    void Start() {
        monitor.Start([this](TrMonitor& told) {
            EXPECT_EQ(&told, &monitor);
            ++refreshes;
        });
    }
    // Sends the passing and runs the dialog's refreshes until it has been told of it.
    void Pass(uint32_t transponder) {
        decoder.SendPassing(transponder, "1.00", 150, 0);
        // Each passing brings one refresh, also for a transponder already listed or lost to a full
        // list, so the passings sent so far are the count to wait for.
        RefreshUntil(++passings);
    }
    void RefreshUntil(int count) {
        auto deadline = std::chrono::steady_clock::now() + cStateWait;
        while (refreshes < count && std::chrono::steady_clock::now() < deadline) {
            VisualThread::RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // An extra refresh fails as well as a missing one. A failed assert leaves only this
        // function; the test goes on.
        ASSERT_EQ(refreshes, count);
    }

    static constexpr auto cClient = TimingHardwareControllerClient_LearnTransponders;
    TempHome home;
    AmbRcSimulator decoder;
    TrMonitor monitor{&controller};
    int refreshes = 0;
    int passings = 0;
    // Goes first: its end waits for a delivery still running into the monitor.
    TimingHardwareController controller;
};

// The hand-out entries as the saved settings file holds them: transponder and car of each used one.
std::vector<TrMap> SavedHandouts() {
    gSettings.Save();
    std::ifstream file(Settings::GetFileName(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<TrMap> entries;
    for (size_t i = 0; i < SettingsLayout::cHandoutCount; ++i) {
        const uint8_t* entry = &bytes.at(SettingsLayout::cHandoutTransponders.offset + i * SettingsLayout::cHandoutEntrySize);
        // Low byte first: C1 C6 2D 00 gives 3000001. The top byte is cast before its shift so that
        // a value from 128 on does not overflow int.
        uint32_t transponder = entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<uint32_t>(entry[3]) << 24;
        if (transponder != 0) entries.push_back({transponder, entry[4]});
    }
    return entries;
}

}  // namespace

TEST(TrMonitorTest, ListsEachTransponderOnceWithTheCarOfItsLastDigitPlusTheOffset) {
    LearningLine line;
    gSettings.SetHandoutTransponders({{3000001, 0}, {3000002, 1}, {3000003, 2}, {3000004, 3}, {3000005, 4}});
    line.monitor.Load();
    line.monitor.SetCarOffset(10);
    line.Start();
    line.Pass(2234561);
    line.Pass(2234560);
    line.monitor.SetCarOffset(20);
    line.Pass(2234561);
    line.Pass(3000002);
    line.Pass(2234569);
    std::vector<TrMap> learnt = line.monitor.GetList();
    // The car is the last digit less one, with 0 giving 9, plus the offset at the time of the
    // passing: 2234560 at offset 10 gives 19. A repeat updates the entry in place, so 2234561 goes
    // from 10 to 20, and the loaded 3000002 from 1 to 21.
    std::vector<TrMap> expected = {{3000001, 0},  {3000002, 21},  {3000003, 2}, {3000004, 3},
                                   {3000005, 4}, {2234561, 20}, {2234560, 19}, {2234569, 28}};
    EXPECT_EQ(learnt, expected);
    EXPECT_EQ(line.monitor.GetNewCount(), 3);
    EXPECT_EQ(line.monitor.GetTotalCount(), 8);
    line.monitor.Stop();
    EXPECT_TRUE(line.controller.IsFree());
    EXPECT_EQ(SavedHandouts(), expected);
}

TEST(TrMonitorTest, TheHundredAndFirstTransponderIsLostAndStopSaysSo) {
    LearningLine line;
    gSettings.SetHandoutTransponders({});
    line.monitor.Load();
    line.Start();
    std::vector<TrMap> first100;
    for (uint32_t i = 0; i < 101; ++i) {
        uint32_t transponder = 4000000 + i;
        line.Pass(transponder);
        if (i < 100) first100.push_back({transponder, static_cast<uint8_t>(i % 10 == 0 ? 9 : i % 10 - 1)});
    }
    EXPECT_EQ(line.monitor.GetTotalCount(), 100);
    // Stop throws for the lost transponder, yet the controller is freed and the first hundred are
    // stored.
    EXPECT_EQ(ExceptionCodeOf([&] { line.monitor.Stop(); }), 38);
    EXPECT_TRUE(line.controller.IsFree());
    EXPECT_EQ(SavedHandouts(), first100);

    line.monitor.ClearAll();
    EXPECT_EQ(line.monitor.GetTotalCount(), 0);
    EXPECT_TRUE(SavedHandouts().empty());
}

TEST(TrMonitorTest, StartGivesTheDecoderBackWhenItCannotLearn) {
    LearningLine line(SilentDecoderWaits());
    line.decoder.FallSilentAfter(1);
    EXPECT_EQ(ExceptionCodeOf([&] { line.Start(); }), 17);
    // The failed Start has to release the controller itself, since no Stop follows.
    EXPECT_TRUE(line.controller.IsFree());
}

// The reader thread adds transponders while the dialog reads the list and the counts.
TEST(TrMonitorConcurrency, TheDialogReadsWhileTranspondersAreLearnt) {
    LearningLine line;
    line.monitor.Load();
    line.Start();
    // Below the list's limit of 100, so that none is lost.
    constexpr int cTransponders = 60;
    std::thread decoder([&] {
        for (uint32_t i = 0; i < cTransponders; ++i) line.decoder.SendPassing(5000000 + i, "1.00", 150, 0);
    });
    auto deadline = std::chrono::steady_clock::now() + cStateWait;
    while (line.monitor.GetTotalCount() < cTransponders && std::chrono::steady_clock::now() < deadline) {
        // The list is read before the count: entries are only added here, so the count cannot be
        // the smaller. Read the other way, a passing learnt in between would break the check.
        size_t listed = line.monitor.GetList().size();
        EXPECT_LE(listed, line.monitor.GetNewCount());
        VisualThread::RunPending();
    }
    decoder.join();
    // The loop can end with refreshes still pending; they are run here before their exact number
    // is checked.
    line.RefreshUntil(cTransponders);
    EXPECT_EQ(line.monitor.GetList().size(), static_cast<size_t>(cTransponders));
}
