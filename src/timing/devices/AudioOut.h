#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "timing/devices/DeviceQueue.h"
#include "timing/devices/DeviceWait.h"

class NamedThread;
class SoundPlayer;

// What an announcement or a start-light sequence cues; the announcements and the lights share it.
enum SoundKind : uint8_t {
    SoundKind_LightsOff = 1,  // start lights only
    SoundKind_StartOrder = 2,
    SoundKind_RaceWarning = 3,
    SoundKind_CountdownBeep = 4,
    SoundKind_StaggeredStart = 5,
    SoundKind_StartBeep = 6,
    SoundKind_TestBeep = 7,  // transponder learning and the transponder test
    SoundKind_LapBeep = 8,
    SoundKind_LapNotImproving = 9,  // a plain lap beep unless predictive beeps are on
    SoundKind_RunningOrder = 10,
    SoundKind_CarFinished = 11,
    SoundKind_LapInvalid = 12,
    SoundKind_RaceTimeUp = 13,
    SoundKind_FinishOrder = 14,
    SoundKind_Improvements = 15,
    SoundKind_OverallFinalPositions = 16,
};

// One queued announcement.
struct SoundData {
    static constexpr int cCarCount = 100;
    static constexpr uint8_t cNoCar = 0xFF;

    explicit SoundData(uint8_t kind = 0) : kind(kind) { cars.fill(cNoCar); }

    uint8_t kind;
    uint16_t minutes = 0;
    uint8_t race = 0;  // a race index; for a car finished, the car index
    std::array<uint8_t, cCarCount> cars;  // car slot indexes in speaking order
};

// Plays the beeps and spoken announcements from sound files held in memory, one request after
// another on "AudioThread". Timing threads only queue requests and never wait for a sound.
class AudioOut {
public:
    static constexpr int cSoundCount = 59;

    // Starts "AudioThread", which plays through a silent player until SetPlayer.
    AudioOut();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Reads every file of the folder "Sounds" of the application directory into memory. A file
    // missing, unreadable or empty raises VantrelException 20 and leaves the system silent.
    void LoadSounds();
    bool IsLoaded() const;
    // The main window installs the platform's player; it must outlive every later sound.
    void SetPlayer(SoundPlayer& player);
    // "AudioThread" at the time-critical priority, above the race clock, as far as the system grants; traced.
    void RaisePriority();

    // A request beyond the 100 waiting ones is dropped.
    void Enqueue(const SoundData& soundData);
    // A request of that kind with no data (the beeps).
    void QueueSound(uint8_t kind);
    // Drops every waiting request.
    void FlushQueue();

    // The file of slot 1 to 59: "BeepLapImprove.wav", ..., "01.wav" .. "20.wav", "01s.wav" .. "20s.wav", ...
    static std::string SoundFileName(int slot);

private:
    void Run(std::stop_token stop);
    void PlayRequest(const SoundData& request);
    void PlayStartOrder(const SoundData& request);
    void PlayRaceWarning(const SoundData& request);
    void PlayStaggeredStart(const SoundData& request);
    void PlayRunningOrder(const SoundData& request);
    void PlayCarFinished(const SoundData& request);
    void PlayFinishOrder(const SoundData& request);
    void PlayImprovements(const SoundData& request);
    void PlayOverallFinalPositions(const SoundData& request);

    void Play(int slot, bool background = false);
    void PlayCar(int carIndex, bool background = false);
    void PlayRace(int raceIndex);
    void SpeakCars(const SoundData& request, int count);
    void Sleep(int milliseconds);

    std::array<std::vector<uint8_t>, cSoundCount + 1> sounds;  // by slot; slot 0 unused
    std::atomic<bool> loaded{false};
    std::atomic<SoundPlayer*> player;
    DeviceQueue<SoundData> queue{"AudioOutQueueMutex"};
    DeviceWait pause;
    std::stop_token playing;  // the thread's own, for its sleeps
    NamedThread* thread;
};

extern AudioOut gAudioOut;
