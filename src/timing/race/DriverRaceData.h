#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/meeting/BasicResult.h"
#include "model/settings/RaceDuration.h"
#include "output/fields/RaceGap.h"

// The live state of one car in the running race and the lap rules: how its first crossing starts it
// under each start type, which crossings count as laps, when it has finished, how cars rank while the
// race runs and how far a car is behind the leader. Times are hundredths since the start signal.
// Every call runs with the lap counter's lock held; the race-wide values are shared by the cars of
// the one race being timed.
class DriverRaceData : public BasicResult {
public:
    enum State : uint8_t { State_Waiting = 0, State_Running = 1, State_Finished = 2 };
    // The cues a crossing asks for, as sound kinds.
    static constexpr uint8_t cCueNone = 0;
    static constexpr uint8_t cCueLap = 8;
    static constexpr uint8_t cCuePredictiveLap = 9;
    static constexpr uint8_t cCueFinished = 11;
    static constexpr uint8_t cNone = 255;
    static constexpr uint16_t cNoPosition = 0xFFFF;

    // The race-wide values for the race about to be timed.
    static void BeginRace(const RaceDuration& raceLength, uint8_t minimumLap, uint8_t lastLapAllowance,
                          uint8_t resultMode);
    static uint32_t GetRunningCount();

    // A booked car; reads the driver's best result of the meeting so far and the member's name (the
    // race's members are locked while it runs), on the thread that owns the meeting and the archive.
    DriverRaceData(uint16_t memberNumber, uint8_t carIndex, uint8_t gridPosition);
    // The car of a transponder that belongs to no car of the race.
    explicit DriverRaceData(uint32_t transponder);

    // One crossing of the timing loop. VantrelException 4 for a lap under the minimum lap (only the
    // signal strength is kept). True when this crossing finished a lap race's distance first, which
    // the race timer must hear as its race-time-up.
    bool CrossedLoop(uint32_t passingTime, uint8_t signalStrength);
    // The cue of the last crossing, to the announcements and start lights; then none.
    void PlayPendingCue();
    // The predicted result over the race length in hundredths, then whether it beats the best so far.
    void SetPrediction(uint32_t raceLength);
    void UpdateImprovementPrediction();
    void SetPredictedPosition(uint16_t position) { predictedPosition = position; }
    // Finishes a running car whose last counted lap lies more than the last-lap allowance back.
    void CheckLastLap(uint32_t raceSeconds);
    // At the lap counter's stop: the best result again (it now holds this race), then finished.
    void EndRace();
    void LoadPreviousBest();

    // 1 when a ranks before b in the running order, else 0.
    static int CompareRunning(const DriverRaceData* a, const DriverRaceData* b);
    // Behind the leader: exactly one of laps and time set when there is a leader.
    RaceGap GetGap(const DriverRaceData* leader) const;

    uint8_t GetState() const { return state; }
    uint8_t GetPendingCue() const { return pendingCue; }
    uint32_t GetLastCountedTime() const { return lastCountedTime; }
    uint32_t GetLastHitTime() const { return lastHitTime; }
    uint32_t GetLastLapTime() const { return lapTimes.empty() ? 0 : lapTimes.back(); }
    float GetAverageLap() const;
    bool GetImproved() const { return improved != 0; }
    bool IsPredictedImprovement() const { return predictedImprovement != 0; }
    uint16_t GetPredictedPosition() const { return predictedPosition; }
    uint16_t GetClassPosition() const { return classPosition; }
    uint8_t GetLastSignalStrength() const { return lastSignalStrength; }
    uint16_t GetMemberNumber() const { return memberNumber; }
    uint8_t GetCarIndex() const { return carIndex; }
    uint8_t GetGridPosition() const { return gridPosition; }
    uint32_t GetStartTime() const { return startTime; }
    uint32_t GetTransponder() const { return transponder; }
    void SetTransponder(uint32_t value) { transponder = value; }
    const std::vector<uint32_t>& GetLapTimes() const { return lapTimes; }
    const BasicResult& GetPreviousBest() const { return previousBest; }
    const BasicResult& GetPrediction() const { return prediction; }

    // The member's name, "Transponder %i" or "Unknown Transponder".
    std::string GetNameText() const;
    // "%iF" when finished, "??" without a car slot, else the car number.
    std::string GetCarText() const;
    // "P%i", "" for none.
    std::string GetClassPositionText() const;
    std::string GetPredictedPositionText() const;
    std::string GetPreviousBestText() const { return previousBest.GetResultText(); }
    std::string GetPredictedResultText() const { return prediction.GetResultText(); }

private:
    // The values of one race, shared by all its cars.
    struct RaceWide {
        // Wide enough for every car a race can have: a count that wrapped to 0 would end the race.
        uint32_t runningCount = 0;
        bool lapCounted = false;
        bool firstCrossingsNotLaps = false;
        bool firstLapCountsForBest = true;
        bool leaderFinished = false;
        RaceDuration raceLength;
        uint8_t minimumLap = 0;
        uint8_t lastLapAllowance = 0;
        uint8_t resultMode = 0;
    };
    static RaceWide race;

    void CrossedLoopAndNotYetStarted(uint32_t h);
    void CrossedLoopAndAlreadyStarted(uint32_t h, bool& leaderFinishedNow);
    void ApplyGridRule(uint32_t h);
    void StartCar(uint32_t t);
    bool AddLap(uint32_t h);
    bool HasFinished(bool& leaderFinishedNow);
    void Finish();
    int CarNumber() const { return carIndex + 1; }

    uint16_t memberNumber = 0;
    std::optional<std::string> memberName;  // absent when the archive has no such member
    uint8_t gridPosition = cNone;
    uint8_t carIndex = cNone;
    uint32_t transponder = 0;
    uint8_t state = State_Waiting;
    uint8_t pendingCue = cCueNone;
    BasicResult previousBest;
    BasicResult prediction;
    uint16_t classPosition = cNoPosition;
    uint16_t predictedPosition = cNoPosition;
    uint8_t improved = 0;
    uint8_t predictedImprovement = 0;
    uint8_t lastSignalStrength = 0;
    uint32_t startTime = 0;
    uint32_t lastCountedTime = 0;
    uint32_t lastHitTime = 0;
    std::vector<uint32_t> lapTimes;
};
