/*
 * Walks the chunks of a wave file in memory and fills in the format and a view of the sample
 * bytes, which are not copied and must outlive the sound. The walk ends at the first data chunk,
 * so the format chunk has to come before it.
 */
#include "platform/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t cFormatPcm = 1;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
bool Is(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

bool ParseWave(std::span<const uint8_t> bytes, WaveSound& sound)
{
    if (bytes.size() < 12 || !Is(bytes.data(), "RIFF") || !Is(bytes.data() + 8, "WAVE"))
        return false;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = std::min<size_t>(U32(chunk + 4), bytes.size() - at - 8);
        if (Is(chunk, "fmt ")) {
            if (size < 16 || U16(chunk + 8) != cFormatPcm)
                return false;
            sound.channels = U16(chunk + 10);
            sound.sampleRate = static_cast<int>(U32(chunk + 12));
            sound.bitsPerSample = U16(chunk + 22);
            haveFormat = true;
        } else if (Is(chunk, "data")) {
            sound.samples = bytes.subspan(at + 8, size);
            return haveFormat && sound.channels > 0 && sound.sampleRate > 0;
        }
        // A chunk at 12 with 5 bytes takes 8 + 5 + 1, so the next one is read at 26.
        at += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    return false;
}
