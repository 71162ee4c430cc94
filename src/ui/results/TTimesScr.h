#pragma once

#include <cstdint>

#include "ui/kit/VantrelBaseScr.h"

class QLabel;
class TVantrelStringGrid;

// The times page at the bottom of the drivers screen: one booked driver's laps and race time in
// every qualifying round and final leg, corrected in place.
class TTimesScr : public TVantrelBaseScr {
public:
    explicit TTimesScr(QWidget* owner);

    // 0 shows no one; a member who is not booked leaves the page empty and disabled.
    void ShowDriver(uint16_t member);

private:
    // A cell stores when its editor closes, so a refused value never leaves a prefix stored.
    void CommitCell(int col, int row);
    void ShowResult(int row);
    void SetPageEnabled(bool enabled);

    QLabel* TimesLabel;
    TVantrelStringGrid* TimesGrid;
    uint16_t memberNo = 0;
    bool filling = false;
    bool committing = false;
};
