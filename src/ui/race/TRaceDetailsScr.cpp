/*
 * Shows the details of one race beside its clock and a panel of start lamps. ShowRace fills the
 * labels from the meeting, while ShowClock updates both time displays and passes state and seconds
 * on to the lamps. The round shown is remembered so that its total can be refreshed alone, and the
 * lamps' last colour and row count are remembered to avoid needless repainting. Races and rounds
 * count from zero inside and from one on screen.
 */
#include "ui/race/TRaceDetailsScr.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/trace/CheckAssertion.h"
#include "ui/race/TLamp.h"

namespace {

const QColor cLampOff(0x80, 0x80, 0x80);
constexpr int cLampRows = 5;
constexpr const char* cFirstStartOrder = "1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9 - 10";

QString Duration(int32_t seconds, int width, bool compact)
{
    char text[32];
    FormatDuration(text, sizeof text, seconds, width, compact);
    return text;
}

QLabel* BigLabel(QWidget* parent, const char* name, int pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

// Every state other than the three named gives green, so ShowLights checks the range before
// calling this.
QColor StateColour(RaceDisplayState state)
{
    switch (state) {
    case RaceDisplayState_None:
        return cLampOff;
    case RaceDisplayState_Stopped:
        return QColor(0xFF, 0x31, 0x31);
    case RaceDisplayState_Countdown:
        return QColor(0xED, 0xF7, 0x49);
    default:
        return QColor(0x31, 0xD6, 0x31);
    }
}

}

TRaceDetailsScr::TRaceDetailsScr(QWidget* parent) : QFrame(parent), lightsColour(cLampOff)
{
    setObjectName("RaceDetailsScr");
    // Must exist before the first AddBox call, which places its labels in it.
    boxes = new QGridLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setVerticalSpacing(2);
    ClassLabel = AddBox(0, 0, "Class:", "ClassLabel");
    RaceNoLabel = AddBox(1, 0, "Race:", "RaceNoLabel");
    RoundNoLabel = AddBox(2, 0, "Round:", "RoundNoLabel");
    LengthLabel = AddBox(0, 2, "Length:", "LengthLabel");
    MinLapLabel = AddBox(1, 2, "Min Lap:", "MinLapLabel");
    LastLapLabel = AddBox(2, 2, "Last Lap:", "LastLapLabel");
    TimeLabel = AddBox(3, 2, "Time:", "TimeLabel");
    StartOrderLabel = AddBox(4, 0, "Start:", "StartOrderLabel");
    boxes->addWidget(StartOrderLabel, 4, 1, 1, 3);
    boxes->setColumnMinimumWidth(1, 150);
    boxes->setColumnMinimumWidth(3, 60);

    TimeLabelBig = BigLabel(this, "TimeLabelBig", 24);
    FinalLetterLabel = BigLabel(this, "FinalLetterLabel", 24);
    RaceNoLargeLabel = BigLabel(this, "RaceNoLargeLabel", 40);
    RaceNoLargeLabel->setMinimumWidth(70);
    auto* clock = new QVBoxLayout;
    clock->addWidget(TimeLabelBig);
    clock->addWidget(FinalLetterLabel);

    LightsPanel = new QFrame(this);
    LightsPanel->setObjectName("LightsPanel");
    LightsPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* lamps = new QGridLayout(LightsPanel);
    lamps->setContentsMargins(4, 2, 4, 2);
    lamps->setSpacing(1);
    for (int i = 0; i < cLampCount; ++i) {
        const std::string name = "Light" + std::to_string(i);
        lights[i] = new TLamp(LightsPanel, name.c_str(), cLampOff);
        // Two lamps to a row: lamp 7 sits in row 3, column 1. ShowLights uses the same i / 2 to
        // find a lamp's row.
        lamps->addWidget(lights[i], i / 2, i % 2);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addLayout(boxes);
    layout->addLayout(clock);
    layout->addWidget(RaceNoLargeLabel);
    layout->addWidget(LightsPanel);
    layout->addStretch(1);
    // Comes last because it writes to labels created above.
    Reset();
}

// Takes two grid columns, the caption in `col` and the value in the next, so boxes side by side
// start at columns 0 and 2.
QLabel* TRaceDetailsScr::AddBox(int row, int col, const char* caption, const char* name)
{
    auto* value = new QLabel(this);
    value->setObjectName(name);
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Text from the meeting is shown literally, even if it contains something that looks like
    // markup.
    value->setTextFormat(Qt::PlainText);
    boxes->addWidget(new QLabel(caption, this), row, col, Qt::AlignRight);
    boxes->addWidget(value, row, col + 1);
    return value;
}

// Leaves the lamps alone; they change only through ShowLights.
void TRaceDetailsScr::Reset()
{
    ClassLabel->setText("None");
    RaceNoLabel->setText("0 of 0");
    RaceNoLargeLabel->setText("0");
    // With no round remembered, ShowRoundCount leaves the "0 of 0" below in place.
    shownRound.reset();
    RoundNoLabel->setText("0 of 0");
    LastLapLabel->setText("0s");
    TimeLabelBig->setText("00:00");
    LengthLabel->setText("0m");
    MinLapLabel->setText("0s");
    TimeLabel->setText("0s");
    FinalLetterLabel->clear();
    StartOrderLabel->setText(cFirstStartOrder);
}

// `startOrder` must point to at least Race::cMaxNoOfCars entries. Title, length and lap limits
// come from the meeting's current race, not from the `race` argument, so the two should agree.
void TRaceDetailsScr::ShowRace(uint8_t race, uint8_t round, const uint8_t* startOrder)
{
    ClassLabel->setText(QText(gMeeting.GetCurrentRaceTitle()));
    // Cleared first, so no letter from an earlier final remains outside the finals.
    FinalLetterLabel->clear();
    if (gMeeting.GetPhase() == MeetingPhase_Finals)
        FinalLetterLabel->setText(QString(QChar::fromLatin1(gMeeting.GetRace(race).GetFinalLetter())));
    LengthLabel->setText(QText(gMeeting.GetCurrentRaceLength().GetText()));
    MinLapLabel->setText(Duration(gMeeting.GetCurrentMinLap(), 0, true));
    LastLapLabel->setText(Duration(gMeeting.GetCurrentLastLap(), 0, true));
    RaceNoLabel->setText(QString("%1 of %2").arg(race + 1).arg(gMeeting.GetNoOfRaces()));
    RaceNoLargeLabel->setText(QString::number(race + 1));
    shownRound = round;
    ShowRoundCount();
    QStringList order;
    // Unused places are skipped without leaving a gap: entries 2, none, 0 give "3 - 1".
    for (int i = 0; i < Race::cMaxNoOfCars; ++i)
        if (startOrder[i] != Race::cNone)
            order << QString::number(startOrder[i] + 1);
    StartOrderLabel->setText(order.join(" - "));
}

// Can be called alone when the number of rounds changes; it does nothing until a race has been
// shown.
void TRaceDetailsScr::ShowRoundCount()
{
    if (shownRound)
        RoundNoLabel->setText(QString("%1 of %2").arg(*shownRound + 1).arg(gMeeting.GetRoundsInPhase()));
}

void TRaceDetailsScr::ShowClock(RaceDisplayState state, int32_t seconds)
{
    TimeLabel->setText(Duration(seconds, 2, true));
    TimeLabelBig->setText(Duration(seconds, 2, false));
    ShowLights(state, seconds);
}

void TRaceDetailsScr::ShowLights(RaceDisplayState state, int32_t seconds)
{
    if (!VANTREL_CHECK(state <= RaceDisplayState_Finishing))
        return;
    const QColor colour = StateColour(state);
    // Below ten seconds the lit rows shrink by one every two seconds: 9 gives 5 rows, 8 and 7 give
    // 4, 2 and 1 give 1, and 0 gives none. The max() keeps a negative time at zero rows. Other
    // states, and longer countdowns, use all five.
    const int rows = state == RaceDisplayState_Countdown && seconds < 10 ? std::max(seconds + 1, 0) / 2 : cLampRows;
    // Clock updates often leave the lamps unchanged, and setting a colour would repaint each one.
    if (colour == lightsColour && rows == litRows)
        return;
    // The lamps light from the bottom row up.
    const int firstLitRow = cLampRows - rows;
    // With two rows lit, the first lit row is 3, so lamps 6 to 9 take the colour and the rest go
    // grey.
    for (int i = 0; i < cLampCount; ++i)
        lights[i]->SetColour(i / 2 >= firstLitRow ? colour : cLampOff);
    lightsColour = colour;
    litRows = static_cast<uint8_t>(rows);
}
