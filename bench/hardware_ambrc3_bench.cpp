#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "hardware/AmbRc3Frame.h"
#include "support/AmbRc3Simulator.h"

// Every allocation of the program counted, so that the decoder's share per frame shows.
namespace {
std::atomic<int64_t> gAllocations{0};
}

// The replaced pair is matched; GCC cannot see that free here takes what this malloc gave.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    ++gAllocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

// A decoder's stream as the tests hold its frames: passings of ten cars (the decoder's own extra
// field among them), every tenth frame a status frame, now and then a clock answer.
std::vector<Bytes> DecoderFrames() {
    std::vector<Bytes> frames;
    for (uint32_t i = 0; i < 1000; ++i) {
        frames.push_back(AmbRc3Simulator::PassingFrame(2097152 + 104729 * (i % 10), 5000000 + 21300ull * i, 60 + i % 120));
        if (i % 10 == 9) frames.push_back(AmbRc3Simulator::StatusFrame());
        if (i % 100 == 99) frames.push_back(AmbRc3Simulator::ClockAnswerFrame(5000000 + 21300ull * i));
    }
    return frames;
}

int64_t TotalBytes(const std::vector<Bytes>& frames) {
    int64_t total = 0;
    for (const Bytes& frame : frames) total += static_cast<int64_t>(frame.size());
    return total;
}

// Each frame decoded as the TCP client hands it over.
void BM_DecodeFrames(benchmark::State& state) {
    const std::vector<Bytes> frames = DecoderFrames();
    char errorText[200];
    int64_t failed = 0;
    const int64_t allocationsBefore = gAllocations;
    for (auto _ : state) {
        for (const Bytes& frame : frames) {
            CAmbRc3Message message;
            failed += !message.Decode(frame.data(), frame.size(), errorText);
            benchmark::DoNotOptimize(message);
        }
    }
    if (failed != 0) state.SkipWithError("a frame was refused");
    const double decoded = static_cast<double>(state.iterations()) * static_cast<double>(frames.size());
    state.counters["allocations/frame"] = static_cast<double>(gAllocations - allocationsBefore) / decoded;
    state.SetBytesProcessed(state.iterations() * TotalBytes(frames));
}
BENCHMARK(BM_DecodeFrames)->Unit(benchmark::kMicrosecond);

// The floor: each frame copied once and its CRC taken, the least any decoder does with the bytes.
void BM_CopyAndCrcFloor(benchmark::State& state) {
    const std::vector<Bytes> frames = DecoderFrames();
    uint8_t copy[cIoPortBufferSize];
    for (auto _ : state) {
        for (const Bytes& frame : frames) {
            std::memcpy(copy, frame.data(), frame.size());
            benchmark::DoNotOptimize(AmbRc3Crc(copy, frame.size()));
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(frames));
}
BENCHMARK(BM_CopyAndCrcFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
