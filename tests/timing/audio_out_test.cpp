/*
 * Checks which sounds a request gives, when they are played, how the settings silence them, and
 * how the sound files are loaded. The fixture joins an AudioOut to a recording player and a clock
 * that the test drives, so names and play times can be compared exactly. Requests enter through
 * Enqueue or QueueSound; Run lets the clock carry them through and closes them with a marker beep,
 * and Script keeps just the names. The loading tests build their own AudioOut, and the concurrency
 * test puts three threads on one queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "model/settings/Settings.h"
#include "platform/SoundPlayer.h"
#include "platform/WaveFile.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/system/Clock.h"
#include "support/DeviceClock.h"
#include "support/TempHome.h"
#include "timing/devices/AudioOut.h"

namespace {

using Names = std::vector<std::string>;

// Each sound file holds its own name, so that the recording player tells which file was played.
void WriteSoundFiles(const TempHome& home, const std::string& leftOut = "", const std::string& emptied = "")
{
    const std::string folder = home.File("Sounds/");
    mkdir(folder.c_str(), 0755);
    for (int slot = 1; slot <= AudioOut::cSoundCount; ++slot) {
        const std::string name = AudioOut::SoundFileName(slot);
        if (name == leftOut)
            continue;
        FILE* file = std::fopen((folder + name).c_str(), "wb");
        // The content is the file name without its four-character ending, so "04s.wav" holds
        // "04s". The emptied file is still created, with no bytes in it, which sets it apart from
        // the one left out.
        const std::string content = name == emptied ? "" : name.substr(0, name.size() - 4);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

// Cars and race count from 0, while the spoken numbers count from 1. The list overwrites the front
// of data.cars and must not be longer than that array; the entries behind it keep what the
// constructor of SoundData gave them.
SoundData Request(uint8_t kind, std::vector<uint8_t> cars = {}, uint8_t race = 0, uint16_t minutes = 0)
{
    SoundData data(kind);
    data.race = race;
    data.minutes = minutes;
    std::copy(cars.begin(), cars.end(), data.cars.begin());
    return data;
}

class AudioOutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // gSettings is global, so each test starts from fresh settings, whatever the one before it
        // switched.
        gSettings = Settings();
        gSettings.SetStartFinishVoicesOn(true);
        gSettings.SetAllVoicesOn(true);
        // The files have to be there before LoadSounds, which throws over a missing or an empty
        // one.
        WriteSoundFiles(home);
        audio.SetPlayer(player);
        audio.LoadSounds();
    }

    Names Played() const
    {
        Names names;
        for (const auto& sound : player.GetSounds())
            names.push_back(sound.wave);
        return names;
    }

    // Plays the requests, then a marker beep, and gives what was played before the marker: whatever
    // the requests flushed or left unsaid is not in it.
    std::vector<RecordingPlayer::Sound> Run(const std::vector<SoundData>& requests)
    {
        for (const SoundData& request : requests)
            audio.Enqueue(request);
        // The marker waits until the requests are done: a start order drops whatever was queued
        // while it was spoken, and would take the marker with it.
        clock.RunUntilIdle();
        audio.QueueSound(SoundKind_RaceTimeUp);
        EXPECT_TRUE(clock.RunUntil([&] {
            auto sounds = player.GetSounds();
            return !sounds.empty() && sounds.back().wave == "BeepRaceTimeUp";
        }));
        clock.RunUntilIdle();  // the marker's own pause, so that the clock stands still in between
        auto sounds = player.GetSounds();
        sounds.pop_back();
        player.Clear();
        return sounds;
    }

    // With an empty list it adds no request of its own: it drains what the test has already queued
    // and gives those names.
    Names Script(const std::vector<SoundData>& requests)
    {
        Names names;
        for (const auto& sound : Run(requests))
            names.push_back(sound.wave);
        return names;
    }

    // Members are destroyed in reverse order, so audio goes first, while the player, the clock and
    // the home still exist.
    TempHome home;
    DeviceClock clock;
    RecordingPlayer player{GetTimeMs};
    AudioOut audio;
};

TEST_F(AudioOutTest, BeepsByKindAndSettings)
{
    struct Case {
        SoundData request;
        bool predictive;
        bool startFinish;
        Names played;
    };
    // Race 3 is spoken as "04", but race 20 lies past the twenty number sounds and leaves the beep
    // alone. Car 21 is passed over in the finish order for the same reason, and the cars after it
    // are still named. With the start and finish voices off, a finished car keeps its beep and
    // loses its number, while the finish order is silent altogether.
    const std::vector<Case> cases = {
        {Request(SoundKind_CountdownBeep), true, true, {"BeepCountdown"}},
        {Request(SoundKind_StartBeep), true, true, {"BeepFinalStart"}},
        {Request(SoundKind_TestBeep), true, true, {"BeepLapImprove"}},
        {Request(SoundKind_LapBeep), true, true, {"BeepLapImprove"}},
        {Request(SoundKind_LapNotImproving), true, true, {"BeepLapNotImprove"}},
        {Request(SoundKind_LapNotImproving), false, true, {"BeepLapImprove"}},
        {Request(SoundKind_LapInvalid), true, true, {"BeepLapInvalid"}},
        {Request(SoundKind_CarFinished, {}, 3), true, true, {"BeepCarFinished", "04"}},
        {Request(SoundKind_CarFinished, {}, 3), true, false, {"BeepCarFinished"}},
        {Request(SoundKind_CarFinished, {}, 20), true, true, {"BeepCarFinished"}},
        {Request(SoundKind_FinishOrder, {2, 0, 21, 1}), true, true, {"RaceOver", "FinishOrder", "03", "01", "02"}},
        {Request(SoundKind_FinishOrder, {2, 0}), true, false, {}},
        {Request(SoundKind_LightsOff), true, true, {}},
        {Request(17), true, true, {}},
    };
    for (const Case& c : cases) {
        gSettings.SetPredictiveBeeps(c.predictive);
        gSettings.SetStartFinishVoicesOn(c.startFinish);
        EXPECT_EQ(Script({c.request}), c.played) << "kind " << int(c.request.kind);
    }
}

TEST_F(AudioOutTest, RaceWarningsSpeakOnlyTheSetMinutesOfTheFirstTwentyRaces)
{
    gSettings.SetRaceWarning01Mins(true);
    gSettings.SetRaceWarning05Mins(true);
    struct Case {
        uint16_t minutes;
        uint8_t race;
        Names played;
    };
    // Minutes 0 gives the seconds warning, which needs neither of the two settings above and has
    // no beep. Otherwise the minutes are spoken with a plain number and the race with an "s"
    // number: 5 minutes for race 19 gives "05" and "20s".
    const std::vector<Case> cases = {
        {0, 4, {"RaceWarningSecs", "05s"}},
        {1, 0, {"RaceWarningBeep", "01", "RaceWarningMins", "01s"}},
        {5, 19, {"RaceWarningBeep", "05", "RaceWarningMins", "20s"}},
        {2, 0, {}},   // a warning that is not set
        {3, 0, {}},   // no setting exists for it
        {1, 20, {}},  // a race past the numbers
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script({Request(SoundKind_RaceWarning, {}, c.race, c.minutes)}), c.played)
            << c.minutes << " minutes, race " << int(c.race);

    // These voices silence the whole warning, its beep included, although the one-minute warning
    // is still set.
    gSettings.SetStartFinishVoicesOn(false);
    EXPECT_EQ(Script({Request(SoundKind_RaceWarning, {}, 0, 1)}), Names{});
}

TEST_F(AudioOutTest, StartOrderFlushDropsABeepQueuedWhileItIsSpoken)
{
    audio.Enqueue(Request(SoundKind_StartOrder, {2, 4, 0}, 1));
    // Once the device wait is reached the order has left the queue and is being spoken, so the
    // beep lands behind it and is dropped by the order's flush. Without this wait the beep could
    // be queued before the order has begun.
    ASSERT_TRUE(clock.WaitForDeviceWait());
    audio.QueueSound(SoundKind_LapBeep);
    EXPECT_EQ(Script({}), (Names{"RaceWarningSecs", "02s", "StartOrder", "03", "05", "01"}));

    // A silenced order does not flush either: the beep queued behind it is played.
    gSettings.SetStartFinishVoicesOn(false);
    EXPECT_EQ(Script({Request(SoundKind_StartOrder, {2, 4, 0}, 1), Request(SoundKind_LapBeep)}),
              Names{"BeepLapImprove"});
}

TEST_F(AudioOutTest, StaggeredStartCallsEachCarAfterTheGapAndNeverUnder750Ms)
{
    // A gap below what the settings screen takes comes only from a settings file.
    const auto fromFile = [](uint8_t hundredths) {
        gSettings.Save();
        {
            // Opening with in as well as out keeps the rest of the saved file, which out alone
            // would empty. The gap takes four bytes, lowest first, in hundredths of a second, so
            // 50 is 0.50 s.
            std::fstream file(Settings::GetFileName(), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(0x1840);
            const char gap[4] = {static_cast<char>(hundredths), 0, 0, 0};
            file.write(gap, sizeof gap);
        }
        gSettings.Load();
    };
    struct Case {
        const char* gap;
        std::function<void()> set;
        int32_t spacing;
    };
    for (const Case& c : {Case{"0.75", [] { gSettings.SetStaggeredStartGap("0.75"); }, 750},
                          Case{"1.50", [] { gSettings.SetStaggeredStartGap("1.50"); }, 1500},
                          Case{"0.50 from the file", [&] { fromFile(50); }, 750}}) {
        c.set();
        const int32_t start = clock.Now();
        // Entries 255 and 30 name no car that can be called. They give no sound and take up no
        // gap, so cars 5, 1 and 0 leave six sounds, a beep and a number for each.
        const auto sounds = Run({Request(SoundKind_StaggeredStart, {5, 255, 1, 30, 0})});
        ASSERT_EQ(sounds.size(), 6u) << c.gap;
        for (size_t car = 0; car < 3; ++car) {
            const auto& beep = sounds[2 * car];
            const auto& number = sounds[2 * car + 1];
            EXPECT_EQ(beep.wave, "BeepCarStart");
            // The first beep comes 123 ms after the request and each further one a spacing later.
            // With a gap of 1.50 the third beep is due at 123 + 2 * 1500 = 3123 ms and its number
            // at 3273 ms. The gap of 0.50 from the file is raised to 750 ms.
            EXPECT_EQ(beep.time - start, 123 + static_cast<int32_t>(car) * c.spacing) << c.gap << " car " << car;
            EXPECT_EQ(number.time - beep.time, 150);
            EXPECT_EQ(beep.mode, SoundPlayer::Mode::Background);
            EXPECT_EQ(number.mode, SoundPlayer::Mode::Background);
        }
        EXPECT_EQ(sounds[1].wave, "06");
        EXPECT_EQ(sounds[3].wave, "02");
        EXPECT_EQ(sounds[5].wave, "01");
    }

    // Without the voices the start beeps stay, one for each car, and only the numbers go.
    gSettings.SetStartFinishVoicesOn(false);
    EXPECT_EQ(Script({Request(SoundKind_StaggeredStart, {5, 1})}), (Names{"BeepCarStart", "BeepCarStart"}));
}

TEST_F(AudioOutTest, OrdersAfterTheRaceSpeakTenCarsAfterTheirPause)
{
    std::vector<uint8_t> fifteen;
    for (uint8_t car = 0; car < 15; ++car)
        fifteen.push_back(car);
    const Names firstTen = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"};
    auto with = [](Names head, const Names& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };

    // Of the fifteen cars just the first ten are named. The minutes use an "s" number, 4 giving
    // "04s"; 0 has none, so "Minutes" follows the heading directly.
    EXPECT_EQ(Script({Request(SoundKind_RunningOrder, fifteen, 0, 4)}), with({"RunningOrder", "04s", "Minutes"}, firstTen));
    EXPECT_EQ(Script({Request(SoundKind_RunningOrder, {1}, 0, 0)}), (Names{"RunningOrder", "Minutes", "02"}));
    EXPECT_EQ(Script({Request(SoundKind_FinishOrder, fifteen)}), with({"RaceOver", "FinishOrder"}, firstTen));

    // An empty list of improvements has a sound of its own. Its pause is 1000 ms, against 800 ms
    // before the overall positions below, both counted from the moment of the request.
    int32_t start = clock.Now();
    auto sounds = Run({Request(SoundKind_Improvements)});
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].wave, "NoImprovements");
    EXPECT_EQ(sounds[0].time - start, 1000);
    EXPECT_EQ(Script({Request(SoundKind_Improvements, {7, 2})}), (Names{"Improvements", "08", "03"}));

    start = clock.Now();
    sounds = Run({Request(SoundKind_OverallFinalPositions, {0})});
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].wave, "OverallFinalPositions");
    EXPECT_EQ(sounds[0].time - start, 800);

    // The running order falls silent while the start and finish voices are still on, so it depends
    // on this setting. By the second check both settings are off.
    gSettings.SetAllVoicesOn(false);
    EXPECT_EQ(Script({Request(SoundKind_RunningOrder, fifteen, 0, 4)}), Names{});
    gSettings.SetStartFinishVoicesOn(false);
    EXPECT_EQ(Script({Request(SoundKind_Improvements), Request(SoundKind_OverallFinalPositions, {0})}), Names{});
}

TEST_F(AudioOutTest, TheHundredAndFirstWaitingRequestIsDropped)
{
    // The pause before the improvements holds the thread while the queue fills.
    audio.Enqueue(Request(SoundKind_Improvements));
    ASSERT_TRUE(clock.WaitForDeviceWait());
    for (int i = 0; i < 101; ++i)
        audio.QueueSound(SoundKind_LapBeep);
    const Names played = Script({});
    // The improvements request has already left the queue and takes none of its 100 places. Its
    // "NoImprovements" and the 100 beeps that fitted make 101 sounds; the last beep found the
    // queue full.
    EXPECT_EQ(played.size(), 101u);
    EXPECT_EQ(std::count(played.begin(), played.end(), "BeepLapImprove"), 100);
}

TEST_F(AudioOutTest, FlushQueueDropsWhatWaits)
{
    audio.Enqueue(Request(SoundKind_Improvements));
    ASSERT_TRUE(clock.WaitForDeviceWait());
    audio.QueueSound(SoundKind_LapBeep);
    // The flush reaches only what is still queued. The announcement already taken up, now in its
    // pause, is spoken all the same.
    audio.FlushQueue();
    EXPECT_EQ(Script({}), Names{"NoImprovements"});
}

TEST(AudioOutLoading, AMissingOrEmptyFileRaisesCode20AndLeavesItSilent)
{
    for (auto [leftOut, emptied] : {std::pair{"Minutes.wav", ""}, std::pair{"", "20s.wav"}}) {
        TempHome home;
        WriteSoundFiles(home, leftOut, emptied);
        AudioOut audio;
        try {
            audio.LoadSounds();
            ADD_FAILURE() << "loaded without " << leftOut << emptied;
        } catch (const VantrelException& error) {
            EXPECT_EQ(error.GetType(), MessageCode_SoundNotFound);
        }
        // One bad file leaves the whole set unloaded, not just the sound it belongs to.
        EXPECT_FALSE(audio.IsLoaded());
    }
}

TEST(AudioOutLoading, TheSoundsMadeBesideTheProgramLoadAndAreWaves)
{
    // The home's destructor resets the application directory, so the program's folder set below
    // does not carry over into later tests.
    TempHome home;
    ApplicationInfo::SetApplicationDirectory(VANTREL_PROGRAM_DIR);
    AudioOut audio;
    audio.LoadSounds();
    EXPECT_TRUE(audio.IsLoaded());
    // Loading alone does not show that a file is a wave, since the fixture's files hold mere text
    // and load too. So each one is parsed here as well.
    for (int slot = 1; slot <= AudioOut::cSoundCount; ++slot) {
        const std::string path = std::string(VANTREL_PROGRAM_DIR) + "Sounds/" + AudioOut::SoundFileName(slot);
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        WaveSound sound;
        EXPECT_TRUE(ParseWave(bytes, sound)) << path;
    }
}

TEST(AudioOutLoading, FileNamesBySlot)
{
    struct Case {
        int slot;
        const char* name;
    };
    // The cases sit at the edges of each run of slots. Plain numbers fill 9 to 28 and the "s"
    // numbers 29 to 48, so "20s" is at 28 + 20 = 48. Slots 0 and 60 lie just outside and give an
    // empty name.
    for (auto c : {Case{1, "BeepLapImprove.wav"}, Case{8, "BeepCarStart.wav"}, Case{9, "01.wav"}, Case{28, "20.wav"},
                   Case{29, "01s.wav"}, Case{48, "20s.wav"}, Case{49, "StartOrder.wav"},
                   Case{59, "OverallFinalPositions.wav"}, Case{0, ""}, Case{60, ""}})
        EXPECT_EQ(AudioOut::SoundFileName(c.slot), c.name) << c.slot;
}

}  // namespace

namespace {

using AudioOutConcurrency = AudioOutTest;

// Beeps from the clock thread and the decoder's reader thread while the operator's thread flushes.
TEST_F(AudioOutConcurrency, EnqueueAndFlushFromThreeThreads)
{
    auto beeps = [&](uint8_t kind) {
        for (int i = 0; i < 300; ++i)
            audio.QueueSound(kind);
    };
    std::thread clockThread(beeps, SoundKind_CountdownBeep);
    std::thread readerThread(beeps, SoundKind_LapBeep);
    std::thread operatorThread([&] {
        for (int i = 0; i < 50; ++i) {
            audio.FlushQueue();
            audio.Enqueue(Request(SoundKind_RunningOrder, {0, 1, 2}, 0, 3));
        }
    });
    clockThread.join();
    readerThread.join();
    operatorThread.join();
    const Names played = Script({});
    // How much the flushes drop depends on the threads' timing, so only an upper bound holds: 600
    // beeps and 50 running orders of six sounds each, "RunningOrder", "03s", "Minutes" and three
    // cars, 900 in all.
    EXPECT_LE(played.size(), 600u + 50u * 6u);
    // After the rush the queue has to be empty and still working: one request gives exactly one
    // sound.
    EXPECT_EQ(Script({Request(SoundKind_LapBeep)}), Names{"BeepLapImprove"});
}

}  // namespace
