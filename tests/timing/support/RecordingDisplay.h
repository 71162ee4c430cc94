#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "timing/DisplayRequests.h"

// Stands where the display manager will: records every race request, from whichever thread, as text
// ("Status 2 30", "Selected 0 0", "Passed 3" or "Passed 3F", "Refresh", "Ended", "Cleared"), and keeps
// the cars it was given. Registered while it lives.
class RecordingDisplay : public DisplayRequests {
public:
    RecordingDisplay();
    ~RecordingDisplay() override;

    void PostRaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder) override;
    void PostRaceStatus(RaceDisplayState state, int32_t seconds) override;
    void OnCarPassed(std::shared_ptr<const DriverRaceData> car) override;
    void PostRaceRefresh() override;
    void PostRaceEnded() override;
    void PostRaceCleared() override;
    void PostPracticeStarted() override {}
    void OnPracticePassing(std::shared_ptr<const DriverPracticeData>) override {}
    void PostPracticeCleared() override {}
    void PostPracticeStopped() override {}

    std::vector<std::string> Requests() const;
    // The requests since the last call.
    std::vector<std::string> TakeRequests();
    std::vector<std::shared_ptr<const DriverRaceData>> PassedCars() const;
    // Waits up to two seconds for count cars passed in all.
    bool WaitForPassed(size_t count) const;

private:
    void Record(std::string request);

    mutable std::mutex lock;
    std::vector<std::string> requests;
    size_t taken = 0;
    std::vector<std::shared_ptr<const DriverRaceData>> passed;
};
