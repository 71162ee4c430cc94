#pragma once

#include <cstdint>

#include <QFrame>

#include "hardware/TimerInterface.h"

class QLabel;
class QProgressBar;

// One cell of the transponder test: a transponder's number, its signal strength as a bar and its
// battery state; a free cell shows its row number greyed.
class TTransponderFrame : public QFrame {
public:
    static constexpr int cWidth = 116;
    static constexpr int cHeight = 42;

    explicit TTransponderFrame(QWidget* parent);

    void ShowUnused();
    void SetRowNumber(uint32_t number);
    void ShowHit(const TimerHit& hit);

    uint32_t GetTransponder() const { return transponder; }
    bool IsInUse() const { return inUse; }

private:
    void EnableAll(bool enabled);

    QProgressBar* TrStrengthBar;
    QLabel* TrNoLabel;
    QLabel* TrNoValue;
    QLabel* BatteryLabel;
    QLabel* BatteryValue;
    uint32_t transponder = 0;
    bool inUse = false;
};
