#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "platform/ModemLines.h"
#include "support/Amb20Simulator.h"
#include "support/AmbRc3Simulator.h"
#include "support/RaceTimerRig.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

namespace {

constexpr uint64_t cConnectClock = 5'000'000'000;  // what the simulated network decoder answers

// A decoder on its real road to the program's controller: it sends a passing of a car at a race time.
class Road {
public:
    virtual ~Road() = default;
    // The settings name this decoder; the controller is set up to reach it.
    virtual void Select(TimingHardwareSetup& setup) = 0;
    virtual void Pass(int car, uint32_t hundredths) = 0;
};

// AMB System 20 on a pseudo-terminal as COM1: transponder numbers are car numbers.
class System20Road : public Road {
public:
    System20Road() { GetCommControl().SetModemLines(decoder); }
    ~System20Road() override { GetCommControl().SetModemLines(SystemModemLines()); }
    void Select(TimingHardwareSetup&) override {
        gSettings.SetLapCounterType(LapCounterType_AMB20);
        gSettings.SetLapCounterPort(1);
    }
    void Pass(int car, uint32_t hundredths) override { decoder.SendPassing(car, hundredths, 90); }

    Amb20Simulator decoder;
};

// AMBrc3 on loopback TCP: personal transponders, times from the decoder's clock at the start.
class NetworkRoad : public Road {
public:
    void Select(TimingHardwareSetup& setup) override {
        gSettings.SetLapCounterType(LapCounterType_AMBrc3);
        gSettings.SetLapCounterPort(cLapCounterPortTcpIp);
        gSettings.SetLapCounterIpAddress("127.0.0.1");
        setup.tcpIpPort = decoder.Port();
    }
    void Pass(int car, uint32_t hundredths) override {
        decoder.SendPassing(RaceMeeting::TransponderOf(static_cast<uint16_t>(car)),
                            cConnectClock + uint64_t{hundredths} * 10'000, 120);
    }

    AmbRc3Simulator decoder{cConnectClock};
};

// The lap counter times races through this controller while it lives.
struct ControllerInUse {
    explicit ControllerInUse(TimingHardwareController& controller) { gLapCounter.SetHardwareController(&controller); }
    ~ControllerInUse() { gLapCounter.SetHardwareController(nullptr); }
};

// Two rolling-start heats of two cars over five laps, one qualifying round.
RaceLayout FiveLapHeats() {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthLaps(5);
    layout.minimumLap = 5;
    layout.startType = 2;
    layout.races = 2;
    layout.cars = 2;
    return layout;
}

}  // namespace

TEST(DecoderRoadConcurrency, TimesAHeatFromTheDecoderToTheSavedMeetingFile) {
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<Road>()>>> roads = {
        {"System 20", [] { return std::make_unique<System20Road>(); }},
        {"AMBrc3", [] { return std::make_unique<NetworkRoad>(); }},
    };
    for (const auto& [name, makeRoad] : roads) {
        std::unique_ptr<Road> road = makeRoad();
        TimingHardwareSetup setup;
        setup.amb20SignOfLifeMs = 1000;
        road->Select(setup);
        TimingHardwareController controller(setup);
        ControllerInUse inUse(controller);
        RaceTimerRig rig(FiveLapHeats());
        road->Select(setup);

        gRaceTimer.Start();
        ASSERT_TRUE(rig.hand.WaitTicks()) << name;
        gRaceTimer.SetCountdown(0);
        ASSERT_TRUE(rig.hand.NextTick()) << name;
        ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress) << name;
        ASSERT_EQ(controller.GetState(), TimingHardwareControllerState_Started) << name;

        // Car 1 laps every 6 s and wins; car 2 every 7 s finishes at its next lap; car 9 is no car's.
        const std::vector<std::pair<int, uint32_t>> passings = {
            {1, 50}, {2, 80}, {1, 650}, {2, 780}, {9, 900}, {1, 1250}, {2, 1480}, {1, 1850}, {2, 2180},
            {1, 2450}, {2, 2880}, {1, 3050}, {2, 3580}, {9, 3700}};
        for (const auto& [car, time] : passings)
            road->Pass(car, time);
        ASSERT_TRUE(rig.display.WaitForPassed(passings.size())) << name;
        for (int i = 0; i < 200 && !gRaceTimer.IsRaceEnding(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(gRaceTimer.IsRaceEnding()) << name;
        rig.RunPosted();
        ASSERT_TRUE(rig.hand.WaitTicks()) << name;
        EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownUncon) << name;
        EXPECT_EQ(controller.GetState(), TimingHardwareControllerState_Connected) << name;
        EXPECT_EQ(gRaceTimer.GetRace(), 1) << name;

        // The results as the saved meeting file holds them.
        gRaceTimer.Stop(false);
        MeetingFile::Load(gMeeting, rig.meeting->FileName().c_str(), 0);
        const RaceResult& winner = gMeeting.GetDriver(1).GetRoundResult(0);
        EXPECT_EQ(winner.GetLaps(), 5) << name;
        EXPECT_EQ(winner.GetTime(), 3000u) << name;
        EXPECT_EQ(winner.GetLapTimes(), (std::vector<uint32_t>{600, 600, 600, 600, 600})) << name;
        EXPECT_EQ(gMeeting.GetDriver(2).GetRoundResult(0).GetLapTimes(),
                  (std::vector<uint32_t>{700, 700, 700, 700, 700})) << name;
        EXPECT_EQ(gMeeting.GetNoOfUnknownResults(), 1) << name;
        EXPECT_EQ(gMeeting.GetCurrentRace(), 1) << name;
    }
}
