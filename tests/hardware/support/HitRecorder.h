#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "hardware/TimerInterface.h"

// A passing as a client of the timing hardware receives it.
struct RecordedHit {
    uint32_t transponder;
    uint32_t time;
    uint8_t strength;
    uint8_t battery;
    bool operator==(const RecordedHit&) const = default;
};

// A client that records the passings it is given, from whichever thread gives them.
class HitRecorder {
public:
    HitCallback Callback();
    std::vector<RecordedHit> Hits() const;
    // Waits up to two seconds for count passings, then gives what came.
    std::vector<RecordedHit> WaitForHits(size_t count) const;
    void Clear();

private:
    mutable std::mutex lock;
    std::vector<RecordedHit> hits;
};
