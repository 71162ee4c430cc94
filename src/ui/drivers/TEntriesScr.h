#pragma once

#include "ui/kit/VantrelBaseScr.h"

class TVantrelStringGrid;

// The entries per class of the meeting: every class with a name or a booked driver.
class TEntriesScr : public TVantrelBaseScr {
public:
    explicit TEntriesScr(QWidget* owner);

    void OnScreenShown() override;

private:
    TVantrelStringGrid* TotalsGrid;
};
