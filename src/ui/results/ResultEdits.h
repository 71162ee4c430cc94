#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

class Driver;
class RaceResult;

// What the results dialog and the times page share: the names of the meeting's rounds, the
// result being corrected and the forms its values are typed and shown in.

// Qualifying rounds, then final legs: "Round 1", "Round 2", ..., then the word for a final and 1, 2, ...
QStringList RoundNames();

// The driver's result of that meeting round, to be corrected: code 30 while the driver's heat runs,
// since the race timer writes the result then.
RaceResult& EditableResult(Driver& driver, uint8_t round);

// A typed lap count, taken whole: 0 when the text is no number; InvalidValueException ("number of laps")
// beyond 16 bits, which would otherwise store the remainder.
uint16_t TypedLaps(const QString& text);

// Hundredths as seconds with two decimals.
QString TimeText(uint32_t hundredths);
