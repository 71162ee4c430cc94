#pragma once

#include <QAudioDevice>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/SoundPlayer.h"

class QAudioFormat;
class QAudioSink;
class QBuffer;

// Plays through an audio output with QAudioSink. The sink lives on a thread of its own, as it needs
// an event loop; Play may be called from any thread.
class QtSoundPlayer : public SoundPlayer {
public:
    explicit QtSoundPlayer(const QAudioDevice& device);
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    // A wave that is not PCM, or that the device cannot play, ends at once.
    void Play(std::span<const uint8_t> wave, Mode mode) override;

private:
    // On the sink's thread: cuts the sound before short and starts this one.
    void Start(std::span<const uint8_t> samples, const QAudioFormat& format, uint64_t serial);
    void Finish(uint64_t serial);

    QAudioDevice device;
    QThread thread;
    QObject* context;      // lives on the thread; the sink and its buffer are its children
    QAudioSink* sink = nullptr;
    QBuffer* buffer = nullptr;
    std::mutex lock;
    std::condition_variable ended;
    uint64_t started = 0;   // serial of the last sound asked for
    uint64_t finished = 0;  // serial of the last sound that ended or was cut
};

// The player of the system's default audio output, or a silent one when there is none.
std::unique_ptr<SoundPlayer> CreateSoundPlayer();
