/*
 * Turns a gap into its display text; whole laps win, so timeBehind matters only when lapsBehind is
 * below 1.
 */
#include "output/fields/RaceGap.h"

#include "runtime/helpers/NumberFunctions.h"

std::string RaceGap::GetText() const {
    if (lapsBehind >= 1)
        return "+ " + std::to_string(lapsBehind) + (lapsBehind > 1 ? " Laps" : " Lap");
    if (timeBehind < 0)
        return " - ";
    char seconds[32];
    FormatFixed(seconds, sizeof seconds, timeBehind, 2, 2);
    return std::string("+ ") + seconds;
}
