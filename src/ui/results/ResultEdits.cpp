/*
 * Names the meeting's rounds, gives out a driver's result for correction and converts lap counts
 * and times between text and numbers. A name's place in RoundNames is its round index: with 3
 * qualifying rounds, entry 3 is the first final leg.
 */
#include "ui/results/ResultEdits.h"

#include "model/meeting/BasicResult.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "model/settings/RegionStrings.h"
#include "output/reports/CellTexts.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/VisualCheck.h"

QStringList RoundNames()
{
    QStringList names;
    for (int round = 1; round <= gMeeting.GetQualifyingRounds(); ++round)
        names << QString("Round %1").arg(round);
    const QString final = QText(GetRegionString(eRegionString_Final));
    for (int leg = 1; leg <= gMeeting.GetFinalRounds(); ++leg)
        names << QString("%1 %2").arg(final).arg(leg);
    return names;
}

RaceResult& EditableResult(Driver& driver, uint8_t round)
{
    if (driver.IsLocked())
        throw VantrelException(MessageCode_TimingRunning);
    // Handed out by reference, so the caller's changes need no separate store.
    return driver.GetRoundResult(round);
}

uint16_t TypedLaps(const QString& text)
{
    const long long laps = WholeNumber(text).value_or(0);
    // Tested before the cast, which would turn 65537 into 1.
    if (laps < 0 || laps > UINT16_MAX)
        throw InvalidValueException("number of laps", Clamped32(laps));
    return static_cast<uint16_t>(laps);
}

QString TimeText(uint32_t hundredths) { return QText(HundredthsText(static_cast<int32_t>(hundredths))); }
