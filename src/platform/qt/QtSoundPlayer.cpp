#include "platform/qt/QtSoundPlayer.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/WaveFile.h"

namespace {

// A sound that never reports its end is given up after its length and this much more.
constexpr auto cEndGrace = std::chrono::seconds(2);

std::chrono::milliseconds Length(const QAudioFormat& format, size_t bytes)
{
    return std::chrono::milliseconds(format.durationForBytes(static_cast<qint32>(bytes)) / 1000);
}

QAudioFormat::SampleFormat SampleFormat(int bitsPerSample)
{
    switch (bitsPerSample) {
        case 8: return QAudioFormat::UInt8;
        case 16: return QAudioFormat::Int16;
        case 32: return QAudioFormat::Int32;
        default: return QAudioFormat::Unknown;
    }
}

}  // namespace

QtSoundPlayer::QtSoundPlayer(const QAudioDevice& device) : device(device), context(new QObject)
{
    context->moveToThread(&thread);
    thread.start();
}

QtSoundPlayer::~QtSoundPlayer()
{
    // The sink stops on its own thread; its parent goes once that thread has ended.
    QMetaObject::invokeMethod(context, [this] { delete sink; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    delete context;
}

void QtSoundPlayer::Play(std::span<const uint8_t> wave, Mode mode)
{
    WaveSound sound;
    QAudioFormat format;
    if (ParseWave(wave, sound)) {
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        format.setSampleFormat(SampleFormat(sound.bitsPerSample));
    }
    if (!format.isValid() || !device.isFormatSupported(format))
        return;

    uint64_t serial;
    {
        std::lock_guard guard(lock);
        serial = ++started;
    }
    QMetaObject::invokeMethod(context, [this, sound, format, serial] { Start(sound.samples, format, serial); });
    if (mode == Mode::Background)
        return;
    std::unique_lock guard(lock);
    ended.wait_for(guard, Length(format, sound.samples.size()) + cEndGrace, [&] { return finished >= serial; });
}

void QtSoundPlayer::Start(std::span<const uint8_t> samples, const QAudioFormat& format, uint64_t serial)
{
    if (sink) {
        sink->disconnect(context);
        sink->stop();
        // Gone once the sound server's calls into the stopped sink are over, not while one may run.
        sink->deleteLater();
        buffer->deleteLater();
    }
    buffer = new QBuffer(context);
    buffer->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(samples.data()),
                                            static_cast<qsizetype>(samples.size())));
    buffer->open(QIODevice::ReadOnly);
    sink = new QAudioSink(device, format, context);
    QObject::connect(sink, &QAudioSink::stateChanged, context, [this, serial](QAudio::State state) {
        if (state == QAudio::IdleState)
            sink->stop();
        else if (state == QAudio::StoppedState)
            Finish(serial);
    });
    sink->start(buffer);
    if (sink->state() == QAudio::StoppedState) {
        Finish(serial);
    } else {
        // Sound servers may report the end long after it was heard; its length is what counts.
        QTimer::singleShot(Length(format, samples.size()), context, [this, serial] { Finish(serial); });
    }
    // Whatever played before is over now.
    Finish(serial - 1);
}

void QtSoundPlayer::Finish(uint64_t serial)
{
    std::lock_guard guard(lock);
    finished = std::max(finished, serial);
    ended.notify_all();
}

std::unique_ptr<SoundPlayer> CreateSoundPlayer()
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return std::make_unique<SilentPlayer>();
    return std::make_unique<QtSoundPlayer>(output);
}
