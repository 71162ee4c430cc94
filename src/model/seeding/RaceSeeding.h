#pragma once

#include <cstdint>

// Where a driver moved by Meeting::MoveDriverToRace was before; 255 and 255 for nowhere.
struct CarPosition {
    uint8_t race = 255;
    uint8_t slot = 255;
};

// What the Sort button of the drivers screen may do (Meeting::GetSortState, its one source; the drivers
// screen's Sort its one reader, which asks on 2, 3 and 4 before it sorts).
enum SortState : uint8_t {
    // Qualifying at its first race, no heat of the round run.
    SortState_SortHeats = 0,
    // Qualifying's rounds all over, whichever race is next; or the finals at their first race, none run.
    SortState_SortFinals = 1,
    // Qualifying past its first race, or a heat of its round run, with a round still to run.
    SortState_QualifyingIncomplete = 2,
    // The finals past their first race, or a final of the leg run.
    SortState_FinalsUnderWay = 3,
    // Qualifying without qualifying rounds.
    SortState_NoQualifyingRounds = 4,
    SortState_NothingToSort = 5,
};
