/*
 * Plays the beeps and spoken calls of a race on a thread of its own. Callers queue a request and
 * go on; the thread takes the requests one by one and turns each into a series of sounds and
 * pauses. The sounds lie in numbered slots that LoadSounds fills from files, and until all are
 * loaded Play does nothing. A silent player stands in until SetPlayer names another. Several
 * announcements flush the queue as they end, so that requests made meanwhile are not heard late.
 */
#include "timing/devices/AudioOut.h"

#include <algorithm>
#include <cstdio>

#include "model/settings/Settings.h"
#include "platform/SoundPlayer.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/threads/NamedThread.h"

namespace {

// Sound slots: the beeps, the numbers 1 to 20 in two spoken forms, then the phrases.
enum SoundSlot {
    // The order of the beeps must match cBeepNames, and that of the phrases from Slot_StartOrder
    // on cPhraseNames: a name is found by the slot's distance from the first of its group.
    Slot_BeepLapImprove = 1,
    Slot_BeepLapNotImprove,
    Slot_BeepLapInvalid,
    Slot_BeepFinalStart,
    Slot_BeepRaceTimeUp,
    Slot_BeepCarFinished,
    Slot_BeepCountdown,
    Slot_BeepCarStart,
    Slot_Number = 9,         // "01.wav" is slot 9
    Slot_SecondNumber = 29,  // "01s.wav" is slot 29
    Slot_StartOrder = 49,
    Slot_RaceWarningBeep,
    Slot_RaceWarningSecs,
    Slot_RaceWarningMins,
    Slot_RaceOver,
    Slot_FinishOrder,
    Slot_Improvements,
    Slot_NoImprovements,
    Slot_RunningOrder,
    Slot_Minutes,
    Slot_OverallFinalPositions,
};

// Also the distance from Slot_Number to Slot_SecondNumber and from there to Slot_StartOrder; the
// three must change together.
constexpr int cNumberCount = 20;
// Must not fall below cCarStartBeepMs, which is taken off the gap to get the pause after a car's
// call.
constexpr int cStaggeredStartFloorMs = 750;
constexpr int cCarStartBeepMs = 150;
constexpr int cBetweenCarsMs = 100;

const char* const cBeepNames[] = {"BeepLapImprove.wav", "BeepLapNotImprove.wav", "BeepLapInvalid.wav",
                                  "BeepFinalStart.wav", "BeepRaceTimeUp.wav",    "BeepCarFinished.wav",
                                  "BeepCountdown.wav",  "BeepCarStart.wav"};
const char* const cPhraseNames[] = {"StartOrder.wav",   "RaceWarningBeep.wav", "RaceWarningSecs.wav",
                                    "RaceWarningMins.wav", "RaceOver.wav",     "FinishOrder.wav",
                                    "Improvements.wav", "NoImprovements.wav",  "RunningOrder.wav",
                                    "Minutes.wav",      "OverallFinalPositions.wav"};

// The slots in loading order: the numbers first, then the beeps and the phrases.
std::vector<int> LoadingOrder()
{
    std::vector<int> order;
    // Slots 9 to 48, both spoken forms, since the second ends where the phrases begin.
    for (int slot = Slot_Number; slot < Slot_StartOrder; ++slot)
        order.push_back(slot);
    for (int slot = Slot_BeepLapImprove; slot < Slot_Number; ++slot)
        order.push_back(slot);
    for (int slot = Slot_StartOrder; slot <= Slot_OverallFinalPositions; ++slot)
        order.push_back(slot);
    return order;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    long size = read ? std::ftell(file) : -1;
    // A size of 0 or a failed ftell (-1) ends here, so an empty file counts as unreadable.
    read = size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return read;
}

SilentPlayer silentPlayer;

}  // namespace

// Defined after silentPlayer, so that the player it starts with is constructed before it and
// destroyed after it.
AudioOut gAudioOut;

// Slot 9 gives "01.wav", 28 "20.wav", 29 "01s.wav" and 48 "20s.wav". A slot outside the enum gives
// an empty name, which LoadSounds treats as a missing sound.
std::string AudioOut::SoundFileName(int slot)
{
    char name[16];
    if (slot >= Slot_BeepLapImprove && slot < Slot_Number)
        return cBeepNames[slot - Slot_BeepLapImprove];
    if (slot >= Slot_Number && slot < Slot_SecondNumber)
        std::snprintf(name, sizeof name, "%02i.wav", slot - Slot_Number + 1);
    else if (slot >= Slot_SecondNumber && slot < Slot_StartOrder)
        std::snprintf(name, sizeof name, "%02is.wav", slot - Slot_SecondNumber + 1);
    else if (slot >= Slot_StartOrder && slot <= Slot_OverallFinalPositions)
        return cPhraseNames[slot - Slot_StartOrder];
    else
        return "";
    return name;
}

AudioOut::AudioOut() : player(&silentPlayer)
{
    thread = CreateNamedThread("AudioThread", [this](std::stop_token stop) { Run(stop); });
}

AudioOut::~AudioOut()
{
    // Stopped here in the body, while the queue, sounds and pause that Run uses still exist.
    thread->Stop();
}

void AudioOut::RaisePriority()
{
    thread->RaisePriority(ThreadPriority_TimeCritical);
}

void AudioOut::LoadSounds()
{
    // Play gives up while this is false, and a file that fails to load leaves it false: one
    // missing sound silences them all.
    loaded = false;
    const std::string folder = ApplicationInfo::GetApplicationDirectory() + "Sounds/";
    for (int slot : LoadingOrder()) {
        const std::string name = SoundFileName(slot);
        if (name.empty() || !ReadWholeFile(folder + name, sounds[slot]))
            throw VantrelException(MessageCode_SoundNotFound);
    }
    loaded = true;
}

bool AudioOut::IsLoaded() const
{
    return loaded;
}

void AudioOut::SetPlayer(SoundPlayer& newPlayer)
{
    // Only the address is kept, so the player must live as long as sounds may be played.
    player = &newPlayer;
}

void AudioOut::Enqueue(const SoundData& soundData)
{
    queue.Post(soundData);
}

void AudioOut::QueueSound(uint8_t kind)
{
    Enqueue(SoundData(kind));
}

void AudioOut::FlushQueue()
{
    queue.Drop();
}

void AudioOut::Run(std::stop_token stop)
{
    // Kept for Sleep, which passes it to each pause within an announcement.
    playing = stop;
    // An empty result ends the loop and with it the thread's work.
    while (auto request = queue.Take(stop)) {
        PlayRequest(*request);
        Sleep(1);
    }
}

void AudioOut::PlayRequest(const SoundData& request)
{
    switch (request.kind) {
        case SoundKind_StartOrder: PlayStartOrder(request); break;
        case SoundKind_RaceWarning: PlayRaceWarning(request); break;
        case SoundKind_CountdownBeep: Play(Slot_BeepCountdown); break;
        case SoundKind_StaggeredStart: PlayStaggeredStart(request); break;
        case SoundKind_StartBeep:
            Play(Slot_BeepFinalStart);
            // Drops what is still queued, so that a late countdown beep does not follow the start.
            FlushQueue();
            break;
        case SoundKind_TestBeep:
        case SoundKind_LapBeep: Play(Slot_BeepLapImprove); break;
        case SoundKind_LapNotImproving:
            // Without predictive beeps, a lap that does not improve sounds the same as
            // SoundKind_LapBeep.
            Play(gSettings.GetPredictiveBeeps() ? Slot_BeepLapNotImprove : Slot_BeepLapImprove);
            break;
        case SoundKind_RunningOrder: PlayRunningOrder(request); break;
        case SoundKind_CarFinished: PlayCarFinished(request); break;
        case SoundKind_LapInvalid: Play(Slot_BeepLapInvalid); break;
        case SoundKind_RaceTimeUp: Play(Slot_BeepRaceTimeUp); break;
        case SoundKind_FinishOrder: PlayFinishOrder(request); break;
        case SoundKind_Improvements: PlayImprovements(request); break;
        case SoundKind_OverallFinalPositions: PlayOverallFinalPositions(request); break;
        default: break;
    }
}

void AudioOut::PlayStartOrder(const SoundData& request)
{
    if (!gSettings.GetStartFinishVoicesOn())
        return;
    SoundData warning = request;
    // Zero minutes selects the seconds phrase in PlayRaceWarning, followed by the race's number.
    // If that method's own checks turn the warning down, the start order is still read.
    warning.minutes = 0;
    PlayRaceWarning(warning);
    Sleep(50);
    Play(Slot_StartOrder);
    SpeakCars(request, SoundData::cCarCount);
    FlushQueue();
}

void AudioOut::PlayRaceWarning(const SoundData& request)
{
    // Minutes are a count and race is an index from 0: 3 minutes play slot 11, "03.wav", and race
    // 4 plays slot 33, "05s.wav". Zero minutes is valid and means the seconds warning.
    if (!gSettings.IsRaceWarningOn(request.minutes) || request.race >= cNumberCount || request.minutes > cNumberCount)
        return;
    if (request.minutes > 0) {
        Play(Slot_RaceWarningBeep);
        Play(Slot_Number + request.minutes - 1);
        Play(Slot_RaceWarningMins);
    } else {
        Play(Slot_RaceWarningSecs);
    }
    PlayRace(request.race);
    FlushQueue();
}

// Each car is called at least 750 ms after the one before, however short the set gap.
void AudioOut::PlayStaggeredStart(const SoundData& request)
{
    Sleep(123);
    const int gap = std::max(gSettings.GetStaggeredStartGapMs(), cStaggeredStartFloorMs);
    for (uint8_t car : request.cars) {
        // An empty or unspoken place is passed over without a pause, so the next car does not wait
        // an extra gap.
        if (car >= cNumberCount)
            continue;
        // Beep and number play in the background, so that the pauses alone set the pace. A set gap
        // of 500 ms is raised to 750: 150 after the beep, then 600 before the next car.
        Play(Slot_BeepCarStart, true);
        Sleep(cCarStartBeepMs);
        if (gSettings.GetStartFinishVoicesOn())
            PlayCar(car, true);
        Sleep(gap - cCarStartBeepMs);
    }
    FlushQueue();
}

void AudioOut::PlayRunningOrder(const SoundData& request)
{
    if (!gSettings.GetAllVoicesOn())
        return;
    Play(Slot_RunningOrder);
    // Outside 1 to 20 only the number is left out and the phrases still play. Five minutes use the
    // second form, slot 33, "05s.wav".
    if (request.minutes >= 1 && request.minutes <= cNumberCount)
        Play(Slot_SecondNumber + request.minutes - 1);
    Play(Slot_Minutes);
    Sleep(50);
    SpeakCars(request, 10);
    FlushQueue();
}

void AudioOut::PlayCarFinished(const SoundData& request)
{
    Play(Slot_BeepCarFinished);
    // For this kind of request the race field holds the index of the car that finished.
    if (gSettings.GetStartFinishVoicesOn())
        PlayCar(request.race);
}

void AudioOut::PlayFinishOrder(const SoundData& request)
{
    if (!gSettings.GetStartFinishVoicesOn())
        return;
    Play(Slot_RaceOver);
    Play(Slot_FinishOrder);
    // No flush follows, unlike after the running order, so requests queued during the reading,
    // such as the improvements, still get their turn.
    SpeakCars(request, 10);
}

void AudioOut::PlayImprovements(const SoundData& request)
{
    if (!gSettings.GetStartFinishVoicesOn())
        return;
    Sleep(1000);
    // An empty first place means that no car improved, so the sender must fill the list from the
    // front.
    if (request.cars[0] == SoundData::cNoCar) {
        Play(Slot_NoImprovements);
        return;
    }
    Play(Slot_Improvements);
    SpeakCars(request, 10);
}

void AudioOut::PlayOverallFinalPositions(const SoundData& request)
{
    if (!gSettings.GetStartFinishVoicesOn())
        return;
    Sleep(800);
    Play(Slot_OverallFinalPositions);
    SpeakCars(request, 10);
}

void AudioOut::Play(int slot, bool background)
{
    // The slot itself is not checked against the table; callers limit a number to 20 before they
    // add it to the base of its group.
    if (!loaded || sounds[slot].empty())
        return;
    // The player is loaded anew for each sound, so a new one takes over from the next sound on.
    player.load()->Play(sounds[slot], background ? SoundPlayer::Mode::Background : SoundPlayer::Mode::ToEnd);
}

// Car and race indexes of 20 or more (and 255) are not spoken.
void AudioOut::PlayCar(int carIndex, bool background)
{
    if (carIndex < cNumberCount)
        Play(Slot_Number + carIndex, background);
}

void AudioOut::PlayRace(int raceIndex)
{
    if (raceIndex < cNumberCount)
        Play(Slot_SecondNumber + raceIndex);
}

void AudioOut::SpeakCars(const SoundData& request, int count)
{
    // The count limits the places looked at, not the cars spoken: an empty place among the first
    // 10 is not made up for by the eleventh.
    for (int i = 0; i < count && i < SoundData::cCarCount; ++i) {
        if (request.cars[i] >= cNumberCount)
            continue;
        PlayCar(request.cars[i]);
        Sleep(cBetweenCarsMs);
    }
}

void AudioOut::Sleep(int milliseconds)
{
    // Relies on the token that Run stores, so this is for the audio thread's own use.
    pause.Wait(milliseconds, playing);
}
