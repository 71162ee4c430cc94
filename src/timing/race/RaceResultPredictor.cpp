/*
 * Projects a car's race result and the class place it would earn. Setup keeps the race's values
 * and has Refill build a ranking per class from the drivers' best results; Update then sets a
 * car's prediction and walks its class ranking to find the place. Setup therefore has to run
 * before Update, and a best result gained later counts only after another Refill.
 */
#include "timing/race/RaceResultPredictor.h"

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/DriverOrder.h"
#include "runtime/errors/VantrelException.h"
#include "timing/race/DriverRaceData.h"

RaceResultPredictor gRaceResultPredictor;

void RaceResultPredictor::Setup(uint8_t newRound, const RaceDuration& newRaceLength, uint8_t newResultMode) {
    round = newRound;
    raceLength = newRaceLength;
    resultMode = newResultMode;
    Refill();
}

void RaceResultPredictor::Refill() {
    constexpr uint8_t cLastRound = Driver::cMaxNoOfMeetingRounds - 1;
    try {
        for (uint8_t classIndex = 0; classIndex < cClassCount; classIndex++) {
            std::vector<RankedBest>& list = classLists[classIndex];
            // Emptied before the fetch, so a class whose fetch fails is left without a ranking,
            // not with an old one.
            list.clear();
            std::vector<Driver*> drivers;
            gMeeting.GetSortedDrivers(DriverOrder_QualifyingWithResults, drivers, Meeting::cNone, round, classIndex);
            for (size_t i = 0; i < drivers.size(); i++) {
                // The class position counts drivers without a result too; the ranking takes only
                // those that have one.
                drivers[i]->SetClassPosition(static_cast<int16_t>(i));
                if (drivers[i]->HasResultInRange(0, cLastRound)) {
                    const BasicResult& best = drivers[i]->GetBestResult(resultMode, 0, cLastRound);
                    list.push_back({drivers[i]->GetMemberNumber(),
                                    BasicResult(best.GetLaps(), best.GetTime(), best.GetBestLap())});
                }
            }
        }
    } catch (const VantrelException&) {
        // The classes after the failing one keep their earlier rankings.
    }
}

void RaceResultPredictor::Update(const std::vector<std::shared_ptr<DriverRaceData>>& runningOrder,
                                 DriverRaceData* car) {
    if (!car || runningOrder.empty())
        return;
    uint32_t length;
    if (raceLength.IsByLaps()) {
        // Ten laps at a leader's average of 1520 hundredths predict 15200, or 152 s.
        predictedRaceTime = static_cast<uint32_t>(raceLength.GetLaps() * runningOrder.front()->GetAverageLap());
        length = predictedRaceTime;
    } else {
        length = raceLength.GetSeconds() * 100;
    }
    car->SetPrediction(length);
    car->UpdateImprovementPrediction();

    uint16_t member = car->GetMemberNumber();
    if (member == 0 || !gArchive.MemberExists(member))
        return;
    uint8_t classIndex = gArchive.GetMember(member).GetClass();
    if (classIndex >= cClassCount)
        return;
    // Zero-based place: behind two better bests it is 2. An equal best also counts as ahead.
    uint16_t position = 0;
    for (const RankedBest& other : classLists[classIndex]) {
        if (other.member == member)
            continue;
        if (car->GetPrediction().Compare(&other.best, resultMode) == BasicResult::cBetter)
            break;
        position++;
    }
    car->SetPredictedPosition(position);
}
