#include "model/meeting/RacesRun.h"

namespace {

constexpr uint32_t Bit(uint8_t race) { return uint32_t(1) << race; }

}  // namespace

bool RacesRun::Has(uint8_t meetingRound, uint8_t race) const {
    return meetingRound < cMaxNoOfMeetingRounds && race < RaceTable::cMaxNoOfRaces &&
           (rounds[meetingRound] & Bit(race)) != 0;
}

void RacesRun::Add(uint8_t meetingRound, uint8_t race) {
    if (meetingRound < cMaxNoOfMeetingRounds && race < RaceTable::cMaxNoOfRaces)
        rounds[meetingRound] |= Bit(race);
}

void RacesRun::Forget(uint8_t race) {
    if (race < RaceTable::cMaxNoOfRaces)
        for (uint32_t& round : rounds)
            round &= ~Bit(race);
}

void RacesRun::Reorder(const uint8_t (&order)[RaceTable::cMaxNoOfRaces]) {
    for (uint32_t& round : rounds) {
        uint32_t moved = round;
        for (uint8_t j = 0; j < RaceTable::cMaxNoOfRaces && order[j] != RaceTable::cNone; ++j) {
            if (order[j] >= RaceTable::cMaxNoOfRaces)
                continue;
            moved = (moved & ~Bit(j)) | ((round & Bit(order[j])) != 0 ? Bit(j) : 0);
        }
        round = moved;
    }
}
