/*
 * Turns the loop crossings of one car into a start, counted laps and a finish, and ranks the car
 * against others. CrossedLoop acts by state: a waiting car is started by the rule of the meeting's
 * start type, a running car gets a lap and is tested for its finish, and a finished car only has
 * its signal strength noted. The static race values tie the cars together, since the first car's
 * crossing or finish decides how later ones are treated, and BeginRace must reset them before a
 * race's cars are made. A crossing leaves its sound in pendingCue until PlayPendingCue sends and
 * clears it.
 */
#include "timing/race/DriverRaceData.h"

#include <cstdio>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/DebugTrace.h"
#include "timing/devices/AudioOut.h"
#include "timing/devices/LightsControl.h"

DriverRaceData::RaceWide DriverRaceData::race;

namespace {

constexpr uint8_t cStartStaggered = 0;
constexpr uint8_t cStartGrid = 1;
constexpr uint8_t cStartRolling = 2;
// A car's own start comes within a minute of the start signal; a first crossing later than that
// is taken as a start at the signal.
constexpr uint32_t cLatestOwnStart = 6000;
// The loop lies inside the grid when the first car crosses it within two seconds of the start.
constexpr uint32_t cLoopInGridWindow = 200;

// Positions count from 0, so 0 reads "P1".
std::string PositionText(uint16_t position) {
    return position == DriverRaceData::cNoPosition ? std::string() : "P" + std::to_string(position + 1);
}

}  // namespace

void DriverRaceData::BeginRace(const RaceDuration& raceLength, uint8_t minimumLap, uint8_t lastLapAllowance,
                               uint8_t resultMode) {
    // Replacing the whole struct also clears the running count and the grid and finish flags of
    // the race before.
    race = RaceWide{};
    race.raceLength = raceLength;
    race.minimumLap = minimumLap;
    race.lastLapAllowance = lastLapAllowance;
    race.resultMode = resultMode;
}

uint32_t DriverRaceData::GetRunningCount() {
    return race.runningCount;
}

DriverRaceData::DriverRaceData(uint16_t memberNumber, uint8_t carIndex, uint8_t gridPosition)
    : memberNumber(memberNumber), gridPosition(gridPosition), carIndex(carIndex) {
    if (memberNumber != 0 && gArchive.MemberExists(memberNumber))
        memberName = gArchive.GetMember(memberNumber).GetName();
    LoadPreviousBest();
}

DriverRaceData::DriverRaceData(uint32_t transponder) : transponder(transponder) {}

void DriverRaceData::LoadPreviousBest() {
    try {
        Driver& driver = gMeeting.GetDriver(memberNumber);
        if (driver.HasResultInRange(0, Driver::cMaxNoOfMeetingRounds - 1)) {
            const BasicResult& best = driver.GetBestResult(race.resultMode, 0, Driver::cMaxNoOfMeetingRounds - 1);
            previousBest = BasicResult(best.GetLaps(), best.GetTime(), best.GetBestLap());
        }
        classPosition = static_cast<uint16_t>(driver.GetClassPosition());
    } catch (const VantrelException&) {
        // An unbooked member keeps no best result and no class position.
    }
}

bool DriverRaceData::CrossedLoop(uint32_t passingTime, uint8_t signalStrength) {
    lastSignalStrength = signalStrength;
    bool leaderFinishedNow = false;
    if (state == State_Waiting)
        CrossedLoopAndNotYetStarted(passingTime);
    else if (state == State_Running)
        CrossedLoopAndAlreadyStarted(passingTime, leaderFinishedNow);
    return leaderFinishedNow;
}

void DriverRaceData::CrossedLoopAndNotYetStarted(uint32_t h) {
    DebugTrace("&&& DriverRaceData::CrossedLoopAndNotYetStarted. Car %i. Hit time %i", CarNumber(),
               static_cast<int>(h));
    switch (gMeeting.GetCurrentStartType()) {
    case cStartGrid:
        ApplyGridRule(h);
        break;
    case cStartStaggered:
        // Once a running car has counted a lap, a car first seen now is started at the signal
        // instead of at its own crossing, so its first lap holds all the time since then.
        StartCar(race.lapCounted ? 0 : h);
        break;
    case cStartRolling:
        StartCar(h);
        break;
    default:
        break;
    }
    // Set after the start rule, because AddLap in ApplyGridRule needs the old value, 0, to measure
    // a first crossing from the start signal.
    lastHitTime = h;
    pendingCue = cCueLap;
}

// The car that is alone in the running count after StartCar settles, through the race flags, what
// a first crossing means for those that follow. With a minimum lap of 10 s, a first car at 1500
// gets a lap, and so can the others. At 150, with the mid-grid setting on, it gets none, but later
// cars' first crossings are still tried as laps. At 500 it gets none and neither do they.
void DriverRaceData::ApplyGridRule(uint32_t h) {
    StartCar(0);
    if (race.runningCount != 1) {
        // The result is ignored on purpose of the rule: a first crossing under the minimum lap
        // still starts the car and raises no error.
        if (!race.firstCrossingsNotLaps)
            AddLap(h);
        return;
    }
    if (AddLap(h)) {
        // The loop lies well behind the grid: every first crossing is a lap, and none is a best lap.
        race.firstCrossingsNotLaps = false;
        race.firstLapCountsForBest = false;
        // AddLap ran while the flag could still be true and may have taken this lap as the best,
        // so it is taken back here.
        bestLap = 0;
    } else if (h <= cLoopInGridWindow && gSettings.GetEnableLoopInMidGrid()) {
        race.firstCrossingsNotLaps = false;
        race.firstLapCountsForBest = true;
    } else {
        race.firstCrossingsNotLaps = true;
        race.firstLapCountsForBest = true;
    }
}

void DriverRaceData::StartCar(uint32_t t) {
    DebugTrace("&&& DriverRaceData::StartCar. Car %i. Hit time %i", CarNumber(), static_cast<int>(t));
    // Exactly 6000 is still the car's own start; 6001 becomes 0.
    startTime = t > cLatestOwnStart ? 0 : t;
    state = State_Running;
    race.runningCount++;
}

// Two clocks are in use: startTime and lastHitTime count from the signal, lastCountedTime from the
// car's own start. With start 250, last counted 3000 and last hit 3250, a hit at 4750 gives
// elapsed 4500 and lap 1500; the 1500 since the last hit passes a 10 s minimum (1000), and
// lastCountedTime becomes 4500. A refused crossing changes nothing, so the next one is again
// measured from the last hit kept. The differences are signed, so a hit earlier than the last is
// refused instead of looking like a huge lap.
bool DriverRaceData::AddLap(uint32_t h) {
    DebugTrace("&&& DriverRaceData::AddLap. Car %i. Hit time %i. Start Time %i. Last Counted Time %i. Last Hit Time %i",
               CarNumber(), static_cast<int>(h), static_cast<int>(startTime), static_cast<int>(lastCountedTime),
               static_cast<int>(lastHitTime));
    int32_t elapsed = static_cast<int32_t>(h - startTime);
    int32_t lap = elapsed - static_cast<int32_t>(lastCountedTime);
    int32_t sinceLastHit = static_cast<int32_t>(h - lastHitTime);
    if (sinceLastHit < race.minimumLap * 100 || lap < 0) {
        DebugTrace("&&& DriverRaceData::AddLap. LAP NOT ADDED. Elapsed Time %i. Lap Time %i. MinLapCheck %i", elapsed,
                   lap, sinceLastHit);
        return false;
    }
    DebugTrace("&&& DriverRaceData::AddLap. Lap added okay. Elapsed Time %i. Lap Time %i. MinLapCheck %i", elapsed, lap,
               sinceLastHit);
    lapTimes.push_back(static_cast<uint32_t>(lap));
    laps++;
    lastCountedTime = static_cast<uint32_t>(elapsed);
    time = lastCountedTime;
    lastHitTime = h;
    // laps already includes this one, so firstLapCountsForBest can bar only the first lap.
    if ((bestLap == 0 || static_cast<uint32_t>(lap) < bestLap) && (laps > 1 || race.firstLapCountsForBest))
        bestLap = static_cast<uint32_t>(lap);
    return true;
}

void DriverRaceData::CrossedLoopAndAlreadyStarted(uint32_t h, bool& leaderFinishedNow) {
    DebugTrace("&&& DriverRaceData::CrossedLoopAndAlreadyStarted. Car %i. Hit time %i", CarNumber(),
               static_cast<int>(h));
    if (!AddLap(h))
        throw VantrelException(MessageCode_LapBelowMinimum);
    race.lapCounted = true;
    try {
        // Once set, improved stays set. A comparison that throws just leaves it unset, because the
        // finish test below must still run.
        if (!improved && Compare(&previousBest, race.resultMode) == cBetter)
            improved = 1;
    } catch (const VantrelException&) {
    }
    // An ordinary lap leaves pendingCue at none, so that UpdateImprovementPrediction can choose
    // its sound.
    if (HasFinished(leaderFinishedNow)) {
        Finish();
        pendingCue = cCueFinished;
    }
}

// In a timed race the car finishes with the first counted lap that reaches the length on its own
// clock: for 300 s, a lap ending at 29990 lets it go on and one at 30010 finishes it. In a lap
// race the first car to complete the distance sets leaderFinished, and after that each car
// finishes at its next counted lap, however few it has.
bool DriverRaceData::HasFinished(bool& leaderFinishedNow) {
    if (!race.raceLength.IsByLaps())
        return lastCountedTime >= race.raceLength.GetSeconds() * 100;
    if (race.leaderFinished)
        return true;
    if (laps < race.raceLength.GetLaps())
        return false;
    race.leaderFinished = true;
    leaderFinishedNow = true;
    return true;
}

// Must run once per running car, or the shared count goes wrong; both callers reach it only in
// State_Running.
void DriverRaceData::Finish() {
    state = State_Finished;
    race.runningCount--;
}

void DriverRaceData::CheckLastLap(uint32_t raceSeconds) {
    if (state != State_Running)
        return;
    // Race clock less the moment of the last counted lap: at 330 s with start 200 and last counted
    // 29500 it is 3300, which exceeds an allowance of 30 s. The clock has whole seconds, so a very
    // recent lap can give a negative value, which the signed type keeps small.
    int32_t sinceLastLap = static_cast<int32_t>(raceSeconds * 100 - startTime - lastCountedTime);
    if (race.lastLapAllowance * 100 < sinceLastLap)
        Finish();
}

void DriverRaceData::EndRace() {
    LoadPreviousBest();
    // The running count is left alone here; BeginRace resets it.
    state = State_Finished;
}

float DriverRaceData::GetAverageLap() const {
    return laps == 0 ? 0.0f : static_cast<float>(lastCountedTime) / static_cast<float>(laps);
}

void DriverRaceData::SetPrediction(uint32_t raceLength) {
    prediction.SetFromAverageLap(GetAverageLap(), raceLength, bestLap);
}

// Reads the prediction, so SetPrediction has to come first. In fastest-lap mode only a last lap
// that equals the car's best can count as an improvement, and a previous best of 0 means there was
// none to beat.
void DriverRaceData::UpdateImprovementPrediction() {
    if (race.resultMode == cModeFastestLap) {
        uint32_t previousBestLap = previousBest.GetBestLap();
        predictedImprovement = bestLap != 0 && GetLastLapTime() == bestLap &&
                               (previousBestLap > bestLap || previousBestLap == 0);
    } else {
        predictedImprovement = prediction.Compare(&previousBest, race.resultMode) == cBetter;
    }
    if (pendingCue == cCueNone) {
        bool finals = gMeeting.GetPhase() == MeetingPhase_Finals;
        pendingCue = predictedImprovement || finals ? cCueLap : cCuePredictiveLap;
    }
}

void DriverRaceData::PlayPendingCue() {
    if (pendingCue == cCueLap || pendingCue == cCuePredictiveLap) {
        gAudioOut.QueueSound(pendingCue);
    } else if (pendingCue == cCueFinished) {
        SoundData finished(SoundKind_CarFinished);
        finished.race = carIndex;
        gAudioOut.Enqueue(finished);
        gLightsControl.PostEvent(SoundKind_CarFinished, 0);
    }
    pendingCue = cCueNone;
}

int DriverRaceData::CompareRunning(const DriverRaceData* a, const DriverRaceData* b) {
    if (!b)
        return 1;
    int c = a->Compare(b, race.resultMode);
    if (c != cEqual)
        return c == cBetter ? 1 : 0;
    // With equal results, a car that has its own start time ranks before one that started later or
    // still waits: 200 comes before 350.
    if (a->state >= State_Running && a->startTime != 0 && (b->startTime > a->startTime || b->state == State_Waiting))
        return 1;
    if (a->state == b->state && a->startTime == b->startTime)
        return a->gridPosition < b->gridPosition ? 1 : 0;
    return 0;
}

RaceGap DriverRaceData::GetGap(const DriverRaceData* leader) const {
    if (!leader)
        return {};
    int16_t lapsBehind = static_cast<int16_t>(leader->laps - laps);
    // A car that has not yet had time to answer the leader's latest lap is not charged for it. Say
    // the leader has 10 laps at 30000 with a last lap of 2900. A car with 9 laps at 27600 drops
    // from 1 lap behind to 0, and its gap is taken at the leader's previous crossing: 27600 -
    // 27100 = 500. One with 8 laps at 26000 is 1 lap behind, and one with 10 laps at 30300 is 300
    // behind.
    if (lastCountedTime < leader->lastCountedTime)
        lapsBehind--;
    if (lapsBehind > 0)
        return {lapsBehind, -1};
    int32_t d = static_cast<int32_t>(lastCountedTime - leader->lastCountedTime);
    if (d >= 0)
        return {-1, d};
    return {-1, static_cast<int32_t>(lastCountedTime - (leader->lastCountedTime - leader->GetLastLapTime()))};
}

std::string DriverRaceData::GetNameText() const {
    if (memberName)
        return *memberName;
    if (transponder != 0)
        return "Transponder " + std::to_string(transponder);
    return "Unknown Transponder";
}

std::string DriverRaceData::GetCarText() const {
    if (carIndex == cNone)
        return "??";
    std::string number = std::to_string(CarNumber());
    return state == State_Finished ? number + "F" : number;
}

std::string DriverRaceData::GetClassPositionText() const {
    return PositionText(classPosition);
}

std::string DriverRaceData::GetPredictedPositionText() const {
    return PositionText(predictedPosition);
}
