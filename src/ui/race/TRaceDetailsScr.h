#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QFrame>

#include "timing/DisplayRequests.h"

class QGridLayout;
class QLabel;
class TLamp;

// The race screen's details of the selected race: class, race, round, lengths, the clock, the
// start order and the ten start-light lamps.
class TRaceDetailsScr : public QFrame {
public:
    static constexpr int cLampCount = 10;

    explicit TRaceDetailsScr(QWidget* parent);

    // Every label back to its first text.
    void Reset();
    // The race and round (both from 0) and the 100 car slots in start order, 255 for none.
    void ShowRace(uint8_t race, uint8_t round, const uint8_t* startOrder);
    // The round shown with the count of rounds in force, which the Meeting screen may have changed
    // since the race was shown; "0 of 0" stays while no race is shown.
    void ShowRoundCount();
    // The clock's seconds and the lamps for the state.
    void ShowClock(RaceDisplayState state, int32_t seconds);

    QColor GetLightsColour() const { return lightsColour; }
    uint8_t GetLitRows() const { return litRows; }

private:
    QLabel* AddBox(int row, int col, const char* caption, const char* name);
    void ShowLights(RaceDisplayState state, int32_t seconds);

    QGridLayout* boxes;
    QLabel* ClassLabel;
    QLabel* RaceNoLabel;
    QLabel* RoundNoLabel;
    QLabel* LengthLabel;
    QLabel* MinLapLabel;
    QLabel* LastLapLabel;
    QLabel* TimeLabel;
    QLabel* StartOrderLabel;
    QLabel* TimeLabelBig;
    QLabel* FinalLetterLabel;
    QLabel* RaceNoLargeLabel;
    QFrame* LightsPanel;
    TLamp* lights[cLampCount];
    QColor lightsColour;
    uint8_t litRows = 0;
    std::optional<uint8_t> shownRound;
};
