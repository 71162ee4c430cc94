#pragma once

#include <cstdint>

// Where a driver moved by Meeting::MoveDriverToRace was before; 255 and 255 for nowhere.
struct CarPosition {
    uint8_t race = 255;
    uint8_t slot = 255;
};

// What the Sort button of the drivers screen may do (Meeting::GetSortState).
enum SortState : uint8_t {
    SortState_SortHeats = 0,
    SortState_SortFinals = 1,
    SortState_QualifyingIncomplete = 2,
    SortState_FinalsUnderWay = 3,
    SortState_NoQualifyingRounds = 4,
    SortState_NothingToSort = 5,
};
