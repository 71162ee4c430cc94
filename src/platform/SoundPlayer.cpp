/*
 * Keeps the played sounds in a list behind one mutex, so one thread may play while another takes a
 * copy or clears it.
 */
#include "platform/SoundPlayer.h"

void RecordingPlayer::Play(std::span<const uint8_t> wave, Mode mode)
{
    Sound sound{std::string(wave.begin(), wave.end()), mode, clock ? clock() : 0};
    std::lock_guard guard(lock);
    sounds.push_back(std::move(sound));
}

std::vector<RecordingPlayer::Sound> RecordingPlayer::GetSounds() const
{
    std::lock_guard guard(lock);
    return sounds;
}

void RecordingPlayer::Clear()
{
    std::lock_guard guard(lock);
    sounds.clear();
}
