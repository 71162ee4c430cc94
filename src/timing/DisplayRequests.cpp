/*
 * Hands out the display that timing posts to, through one atomic pointer that starts at an object
 * whose requests do nothing, so Get gives a usable reference even before a display registers.
 */
#include "timing/DisplayRequests.h"

#include <atomic>
#include <utility>

#include "runtime/threads/VisualThread.h"
#include "timing/race/PendingRaceOutcome.h"

namespace {

class NoDisplay : public DisplayRequests {
public:
    void PostRaceSelected(uint8_t, uint8_t, const uint8_t*) override {}
    void PostRaceStatus(RaceDisplayState, int32_t) override {}
    void OnCarPassed(std::shared_ptr<const DriverRaceData>) override {}
    void PostRaceRefresh() override {}
    void PostRaceEnded() override {}
    void PostRaceCleared() override {}
    void PostPracticeStarted() override {}
    void OnPracticePassing(std::shared_ptr<const DriverPracticeData>) override {}
    void PostPracticeCleared() override {}
    void PostPracticeStopped() override {}
};

NoDisplay noDisplay;
std::atomic<DisplayRequests*> registered{&noDisplay};

}  // namespace

void DisplayRequests::PostRaceOutcome(std::exception_ptr outcome) {
    // The default has no drawing to wait for; a display that must draw earlier requests first
    // overrides this.
    VisualThread::Post(PendingRaceOutcome::Hold(std::move(outcome)));
}

DisplayRequests& DisplayRequests::Get() {
    return *registered.load(std::memory_order_acquire);
}

void DisplayRequests::Register(DisplayRequests* requests) {
    // Null brings the do-nothing object back. Only the pointer is kept, so a display must
    // unregister before it is destroyed.
    registered.store(requests ? requests : &noDisplay, std::memory_order_release);
}
