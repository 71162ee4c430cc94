#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/SoundPlayer.h"
#include "support/HandClock.h"
#include "support/LampRecorder.h"
#include "support/PseudoTerminal.h"
#include "support/RaceMeeting.h"
#include "support/RaceTimerRig.h"
#include "support/StateWait.h"
#include "timing/devices/AudioOut.h"
#include "timing/devices/DeviceWait.h"
#include "timing/devices/LightsControl.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

namespace {

// The program's announcements, playing files that hold their own names into a recording player.
class Announcements {
public:
    explicit Announcements(const std::string& folder) {
        mkdir(folder.c_str(), 0755);
        for (int slot = 1; slot <= AudioOut::cSoundCount; ++slot) {
            const std::string name = AudioOut::SoundFileName(slot);
            FILE* file = std::fopen((folder + name).c_str(), "wb");
            std::fputs(name.substr(0, name.size() - 4).c_str(), file);
            std::fclose(file);
        }
        gSettings.SetStartFinishVoicesOn(true);
        gSettings.SetPredictiveBeeps(true);
        gAudioOut.SetPlayer(Player());
        gAudioOut.LoadSounds();
        Player().Clear();
    }
    ~Announcements() { gSettings.SetPredictiveBeeps(false); }

    // Waits for count sounds.
    std::vector<std::string> Played(size_t count) {
        for (auto giveUp = std::chrono::steady_clock::now() + cStateWait;
             Player().GetSounds().size() < count && std::chrono::steady_clock::now() < giveUp;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::string> names;
        for (const auto& sound : Player().GetSounds())
            names.push_back(sound.wave);
        return names;
    }

private:
    // Kept for the run: the announcements' thread may still play into it.
    static RecordingPlayer& Player() {
        static RecordingPlayer player;
        return player;
    }
};

}  // namespace

TEST(RaceCues, CrossingsBeepAndAFinishedCarIsCalledByNumber) {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(30);
    layout.minimumLap = 5;
    layout.startType = 2;
    RaceMeeting meeting(layout);
    Announcements announcements(meeting.home.File("Sounds/"));
    // Member 3 has run 5 laps in 20 s before: at 6 s a lap he is not on course to improve.
    gMeeting.GetDriver(3).GetRoundResult(1).SetLaps(5);
    gMeeting.GetDriver(3).GetRoundResult(1).SetTime(2000);
    gSettings.SetLapCounterType(LapCounterType_None);
    uint8_t grid[LapCounter::cCarSlots], order[LapCounter::cCarSlots];
    gMeeting.GetStartOrder(order, grid);
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, 0);
    gLapCounter.SetupRace(0, 0, layout.length, 5, 60, BasicResult::cModeLapsAndTime, grid, drivers);
    gLapCounter.Connect();
    gLapCounter.Start([](std::shared_ptr<const DriverRaceData>) {});

    gLapCounter.AddManualLap(0, 50);   // car 1 starts, and keeps the race running
    gLapCounter.AddManualLap(2, 100);  // car 3 starts
    gLapCounter.AddManualLap(2, 300);  // under the minimum lap
    for (uint32_t t = 700; t <= 3100; t += 600)
        gLapCounter.AddManualLap(2, t);  // four laps, then at 30 s: finished
    EXPECT_EQ(announcements.Played(9),
              (std::vector<std::string>{"BeepLapImprove", "BeepLapImprove", "BeepLapInvalid", "BeepLapNotImprove",
                                        "BeepLapNotImprove", "BeepLapNotImprove", "BeepLapNotImprove",
                                        "BeepCarFinished", "03"}));
    gLapCounter.Stop();
    gLapCounter.Disconnect();
    gSettings.SetLapCounterType(LapCounterType_AMBrc);
}

namespace {

using Lamps = LampRecorder::Lamps;

// Waits until the sound and light threads have done all that is due at the hand clock's time.
bool DevicesSettled() {
    const auto giveUp = std::chrono::steady_clock::now() + cStateWait;
    while (!DeviceWait::Settled(2))
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    return true;
}

// A second of the hand clock in steps of 100 ms, so that each wait of the sound and light threads ends
// in its own moment; each step waits for those threads to catch up, however loaded the machine.
void MoveASecond(HandClock& hand) {
    for (int step = 0; step < 10; ++step) {
        ASSERT_TRUE(DevicesSettled()) << step;
        hand.Move(100);
        DeviceWait::ClockMoved();
    }
}

std::vector<std::string> WithoutLapBeeps(const std::vector<std::string>& sounds) {
    std::vector<std::string> kept;
    for (const std::string& sound : sounds)
        if (sound.rfind("BeepLap", 0) != 0)
            kept.push_back(sound);
    return kept;
}

// The lamps as expected, each change within the second of its time from the first tick.
void ExpectTimeline(std::vector<Lamps> timeline, int32_t origin, const std::vector<Lamps>& expected) {
    ASSERT_EQ(timeline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        timeline[i].time -= origin;
        EXPECT_EQ(timeline[i].a, expected[i].a) << i << " " << timeline[i];
        EXPECT_EQ(timeline[i].b, expected[i].b) << i << " " << timeline[i];
        EXPECT_NEAR(timeline[i].time, expected[i].time, 900) << i;
    }
}

}  // namespace

// A heat of three cars with a 45 s countdown and 150 s to run, rolling start, from Go to the results.
TEST(RaceCues, ATimedHeatIsAnnouncedAndLitFromTheCountdownToItsResults) {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(150);
    layout.raceGap = 45;
    layout.minimumLap = 5;
    layout.startType = 2;
    layout.cars = 3;
    RaceTimerRig rig(layout);
    Announcements announcements(rig.meeting->home.File("Sounds/"));
    gSettings.SetAllVoicesOn(true);
    static LampRecorder lamps;  // outlives the test: the ports keep the lines
    lamps.Clear();
    PseudoTerminal cable;
    ComPortOverride com1{1, cable.DevicePath()};
    GetCommControl().SetModemLines(lamps);
    gLightsControl.SetType(LightsControl::cTypeStandard);
    gLightsControl.SetPort(0);
    // Car 1 laps every 20 s, car 2 every 25 s and car 3 every 30 s, from 1, 2 and 3 s into the race.
    std::vector<std::pair<uint32_t, uint32_t>> passings;
    for (uint32_t car = 1; car <= 3; ++car)
        for (uint32_t t = car * 100; t <= 17000; t += 1500 + car * 500)
            passings.push_back({car, t});
    std::sort(passings.begin(), passings.end(), [](auto a, auto b) { return a.second < b.second; });

    gRaceTimer.Start();
    ASSERT_TRUE(rig.hand.WaitTicks());
    const int32_t go = rig.hand.Now();
    while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress) {
        MoveASecond(rig.hand);
        ASSERT_TRUE(rig.hand.WaitTicks());
    }
    size_t next = 0;
    for (uint32_t second = 0; !gRaceTimer.IsRaceEnding(); ++second) {
        for (; next < passings.size() && passings[next].second < (second + 1) * 100; ++next)
            rig.Pass(passings[next].first, passings[next].second);
        if (!gRaceTimer.IsRaceEnding()) {
            MoveASecond(rig.hand);
            ASSERT_TRUE(rig.hand.WaitTicks()) << second;
        }
    }
    rig.RunPosted();
    for (int second = 0; second < 11; ++second)
        MoveASecond(rig.hand);

    std::vector<std::string> sounds;
    for (auto giveUp = std::chrono::steady_clock::now() + cStateWait;
         sounds.size() < 35 && std::chrono::steady_clock::now() < giveUp;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        sounds = WithoutLapBeeps(announcements.Played(0));
    EXPECT_EQ(sounds,
              (std::vector<std::string>{"RaceWarningSecs", "01s", "StartOrder", "01", "02", "03",
                                        "BeepCountdown", "BeepCountdown", "BeepCountdown", "BeepCountdown",
                                        "BeepCountdown", "BeepCountdown", "BeepCountdown", "BeepCountdown",
                                        "BeepCountdown", "BeepCountdown", "BeepFinalStart",
                                        "RunningOrder", "02s", "Minutes", "01", "02", "03", "BeepRaceTimeUp",
                                        "BeepCarFinished", "02", "BeepCarFinished", "03", "BeepCarFinished", "01",
                                        "RaceOver", "FinishOrder", "01", "02", "03"}));
    // Lamp A from the start order at 30 s to go, flashed each of the last ten seconds (already lit at
    // the first), both lamps for 10 s from the start, A flashed as each car finishes, A for 10 s with
    // the results.
    std::vector<Lamps> expected = {{15000, true, false}, {35600, false, false}};
    for (int32_t second = 36; second <= 44; ++second) {
        expected.push_back({second * 1000, true, false});
        expected.push_back({second * 1000 + 600, false, false});
    }
    const int32_t start = 45000;
    expected.insert(expected.end(), {{start, true, true}, {start + 10000, false, false}});
    for (int32_t finished : {152000, 153000, 161000}) {
        expected.push_back({start + finished, true, false});
        expected.push_back({start + finished + 600, false, false});
    }
    expected.insert(expected.end(), {{start + 161700, true, false}, {start + 171700, false, false}});
    ExpectTimeline(lamps.Timeline(), go, expected);
    gLightsControl.SetType(LightsControl::cTypeNone);
}
