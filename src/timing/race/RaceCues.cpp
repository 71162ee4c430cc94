/*
 * Defines the three race cue calls with bodies that do nothing.
 */
#include "timing/race/RaceCues.h"

namespace RaceCues {

void LapBeep(uint8_t) {}
void CarFinished(uint8_t) {}
void ErrorBeep() {}

}  // namespace RaceCues
