/*
 * Callback gives out a function that appends each passing to a list under the lock, and the other
 * methods copy, poll or empty that list under the same lock.
 */
#include "HitRecorder.h"
#include "support/StateWait.h"

#include <chrono>
#include <thread>

HitCallback HitRecorder::Callback() {
    // The first argument is not kept. The function holds this recorder's address, so the recorder
    // must outlive whoever calls it.
    return [this](uint8_t, uint32_t transponder, uint32_t time, TransponderStatus status) {
        std::lock_guard guard(lock);
        hits.push_back({transponder, time, status.signalStrength, status.battery});
    };
}

std::vector<RecordedHit> HitRecorder::Hits() const {
    std::lock_guard guard(lock);
    return hits;
}

std::vector<RecordedHit> HitRecorder::WaitForHits(size_t count) const {
    using Clock = std::chrono::steady_clock;
    for (auto deadline = Clock::now() + cStateWait; Hits().size() < count && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Hits();
}

void HitRecorder::Clear() {
    std::lock_guard guard(lock);
    hits.clear();
}
