#include <gtest/gtest.h>

#include <QApplication>
#include <QMediaDevices>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/qt/QtSoundPlayer.h"
#include "support/TempHome.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

// A sound server of the test's own with one sink that plays into nothing, for the Qt player to find
// as the default output; none when the server is not installed.
class PrivateSoundServer {
public:
    PrivateSoundServer()
    {
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        setenv("HOME", home.Path().c_str(), 1);
        const std::string socket = home.File("pulse/native");
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        const char* argv[] = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm",
                              "--load=module-null-sink", "--load=module-native-protocol-unix", nullptr};
        if (posix_spawnp(&server, "pulseaudio", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return;
        const auto giveUp = Steady::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(socket) && Steady::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~PrivateSoundServer()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

private:
    TempHome home;
    pid_t server = 0;
};

// One for the process: Qt's audio backend keeps the first server it found, so a test run again in
// one process must find it still there.
PrivateSoundServer& SoundServer()
{
    static PrivateSoundServer server;
    return server;
}

// The server first, so that the application's sound devices are those of the server.
class QtSoundPlayerTest : public testing::Test {
protected:
    PrivateSoundServer& server = SoundServer();
    int argc = 1;
    char name[8] = "vantrel";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

// A wave of silence: 16-bit mono at 8000 Hz, of the length given.
std::vector<uint8_t> Silence(int milliseconds)
{
    const uint32_t dataSize = static_cast<uint32_t>(milliseconds) * 16;
    std::string wave;
    auto u32 = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            wave += static_cast<char>(v >> shift);
    };
    auto u16 = [&](uint16_t v) {
        wave += static_cast<char>(v);
        wave += static_cast<char>(v >> 8);
    };
    wave += "RIFF";
    u32(36 + dataSize);
    wave += "WAVEfmt ";
    u32(16);
    u16(1);      // PCM
    u16(1);      // mono
    u32(8000);
    u32(16000);  // bytes a second
    u16(2);
    u16(16);
    wave += "data";
    u32(dataSize);
    wave.append(dataSize, '\0');
    return std::vector<uint8_t>(wave.begin(), wave.end());
}

int MsToPlay(SoundPlayer& player, const std::vector<uint8_t>& wave, SoundPlayer::Mode mode)
{
    const auto start = Steady::now();
    player.Play(wave, mode);
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

TEST_F(QtSoundPlayerTest, ToTheEndWaitsForTheSoundAndTheBackgroundDoesNot)
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        GTEST_SKIP() << "no audio output here";
    QtSoundPlayer player(output);
    const std::vector<uint8_t> longSound = Silence(2000);
    const std::vector<uint8_t> shortSound = Silence(300);

    const int toEnd = MsToPlay(player, shortSound, SoundPlayer::Mode::ToEnd);
    EXPECT_GE(toEnd, 280);
    EXPECT_LT(toEnd, 1000);
    EXPECT_LT(MsToPlay(player, longSound, SoundPlayer::Mode::Background), 200);
    const int afterBackground = MsToPlay(player, shortSound, SoundPlayer::Mode::ToEnd);
    EXPECT_GE(afterBackground, 280);
    EXPECT_LT(afterBackground, 1000);
}

TEST_F(QtSoundPlayerTest, WhatIsNotAWaveEndsAtOnce)
{
    auto player = CreateSoundPlayer();
    EXPECT_LT(MsToPlay(*player, {'B', 'e', 'e', 'p'}, SoundPlayer::Mode::ToEnd), 100);
}

}  // namespace
