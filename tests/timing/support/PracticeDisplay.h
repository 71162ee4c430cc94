#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "timing/DisplayRequests.h"

// Stands in for the display manager while it lives: keeps every practice record it is told of, as
// the display's queued requests would, and counts the clears.
class PracticeDisplay : public DisplayRequests {
public:
    PracticeDisplay();
    ~PracticeDisplay() override;

    void PostRaceSelected(uint8_t, uint8_t, const uint8_t*) override {}
    void PostRaceStatus(RaceDisplayState, int32_t) override {}
    void OnCarPassed(std::shared_ptr<const DriverRaceData>) override {}
    void PostRaceRefresh() override {}
    void PostRaceEnded() override {}
    void PostRaceCleared() override {}
    void PostPracticeStarted() override {}
    void OnPracticePassing(std::shared_ptr<const DriverPracticeData> record) override;
    void PostPracticeCleared() override;
    void PostPracticeStopped() override {}

    // Waits up to five seconds for count passings in all, then gives what came.
    std::vector<std::shared_ptr<const DriverPracticeData>> WaitForPassings(size_t count) const;
    int Clears() const;

private:
    mutable std::mutex lock;
    mutable std::condition_variable passed;
    std::vector<std::shared_ptr<const DriverPracticeData>> passings;
    int clears = 0;
};
