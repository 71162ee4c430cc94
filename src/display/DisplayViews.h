#pragma once

#include <cstdint>
#include <memory>

#include "timing/DisplayRequests.h"

class DriverRaceData;
class DriverPracticeData;

// What the race screen is told, on the display manager's thread. Implementations only store what
// they get and post their drawing to the user-interface thread.
class RaceView {
public:
    virtual ~RaceView() = default;
    // startOrder: the 100 car slots in start order, 255 for none; valid only during the call.
    virtual void RaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder) = 0;
    virtual void RaceStatusChanged(RaceDisplayState state, int32_t seconds) = 0;
    virtual void CarPassed(std::shared_ptr<const DriverRaceData> car) = 0;
    virtual void RaceEnded() = 0;
    virtual void RefreshRace() = 0;
};

// What the practice screen is told, on the display manager's thread.
class PracticeView {
public:
    virtual ~PracticeView() = default;
    virtual void OnPassing(std::shared_ptr<const DriverPracticeData> record) = 0;
    virtual void ResultsCleared() = 0;
};

// The main window's status panels; callable from any thread.
class StatusTexts {
public:
    virtual ~StatusTexts() = default;
    virtual void ClearStatusTexts() = 0;
    virtual void ShowStatusText(const char* text) = 0;
};

// The screens register themselves here at start-up; until they do, each getter gives a view that
// does nothing, so the display and the heat board are driven all the same.
class DisplayViews {
public:
    static void RegisterRaceView(RaceView* view);
    static void RegisterPracticeView(PracticeView* view);
    static void RegisterStatusTexts(StatusTexts* texts);

    static RaceView& Race();
    static PracticeView& Practice();
    static StatusTexts& Status();
};
