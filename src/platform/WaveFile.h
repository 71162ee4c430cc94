#pragma once

#include <cstdint>
#include <span>

// The sound of a RIFF wave file held in memory: its PCM format and where its samples lie.
struct WaveSound {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::span<const uint8_t> samples;
};

// False unless the bytes are a PCM wave: "RIFF", "WAVE", a "fmt " chunk of format 1 and a "data"
// chunk. A data chunk that claims more bytes than follow keeps those that do (writers that stream
// leave its size unset).
bool ParseWave(std::span<const uint8_t> bytes, WaveSound& sound);
