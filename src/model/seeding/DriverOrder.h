#pragma once

#include <cstdint>

// The kind of ordered driver list the meeting builds (Meeting::MakeDriverSorter); every screen,
// report and announcement that shows drivers in an order names one.
enum DriverOrder : uint8_t {
    DriverOrder_HeatResult = 0,
    DriverOrder_FinalLegResult = 1,
    DriverOrder_OverallQualifying = 2,
    DriverOrder_StartOrder = 3,
    DriverOrder_FinalsOverall = 4,
    DriverOrder_QualifyingWithResults = 5,
    DriverOrder_FinalsOverallPoints = 6,
    DriverOrder_FinalLegPoints = 7,
    DriverOrder_Unordered = 8,
    DriverOrder_KeepRaces = 9,
    DriverOrder_CarNumber = 10,
    DriverOrder_Name = 11,
    DriverOrder_Ability = 12,
    DriverOrder_ArchiveClass = 13,
    DriverOrder_MemberNumber = 14,
    DriverOrder_Random = 15,
    DriverOrder_UnorderedList = 16,
    DriverOrder_NameList = 17,
    DriverOrder_Count = 18,
};

// The points functions handed to the sorters; they follow the meeting's rules type.
// Qualifying: rules types 1 and 2 give the winner 0 and every other place its position + 1;
// the others position + 1.
uint16_t QualifyingPointsForPosition(uint16_t position);
// Finals: rules type 1 gives 10 minus the position for the first ten, then 0; others position + 1.
uint16_t FinalPointsForPosition(uint16_t position);
// 1 when a ranks first, 0 when b does, 2 when equal.
uint8_t ComparePointsLowWins(uint16_t a, uint16_t b);
// Rules type 1: more points rank first; other rules types: fewer.
uint8_t CompareFinalPoints(uint16_t a, uint16_t b);
