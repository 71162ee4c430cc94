#pragma once

#include <vector>

#include "display/DisplayController.h"
#include "timing/practice/PracticeTimer.h"

// The practice table on the spectator display: the records ranked by best lap, page by page. It
// opens its own device on the race display's screen while practice runs.
class PracticeDisplayController : public DisplayController {
public:
    // Opens the display the settings name and draws the table; a display that cannot be opened
    // becomes a status text.
    void PracticeStarted();
    void PracticeStopped();
    // A display chosen in the settings while practice runs shows it, as it would had it been open
    // since practice started.
    void DisplayChosen();
    // The rows only, after a passing.
    void UpdatePassing();
    // The titles and the whole table.
    void Redraw();

private:
    void Show();
    void Open();
    void DrawRows(const std::vector<PracticeTimer::Record>& records);
    static std::string CellText(uint8_t id, const DriverPracticeData& record, int rank);

    // From practice's start to its stop; only the display queue touches it.
    bool running = false;
};

extern PracticeDisplayController gPracticeDisplayController;
