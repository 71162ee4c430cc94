#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/SoundPlayer.h"
#include "support/RaceMeeting.h"
#include "timing/devices/AudioOut.h"
#include "timing/race/LapCounter.h"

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

    // Waits up to two seconds for count sounds.
    std::vector<std::string> Played(size_t count) {
        for (int i = 0; i < 2000 && Player().GetSounds().size() < count; ++i)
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
