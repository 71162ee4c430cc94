#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/DisplayController.h"
#include "timing/DisplayRequests.h"
#include "timing/race/LapCounter.h"

// The running order of the race on the spectator display: the race number and clock in the title
// band, one row per car, the columns chosen by the meeting's phase and qualifying type and by what
// the race is doing.
class RaceDisplayController : public DisplayController {
public:
    static constexpr uint8_t cNoRace = 255;

    // Opens the display the settings name, once; an error leaves it to the next call.
    void Open();
    // Opens the named display and keeps its name in the settings; VantrelException 52 when it cannot.
    // Then the display queue draws on it what it has missed of a race or practice.
    void SelectDisplay(const char* name);
    void CloseDisplay();
    void ShowTestScreen();

    // A display that cannot be opened becomes a status text; the race is drawn on the open one.
    void RaceSelected(uint8_t race);
    // Redraws only for a new racing or finishing state; the clock only when its seconds change.
    // A display that has not drawn the race since it opened draws it whole, here and for the rows.
    void RaceStatus(RaceDisplayState state, int32_t seconds);
    void CarPassed() { RefreshRows(); }
    void RefreshRows();
    void RaceEnded();
    // A display showing a race shows none: an empty table, without race number or clock.
    void RaceCleared();
    // While practice draws on the display, the race's pages stay still; a race selection resumes them.
    void PausePaging();
    // A display chosen in the settings shows the race selected, as it would had it been open since.
    void DisplayChosen();

    void Redraw();

private:
    enum Situation : uint8_t { Situation_Selected, Situation_Racing, Situation_Finishing, Situation_Ended };

    void OpenNamed(const char* name);
    void SelectLayout(Situation situation);
    bool DisplayLacksTheRace();
    void ShowRaceNumber();
    void ShowClock(int32_t seconds);
    void DrawTable();
    // The cars of the race shown, in running order; none without a race. The caller holds the lap
    // counter's lock.
    std::vector<LapCounter::Car> RunningOrder() const;
    void DrawRows(const std::vector<LapCounter::Car>& order);
    static std::string CellText(uint8_t id, const std::vector<LapCounter::Car>& order, size_t i);

    bool opened = false;
    uint8_t lastState = RaceDisplayState_None;
    uint8_t race = cNoRace;
    int32_t lastSeconds = 0;
};

extern RaceDisplayController gRaceDisplayController;
