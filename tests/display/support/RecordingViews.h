#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "display/DisplayViews.h"

// Stands for the race screen, the practice screen and the main window's status panels: writes one
// line per call, and registers itself for its lifetime.
class RecordingViews : public RaceView, public PracticeView, public StatusTexts {
public:
    RecordingViews();
    ~RecordingViews() override;

    void RaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder) override;
    void RaceStatusChanged(RaceDisplayState state, int32_t seconds) override;
    void CarPassed(std::shared_ptr<const DriverRaceData> car) override;
    void RaceEnded() override;
    void RefreshRace() override;
    void OnPassing(std::shared_ptr<const DriverPracticeData> record) override;
    void ResultsCleared() override;
    void ClearStatusTexts() override;
    void ShowStatusText(const char* text) override;

    std::vector<std::string> Calls();

private:
    void Add(std::string call);

    std::mutex mutex;
    std::vector<std::string> calls;
};

// Returns once every request posted to gDisplayManager before the call has run.
void WaitForDisplayQueue();
