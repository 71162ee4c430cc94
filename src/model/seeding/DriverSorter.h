#pragma once

#include <cstdint>
#include <vector>

#include "model/meeting/DriverFilter.h"
#include "model/seeding/RoundPoints.h"

class Driver;

// The primary key of an ordering (Driver::Compare).
enum DriverSortType : uint8_t {
    DriverSortType_BestResult = 0,
    DriverSortType_RoundPoints = 1,
    DriverSortType_BestLap = 2,
    DriverSortType_None = 3,
    DriverSortType_FinalThenPoints = 4,
    DriverSortType_Ability = 5,
    DriverSortType_Name = 6,
    DriverSortType_CarNumber = 7,
    DriverSortType_ArchiveClass = 8,
    DriverSortType_MemberNumber = 9,
    DriverSortType_Random = 10,
};

// What decides between drivers the key finds equal (Driver::CompareTieBreak).
enum DriverTieBreak : uint8_t {
    DriverTieBreak_None = 0,
    DriverTieBreak_QualifyingPosition = 1,
    DriverTieBreak_BestPoints = 2,
    DriverTieBreak_Countback = 3,
    DriverTieBreak_TotalAllRounds = 4,
    DriverTieBreak_TotalCountingRounds = 5,
    DriverTieBreak_BestRound = 6,
    DriverTieBreak_SingleBestPoints = 7,
    DriverTieBreak_Name = 8,
    DriverTieBreak_FTD = 9,
    DriverTieBreak_Count = 10,
};

enum PointsMode : uint8_t {
    PointsMode_None = 0,
    PointsMode_PerRace = 1,
    PointsMode_WholeList = 2,
};

// Orders a list of drivers by a key and two tie-breaks over a range of rounds, optionally awarding
// round points first. Lives for one ordering; the drivers are not owned.
class DriverSorter {
public:
    explicit DriverSorter(const std::vector<Driver*>& drivers);

    void SetSortType(uint8_t type) { sortType = type; }
    void SetTieBreak1(uint8_t tieBreak) { tieBreak1 = tieBreak; }
    void SetTieBreak2(uint8_t tieBreak) { tieBreak2 = tieBreak; }
    void SetIncludeWithoutResults(bool include) { includeWithoutResults = include; }
    void SetEmptyResultLastPlace(bool lastPlace) { emptyResultLastPlace = lastPlace; }
    void SetStartRound(uint8_t round) { startRound = round; }
    void SetStopRound(uint8_t round) { stopRound = round; }
    void SetCountingRounds(uint8_t count) { countingRounds = count; }
    void SetPointsMode(uint8_t mode, QueryPointsForPosFunction queryPoints, ComparePointsFunction comparePoints);

    // Keeps the drivers that match, in their order; a driver whose check raises is dropped.
    void Filter(const DriverFilter& filter);
    // Appends the ordered drivers to the (empty) output list.
    void Sort(std::vector<Driver*>& output);

    // The steps of Sort.
    void AwardRacePoints();
    void AwardListPoints();
    void AwardPoints(uint8_t start, uint8_t stop, uint8_t counting);
    void ClearPoints();
    void Insert(Driver* driver, std::vector<Driver*>& output);

    const std::vector<Driver*>& GetDrivers() const { return drivers; }

private:
    std::vector<Driver*> PointsCandidates() const;
    DriverSorter MakePointsSorter(const std::vector<Driver*>& list) const;

    std::vector<Driver*> drivers;
    uint8_t sortType = DriverSortType_None;
    uint8_t tieBreak1 = DriverTieBreak_None;
    uint8_t tieBreak2 = DriverTieBreak_None;
    bool includeWithoutResults = true;
    bool emptyResultLastPlace = false;
    uint8_t startRound = 0;
    uint8_t stopRound = 0;
    uint8_t countingRounds = 0;
    uint8_t pointsMode = PointsMode_None;
    QueryPointsForPosFunction pfQueryPointsForPos = nullptr;
    ComparePointsFunction pfComparePoints = nullptr;
};
