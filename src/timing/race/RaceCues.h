/*
 * Declares three race cue calls that return nothing to the caller.
 */
#pragma once

#include <cstdint>

namespace RaceCues {

void LapBeep(uint8_t kind);
void CarFinished(uint8_t carIndex);
void ErrorBeep();

}  // namespace RaceCues
