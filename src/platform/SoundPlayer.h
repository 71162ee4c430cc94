#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// Plays a wave file held in memory: to its end (the call returns when it has ended) or in the
// background (the call returns at once). A newer sound of either kind cuts a background one short.
// The bytes must stay alive until the sound has ended or been cut.
class SoundPlayer {
public:
    enum class Mode { ToEnd, Background };

    virtual ~SoundPlayer() = default;
    virtual void Play(std::span<const uint8_t> wave, Mode mode) = 0;
};

// Where no sound device exists: every sound ends at once.
class SilentPlayer : public SoundPlayer {
public:
    void Play(std::span<const uint8_t>, Mode) override {}
};

// Records every sound, in order, with the time its clock gives (0 without one); plays nothing.
class RecordingPlayer : public SoundPlayer {
public:
    struct Sound {
        std::string wave;  // the bytes as they were given
        Mode mode;
        int32_t time;
    };

    explicit RecordingPlayer(std::function<int32_t()> clock = {}) : clock(std::move(clock)) {}

    void Play(std::span<const uint8_t> wave, Mode mode) override;
    std::vector<Sound> GetSounds() const;
    void Clear();

private:
    std::function<int32_t()> clock;
    mutable std::mutex lock;
    std::vector<Sound> sounds;
};
