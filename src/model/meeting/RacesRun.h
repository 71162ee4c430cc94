#pragma once

#include <array>
#include <cstdint>

#include "model/meeting/RaceTable.h"

// The races of the race table that have run in each meeting round: a race whose end, or the
// operator's Stop, stored its results, whatever its cars did. The meeting file does not hold it,
// so a load recalls what the results tell (Meeting::RecallRacesRun).
class RacesRun {
public:
    static constexpr uint8_t cMaxNoOfMeetingRounds = 15;

    bool Has(uint8_t meetingRound, uint8_t race) const;
    void Add(uint8_t meetingRound, uint8_t race);
    // The race was emptied: whatever is placed there later is another heat, in every round.
    void Forget(uint8_t race);
    // Race j is now the old race order[j], until 255; each race takes its marks along.
    void Reorder(const uint8_t (&order)[RaceTable::cMaxNoOfRaces]);
    // The heats were made anew.
    void Clear() { rounds.fill(0); }

private:
    // One bit per race, for each meeting round.
    std::array<uint32_t, cMaxNoOfMeetingRounds> rounds{};
};
