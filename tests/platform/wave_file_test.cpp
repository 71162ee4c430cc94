/*
 * Builds small RIFF files byte by byte in memory and checks what ParseWave extracts from good ones
 * and that it refuses bad ones. FormatChunk and Chunk make the pieces, and Riff joins them behind
 * the file header. The size in a chunk's header is given apart from its body, so a case can claim
 * a length that its bytes do not have.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WaveFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
void AppendU32(Bytes& bytes, uint32_t value)
{
    // Low byte first, as RIFF stores numbers: 22050 is 0x5622 and goes out as 22 56 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}
void AppendU16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

Bytes FormatChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes chunk;
    Append(chunk, "fmt ");
    AppendU32(chunk, 16);
    AppendU16(chunk, format);
    AppendU16(chunk, channels);
    AppendU32(chunk, rate);
    // Bytes per second, then bytes per sample frame below: 22050 Hz, mono, 16 bits gives 44100 and
    // 2.
    AppendU32(chunk, rate * channels * bits / 8);
    AppendU16(chunk, static_cast<uint16_t>(channels * bits / 8));
    AppendU16(chunk, bits);
    return chunk;
}

// The claimed size is written as given and no padding is added, so a caller with an odd size puts
// the pad byte into the body itself.
Bytes Chunk(const std::string& id, const Bytes& body, uint32_t claimedSize)
{
    Bytes chunk;
    Append(chunk, id);
    AppendU32(chunk, claimedSize);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes wave;
    Append(wave, "RIFF");
    // The overall size stays 0, so the accepted cases also show that ParseWave does not rely on
    // it.
    AppendU32(wave, 0);
    Append(wave, "WAVE");
    for (const Bytes& chunk : chunks)
        wave.insert(wave.end(), chunk.begin(), chunk.end());
    return wave;
}

TEST(WaveFile, FindsTheFormatAndTheSamples)
{
    const Bytes samples = {1, 2, 3, 4, 5, 6};
    const Bytes format = FormatChunk(1, 1, 22050, 16);
    struct Case {
        const char* what;
        Bytes wave;
        size_t sampleCount;
    };
    // The LIST chunk claims 3 bytes but occupies 4, because RIFF pads chunks to an even length; a
    // parser that stepped only 3 would read the next id one byte early. The streamed size is far
    // beyond the end, and the six bytes present are still expected.
    const std::vector<Case> cases = {
        {"plain", Riff({format, Chunk("data", samples, 6)}), 6},
        {"an odd chunk before the data, padded", Riff({format, Chunk("LIST", {9, 9, 9, 0}, 3), Chunk("data", samples, 6)}), 6},
        {"a streamed data size", Riff({format, Chunk("data", samples, 0x7FFFFFFF)}), 6},
    };
    for (const Case& c : cases) {
        WaveSound sound;
        ASSERT_TRUE(ParseWave(c.wave, sound)) << c.what;
        EXPECT_EQ(sound.channels, 1) << c.what;
        EXPECT_EQ(sound.sampleRate, 22050) << c.what;
        EXPECT_EQ(sound.bitsPerSample, 16) << c.what;
        EXPECT_EQ(Bytes(sound.samples.begin(), sound.samples.end()), samples) << c.what;
    }
}

TEST(WaveFile, RefusesWhatIsNotAPcmWave)
{
    const Bytes data = Chunk("data", {1, 2}, 2);
    struct Case {
        const char* what;
        Bytes wave;
    };
    // Valid but for its first byte, so the refusal can only come from the RIFF mark.
    Bytes notRiff = Riff({FormatChunk(1, 1, 8000, 8), data});
    notRiff[0] = 'X';
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not RIFF", notRiff},
        {"a compressed format", Riff({FormatChunk(2, 1, 8000, 4), data})},
        {"no format", Riff({data})},
        {"no data", Riff({FormatChunk(1, 1, 8000, 8)})},
        {"a name, not a wave", Bytes{'B', 'e', 'e', 'p'}},
    };
    for (const Case& c : cases) {
        WaveSound sound;
        EXPECT_FALSE(ParseWave(c.wave, sound)) << c.what;
    }
}

}  // namespace
