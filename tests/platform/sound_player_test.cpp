#include <gtest/gtest.h>

#include <QMediaDevices>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/QtSoundPlayer.h"
#include "support/QtApp.h"

namespace {

using Steady = std::chrono::steady_clock;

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

int ElapsedMs(Steady::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - since).count());
}

using QtSoundPlayerTest = QtApp;

TEST_F(QtSoundPlayerTest, ToTheEndWaitsForTheSoundAndTheBackgroundDoesNot)
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        GTEST_SKIP() << "no audio output here";
    QtSoundPlayer player(output);
    const std::vector<uint8_t> long_ = Silence(2000);
    const std::vector<uint8_t> short_ = Silence(300);

    auto start = Steady::now();
    player.Play(long_, SoundPlayer::Mode::Background);
    EXPECT_LT(ElapsedMs(start), 500);

    // The sound to its end cuts the background one short.
    start = Steady::now();
    player.Play(short_, SoundPlayer::Mode::ToEnd);
    EXPECT_GE(ElapsedMs(start), 250);
    EXPECT_LT(ElapsedMs(start), 1800);
}

TEST_F(QtSoundPlayerTest, WhatIsNotAWaveEndsAtOnce)
{
    const std::vector<uint8_t> name = {'B', 'e', 'e', 'p'};
    auto player = CreateSoundPlayer();
    const auto start = Steady::now();
    player->Play(name, SoundPlayer::Mode::ToEnd);
    EXPECT_LT(ElapsedMs(start), 100);
}

}  // namespace
