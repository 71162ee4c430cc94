#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/system/Clock.h"

// The program's millisecond clock, read from now and moved by the test while it lives; the real clock
// again once it goes, however the test ends.
class TestClock {
public:
    explicit TestClock(int32_t start = 1000) : now(start) { SetTimeMsSource([this] { return now.load(); }); }
    ~TestClock() { SetTimeMsSource({}); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    std::atomic<int32_t> now;
};
