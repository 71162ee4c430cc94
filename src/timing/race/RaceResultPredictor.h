#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/meeting/BasicResult.h"
#include "model/settings/RaceDuration.h"

class DriverRaceData;

// Predicts every car's final result from its pace, whether the driver is on course to beat his best
// result of the meeting, and the place he would then take in his class; for a lap race also the
// race's total time. Called with the lap counter's lock held.
class RaceResultPredictor {
public:
    static constexpr uint8_t cClassCount = 12;

    // Stores the race's values and rebuilds the class rankings.
    void Setup(uint8_t round, const RaceDuration& raceLength, uint8_t resultMode);
    // The ranking of each archive class over the rounds up to the race's, with each driver's class
    // position; an error ends the rebuild at that class.
    void Refill();
    // After a counted crossing of car.
    void Update(const std::vector<std::shared_ptr<DriverRaceData>>& runningOrder, DriverRaceData* car);
    // Hundredths; 0 until a lap race's leader has a lap.
    uint32_t GetPredictedRaceTime() const { return predictedRaceTime; }

private:
    // A class's best result of one member; a car is placed among the others, not behind itself.
    struct RankedBest {
        uint16_t member;
        BasicResult best;
    };

    uint8_t round = 0;
    RaceDuration raceLength;
    uint8_t resultMode = 0;
    uint32_t predictedRaceTime = 0;
    std::vector<RankedBest> classLists[cClassCount];
};

extern RaceResultPredictor gRaceResultPredictor;
