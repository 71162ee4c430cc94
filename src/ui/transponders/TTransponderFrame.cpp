/*
 * Lays out one fixed-size cell: a vertical strength bar on the left, the number beside it and the
 * battery state below. A new cell is greyed with an empty bar; ShowHit enables it, marks it in use
 * and fills it from a passing. Row numbers and transponder numbers share one field and one label,
 * so GetTransponder is a transponder's number only once IsInUse is true. That flag stays set for
 * the life of the cell.
 */
#include "ui/transponders/TTransponderFrame.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, bool bold, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    } else {
        // Both value labels end at x = 112 (46 + 66 and 73 + 39), so right-aligned texts line up
        // under each other.
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

// The label's text in the colour; an invalid colour gives back the window-text colour.
void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->parentWidget()->palette();
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}

TTransponderFrame::TTransponderFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName("TransponderFrame");
    setFixedSize(cWidth, cHeight);
    setFrameShape(QFrame::StyledPanel);
    // The labels must fit the cell's 42 pixels whatever the desktop's font.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    TrStrengthBar = new QProgressBar(this);
    TrStrengthBar->setObjectName("TrStrengthBar");
    TrStrengthBar->setOrientation(Qt::Vertical);
    TrStrengthBar->setTextVisible(false);
    TrStrengthBar->setToolTip("Transponder Strength");
    TrStrengthBar->setGeometry(3, 3, 14, cHeight - 6);
    TrNoLabel = MakeLabel(this, "TrNoLabel", "No:", true, {21, 4, 26, 16});
    TrNoValue = MakeLabel(this, "TrNoValue", "", false, {46, 4, 66, 16});
    BatteryLabel = MakeLabel(this, "BatteryLabel", "Battery:", true, {21, 22, 52, 16});
    BatteryValue = MakeLabel(this, "BatteryValue", "", false, {73, 22, 39, 16});
    ShowUnused();
}

void TTransponderFrame::EnableAll(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{TrStrengthBar, TrNoLabel, TrNoValue, BatteryLabel, BatteryValue})
        control->setEnabled(enabled);
}

void TTransponderFrame::ShowUnused()
{
    TrStrengthBar->setValue(0);
    EnableAll(false);
}

void TTransponderFrame::SetRowNumber(uint32_t number)
{
    transponder = number;
    TrNoValue->setText(QString::number(number));
}

void TTransponderFrame::ShowHit(const TimerHit& hit)
{
    EnableAll(true);
    TrStrengthBar->setValue(0);
    inUse = true;
    SetRowNumber(hit.transponder);
    TrStrengthBar->setMaximum(100);
    // QProgressBar ignores a value above its maximum, so an uncapped strength of 130 would leave
    // the bar at the 0 set above; capped, it shows full.
    TrStrengthBar->setValue(std::min<int>(hit.status.signalStrength, 100));
    switch (hit.status.battery) {
        case TransponderStatus::cBatteryGood:
            BatteryValue->setText("Okay");
            SetTextColour(BatteryValue, QColor(0x00, 0x80, 0x00));
            break;
        case TransponderStatus::cBatteryLow:
            BatteryValue->setText("Low");
            SetTextColour(BatteryValue, QColor(0xFF, 0x00, 0x00));
            break;
        default:
            BatteryValue->setText("???");
            SetTextColour(BatteryValue, QColor());
            // EnableAll has just enabled these two, so an unknown battery state greys them again;
            // the next hit enables them before looking at its own state.
            BatteryLabel->setEnabled(false);
            BatteryValue->setEnabled(false);
    }
}
