#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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
#include "support/ControllerSignals.h"
#include "support/PluggedLine.h"
#include "support/RaceTimerRig.h"
#include "support/StateWait.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

namespace {

constexpr uint64_t cConnectClock = 5'000'000'000;  // what the simulated network decoder answers
constexpr uint64_t cRestartedClock = 3'000'000;      // what it answers once it is back

// A decoder on its real road to the program's controller: it sends a passing of a car at a race time.
class Road {
public:
    virtual ~Road() = default;
    // The settings name this decoder; the controller is set up to reach it.
    virtual void Select(TimingHardwareSetup& setup) = 0;
    virtual void Pass(int car, uint32_t hundredths) = 0;
    // The link goes, and comes back when the race has run the given time.
    virtual void Pull() = 0;
    virtual void PlugBack(uint32_t raceHundredths) = 0;
};

// AMB System 20 on a pseudo-terminal as COM1, through a line that can be pulled: transponder numbers
// are car numbers. The decoder stands in for the port's control lines.
class System20Road : public Road {
public:
    System20Road() { PlugBack(0); }
    ~System20Road() override { GetCommControl().SetModemLines(SystemModemLines()); }
    void Select(TimingHardwareSetup&) override {
        gSettings.SetLapCounterType(LapCounterType_AMB20);
        gSettings.SetLapCounterPort(1);
    }
    void Pass(int car, uint32_t hundredths) override { decoder->SendPassing(car, hundredths, 90); }
    void Pull() override {
        GetCommControl().SetModemLines(SystemModemLines());
        decoder.reset();
        line.Unplug();
    }
    void PlugBack(uint32_t) override {
        decoder.emplace();
        GetCommControl().SetModemLines(*decoder);
        line.PlugInto(decoder->DevicePath());
    }

    PluggedLine line{1};
    std::optional<Amb20Simulator> decoder;
};

// AMBrc3 on loopback TCP: personal transponders, times from the decoder's clock at the start.
class NetworkRoad : public Road {
public:
    void Select(TimingHardwareSetup& setup) override {
        gSettings.SetLapCounterType(LapCounterType_AMBrc3);
        gSettings.SetLapCounterPort(cLapCounterPortTcpIp);
        gSettings.SetLapCounterIpAddress("127.0.0.1");
        setup.tcpIpPort = port;
    }
    void Pass(int car, uint32_t hundredths) override {
        decoder->SendPassing(RaceMeeting::TransponderOf(static_cast<uint16_t>(car)),
                             clock + uint64_t{hundredths - clockAt} * 10'000, 120);
    }
    void Pull() override { decoder.reset(); }
    // Back on the same port with its clock started again.
    void PlugBack(uint32_t raceHundredths) override {
        clock = cRestartedClock;
        clockAt = raceHundredths;
        decoder.emplace(clock, port);
    }

    std::optional<AmbRc3Simulator> decoder{std::in_place, cConnectClock};
    const uint16_t port = decoder->Port();
    uint64_t clock = cConnectClock;
    uint32_t clockAt = 0;  // the race time at which the decoder's clock read `clock`
};

const std::vector<std::pair<const char*, std::function<std::unique_ptr<Road>()>>> cRoads = {
    {"System 20", [] { return std::make_unique<System20Road>(); }},
    {"AMBrc3", [] { return std::make_unique<NetworkRoad>(); }},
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

using Passings = std::vector<std::pair<int, uint32_t>>;

// Car 1 laps every 6 s and wins; car 2 every 7 s finishes at its next lap; car 9 is no car's.
const Passings cFirstHalf = {{1, 50}, {2, 80}, {1, 650}, {2, 780}, {9, 900}, {1, 1250}, {2, 1480}};
const Passings cSecondHalf = {{1, 1850}, {2, 2180}, {1, 2450}, {2, 2880}, {1, 3050}, {2, 3580}, {9, 3700}};

// A decoder on its road, the controller reaching it, and the race timer on a meeting of five-lap heats.
struct Heat {
    explicit Heat(const std::function<std::unique_ptr<Road>()>& makeRoad)
        : road(makeRoad()), controller(Setup(*road)), inUse(controller), rig(FiveLapHeats()) {
        // The rig leaves the settings at no decoder.
        TimingHardwareSetup again;
        road->Select(again);
    }
    static TimingHardwareSetup Setup(Road& road) {
        TimingHardwareSetup setup;
        setup.amb20SignOfLifeMs = 1000;
        road.Select(setup);
        return setup;
    }

    // The countdown run down to the start signal, which starts timing.
    void Start(const char* name) {
        gRaceTimer.Start();
        ASSERT_TRUE(rig.hand.WaitTicks()) << name;
        gRaceTimer.SetCountdown(0);
        ASSERT_TRUE(rig.hand.NextTick()) << name;
        ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress) << name;
        ASSERT_EQ(controller.GetState(), TimingHardwareControllerState_Started) << name;
    }
    void Pass(const Passings& passings, size_t passedInAll, const char* name) {
        for (const auto& [car, time] : passings)
            road->Pass(car, time);
        ASSERT_TRUE(rig.display.WaitForPassed(passedInAll)) << name;
    }
    // The heat ends with the last car's finish, and the results are as the saved meeting file holds them.
    void ExpectFinished(const char* name) {
        for (auto giveUp = std::chrono::steady_clock::now() + cStateWait;
             !gRaceTimer.IsRaceEnding() && std::chrono::steady_clock::now() < giveUp;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(gRaceTimer.IsRaceEnding()) << name;
        rig.RunPosted();
        ASSERT_TRUE(rig.hand.WaitTicks()) << name;
        EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownUncon) << name;
        EXPECT_EQ(controller.GetState(), TimingHardwareControllerState_Connected) << name;
        EXPECT_EQ(gRaceTimer.GetRace(), 1) << name;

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

    std::unique_ptr<Road> road;
    TimingHardwareController controller;
    ControllerInUse inUse;
    RaceTimerRig rig;
};

}  // namespace

TEST(DecoderRoadConcurrency, TimesAHeatFromTheDecoderToTheSavedMeetingFile) {
    for (const auto& [name, makeRoad] : cRoads) {
        Heat heat(makeRoad);
        heat.Start(name);
        Passings passings = cFirstHalf;
        passings.insert(passings.end(), cSecondHalf.begin(), cSecondHalf.end());
        heat.Pass(passings, passings.size(), name);
        heat.ExpectFinished(name);
    }
}

TEST(DecoderRoadConcurrency, AHeatRunsOnAcrossADecoderLinkLostAndBack) {
    for (const auto& [name, makeRoad] : cRoads) {
        Heat heat(makeRoad);
        heat.Start(name);
        // In place of the announcements, which the lap counter gave the controller as it connected.
        ControllerSignals signals(heat.controller);
        heat.Pass(cFirstHalf, cFirstHalf.size(), name);

        heat.road->Pull();
        EXPECT_EQ(signals.WaitForSounds(3), (std::vector<uint8_t>(3, cAlertSoundKind))) << name;
        // Fifteen seconds off the air.
        heat.rig.hand.Move(15000);
        heat.road->PlugBack(1500);
        EXPECT_EQ(signals.WaitForStatusTexts(2, 10000),
                  (std::vector<std::string>{"!!! AMB DISCONNECTED !!!", "AMB Reconnected"})) << name;
        heat.Pass(cSecondHalf, cFirstHalf.size() + cSecondHalf.size(), name);
        heat.ExpectFinished(name);
    }
}
