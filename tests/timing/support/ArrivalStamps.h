#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "support/StateWait.h"

// When each of a run of calls came, as a benchmark's stand-in for a display stamps them on its
// thread, with a tag each (a car); the benchmark's thread reads them meanwhile.
class ArrivalStamps {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t cMax = 4000;

    void Stamp(uint8_t tag = 0) {
        size_t n = count.load(std::memory_order_relaxed);
        if (n < cMax) {
            stamps[n] = Clock::now();
            tags[n] = tag;
        }
        count.store(n + 1, std::memory_order_release);
    }

    size_t Count() const { return count.load(std::memory_order_acquire); }
    // Spins until n calls have come; false after the bound of a wait for the program's state.
    bool WaitFor(size_t n) const {
        auto deadline = Clock::now() + cStateWait;
        while (Count() < n)
            if (Clock::now() > deadline)
                return false;
        return true;
    }

    std::array<Clock::time_point, cMax> stamps;
    std::array<uint8_t, cMax> tags;

private:
    std::atomic<size_t> count{0};
};
