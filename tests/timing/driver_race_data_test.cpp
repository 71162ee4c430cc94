/*
 * Checks what a loop crossing does to a car, whether it starts it, counts a lap, is refused or
 * finishes it, and how gaps, ranking, cues and texts follow from that. Begin builds the meeting,
 * sets the race's rules for all cars through BeginRace and then makes four fresh cars; the tests
 * feed them with CrossedLoop, giving a time and a signal strength. Crossing times are hundredths
 * of a second from the start of the race. The running count and other race state are shared
 * between the cars, so every new race has to go through Begin.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "support/ExceptionCode.h"
#include "support/RaceMeeting.h"
#include "timing/race/DriverRaceData.h"

namespace {

RaceDuration Seconds(uint32_t s) {
    return RaceLayout::RaceLengthSeconds(s);
}
RaceDuration Laps(uint16_t n) {
    return RaceLayout::RaceLengthLaps(n);
}

// A race of the given start type (the meeting's), with fresh cars 1 to 4 at grid positions 0 to 3.
class LapRules : public ::testing::Test {
protected:
    // minimumLap and lastLapAllowance are in seconds, while crossings are in hundredths: a minimum
    // of 10 refuses a lap under 1000.
    void Begin(uint8_t startType, const RaceDuration& length = Seconds(300), uint8_t minimumLap = 10,
               uint8_t lastLapAllowance = 60) {
        RaceLayout layout;
        layout.startType = startType;
        // Assigning the new meeting straight over the old would build it while the old one still
        // exists; the reset keeps the two from overlapping.
        meeting.reset();
        meeting = std::make_unique<RaceMeeting>(layout);
        DriverRaceData::BeginRace(length, minimumLap, lastLapAllowance, BasicResult::cModeLapsAndTime);
        cars.clear();
        for (uint8_t slot = 0; slot < 4; ++slot)
            cars.push_back(std::make_unique<DriverRaceData>(slot + 1, slot, slot));
    }
    DriverRaceData& Car(int n) { return *cars[n - 1]; }
    // The setting is global and would otherwise reach the tests that follow.
    void TearDown() override { gSettings.SetEnableLoopInMidGrid(false); }

    std::unique_ptr<RaceMeeting> meeting;
    std::vector<std::unique_ptr<DriverRaceData>> cars;
};

constexpr uint8_t cStaggered = 0, cGrid = 1, cRolling = 2;

// A pair lets one check compare both parts. -1 marks a part that does not apply: (2, -1) is two
// laps behind, (-1, 700) is seven seconds behind.
std::pair<int, int> Gap(const RaceGap& gap) {
    return {gap.lapsBehind, gap.timeBehind};
}

}  // namespace

TEST_F(LapRules, FirstCrossingStartsTheCarByStartType) {
    struct Case {
        uint8_t startType;
        bool lapCountedBefore;  // another car has counted a lap on a later crossing
        uint32_t hit;
        uint32_t startTime;
        uint16_t laps;
    };
    // In a staggered or rolling start the car's own first crossing becomes its start time, but
    // only up to 6000, which is 60 s, and only until some car has counted a lap. After either, and
    // in a grid start, the car is timed from 0. The first crossing counts no lap in any of these
    // cases.
    for (const Case& c : std::vector<Case>{{cStaggered, false, 150, 150, 0},
                                           {cStaggered, false, 6000, 6000, 0},
                                           {cStaggered, false, 6001, 0, 0},
                                           {cStaggered, true, 1500, 0, 0},
                                           {cRolling, false, 150, 150, 0},
                                           {cRolling, true, 6001, 0, 0},
                                           {cGrid, false, 150, 0, 0}}) {
        Begin(c.startType);
        if (c.lapCountedBefore) {
            // Car 4 starts at 100 and crosses again at 1100: a lap of 1000, exactly the minimum,
            // and so counted.
            Car(4).CrossedLoop(100, 50);
            Car(4).CrossedLoop(100 + 1000, 50);
        }
        Car(1).CrossedLoop(c.hit, 77);
        EXPECT_EQ(Car(1).GetState(), DriverRaceData::State_Running) << int(c.startType) << " " << c.hit;
        EXPECT_EQ(Car(1).GetStartTime(), c.startTime) << int(c.startType) << " " << c.hit;
        EXPECT_EQ(Car(1).GetLaps(), c.laps) << int(c.startType) << " " << c.hit;
        EXPECT_EQ(Car(1).GetLastHitTime(), c.hit);
        EXPECT_EQ(Car(1).GetLastSignalStrength(), 77);
        EXPECT_EQ(Car(1).GetPendingCue(), DriverRaceData::cCueLap);
    }
}

TEST_F(LapRules, ALapUnderTheMinimumIsRefusedAndTheNextMeasuredFromTheLastCounted) {
    Begin(cRolling);
    Car(1).CrossedLoop(200, 50);   // started at 200
    Car(1).CrossedLoop(1200, 50);  // lap 1: 1000
    // 2199 - 1200 = 999, one hundredth short. The refusal is thrown, and the laps and the last hit
    // time stay as they were; the signal strength is taken over all the same. As 1200 stays the
    // reference, the crossing at 2200 makes a full lap of 1000.
    EXPECT_EQ(ExceptionCodeOf([&] { Car(1).CrossedLoop(2199, 60); }), MessageCode_LapBelowMinimum);
    EXPECT_EQ(Car(1).GetLaps(), 1);
    EXPECT_EQ(Car(1).GetLastHitTime(), 1200u);
    EXPECT_EQ(Car(1).GetLastSignalStrength(), 60);
    Car(1).CrossedLoop(2200, 50);  // exactly the minimum
    EXPECT_EQ(Car(1).GetLapTimes(), (std::vector<uint32_t>{1000, 1000}));
    // Counted time runs from the car's own start: 2200 - 200 = 2000.
    EXPECT_EQ(Car(1).GetLastCountedTime(), 2000u);
    EXPECT_EQ(Car(1).GetTime(), 2000u);
    EXPECT_EQ(Car(1).GetBestLap(), 1000u);
}

TEST_F(LapRules, GridStartFirstCrossingsFollowTheFirstCar) {
    struct Case {
        const char* name;
        bool loopInMiddle;
        uint32_t firstHit;   // car 1, the first to cross
        uint32_t secondHit;  // car 2's first crossing
        std::vector<uint32_t> firstLaps, secondLaps;
        uint32_t secondBest;
    };
    // The first car's crossing decides for the field. At 150 it is too early for a lap; car 2's
    // 2500 then counts only with the setting on, and 999 is under the minimum even so. At 3000 it
    // is a lap itself, and the first crossings of both cars count whatever the setting. Those
    // first laps are no best laps, so the best stays 0.
    for (const Case& c : std::vector<Case>{
             {"loop in the middle", true, 150, 2500, {}, {2500}, 2500},
             {"loop in the middle, second too soon", true, 150, 999, {}, {}, 0},
             {"loop at the grid, setting off", false, 150, 2500, {}, {}, 0},
             {"loop well behind the grid", false, 3000, 2500, {3000}, {2500}, 0},
             {"loop well behind, setting on", true, 3000, 3100, {3000}, {3100}, 0},
         }) {
        Begin(cGrid);
        gSettings.SetEnableLoopInMidGrid(c.loopInMiddle);
        Car(1).CrossedLoop(c.firstHit, 50);
        Car(2).CrossedLoop(c.secondHit, 50);
        EXPECT_EQ(Car(1).GetLapTimes(), c.firstLaps) << c.name;
        EXPECT_EQ(Car(2).GetLapTimes(), c.secondLaps) << c.name;
        EXPECT_EQ(Car(1).GetBestLap(), 0u) << c.name;
        EXPECT_EQ(Car(2).GetBestLap(), c.secondBest) << c.name;
        EXPECT_EQ(Car(2).GetStartTime(), 0u) << c.name;
        EXPECT_EQ(DriverRaceData::GetRunningCount(), 2) << c.name;
    }
    // After a first lap that may not be a best lap, the second lap is.
    Car(1).CrossedLoop(5000, 50);
    // This goes on in the race of the last case, where car 1 crossed at 3000: 5000 - 3000 = 2000.
    EXPECT_EQ(Car(1).GetBestLap(), 2000u);
}

TEST_F(LapRules, TimeRaceFinishesEachCarAtItsFirstLapAfterTheTime) {
    Begin(cRolling, Seconds(300));
    Car(1).CrossedLoop(0, 50);
    // 300 s are 30000 hundredths, so this lap ends one hundredth before the time and the car
    // drives on.
    Car(1).CrossedLoop(29999, 50);
    EXPECT_EQ(Car(1).GetState(), DriverRaceData::State_Running);
    Car(1).PlayPendingCue();
    Car(2).CrossedLoop(0, 50);
    // A lap ending exactly at 30000 is enough to finish. The result is still false, unlike that of
    // the crossing that completes the distance in a lap race.
    EXPECT_FALSE(Car(2).CrossedLoop(30000, 50));
    EXPECT_EQ(Car(2).GetState(), DriverRaceData::State_Finished);
    EXPECT_EQ(Car(2).GetPendingCue(), DriverRaceData::cCueFinished);
    EXPECT_EQ(DriverRaceData::GetRunningCount(), 1);
    // A finished car's crossings change nothing.
    Car(2).CrossedLoop(40000, 50);
    EXPECT_EQ(Car(2).GetLaps(), 1);
}

TEST_F(LapRules, LapRaceEndsOnceWithTheLeaderAndTheOthersAtTheirNextLap) {
    Begin(cRolling, Laps(10), 1);
    Car(1).CrossedLoop(0, 50);
    Car(2).CrossedLoop(0, 50);
    // The calls need not follow the order of the times between cars: car 2's eight laps, up to
    // 8800, are fed in before car 1's first.
    for (int lap = 1; lap <= 8; ++lap)
        EXPECT_FALSE(Car(2).CrossedLoop(lap * 1100, 50));
    for (int lap = 1; lap <= 9; ++lap)
        EXPECT_FALSE(Car(1).CrossedLoop(lap * 1000, 50));
    EXPECT_TRUE(Car(1).CrossedLoop(10000, 50));  // the race's time is up
    EXPECT_EQ(Car(1).GetState(), DriverRaceData::State_Finished);
    EXPECT_EQ(Car(2).GetState(), DriverRaceData::State_Running);
    // The crossing is at 10000, level with the leader's finish. It finishes car 2 a lap short of
    // the ten, and gives false because the end of the race has been reported once already.
    EXPECT_FALSE(Car(2).CrossedLoop(9 * 1100 + 100, 50));  // lap 9, and finished
    EXPECT_EQ(Car(2).GetState(), DriverRaceData::State_Finished);
    EXPECT_EQ(Car(2).GetPendingCue(), DriverRaceData::cCueFinished);
    EXPECT_EQ(DriverRaceData::GetRunningCount(), 0);
}

TEST_F(LapRules, LastLapAllowanceFinishesAnOverdueCarWithoutACue) {
    Begin(cRolling, Seconds(600), 10, 60);
    Car(1).CrossedLoop(0, 50);
    Car(1).CrossedLoop(33000, 50);
    // Clears the cue of the lap just driven, so that cCueNone below shows that the allowance
    // itself sets none.
    Car(1).PlayPendingCue();
    // CheckLastLap takes seconds: the lap at 33000 was at 330 s, so 390 is exactly 60 s later and
    // 400 is 70 s.
    Car(1).CheckLastLap(390);  // 60 s after the lap: still within the allowance
    EXPECT_EQ(Car(1).GetState(), DriverRaceData::State_Running);
    Car(1).CheckLastLap(400);  // 70 s
    EXPECT_EQ(Car(1).GetState(), DriverRaceData::State_Finished);
    EXPECT_EQ(Car(1).GetPendingCue(), DriverRaceData::cCueNone);
    EXPECT_EQ(DriverRaceData::GetRunningCount(), 0);
}

TEST_F(LapRules, GapIsLapsOrTimeBehindTheLeader) {
    Begin(cRolling, Seconds(3000), 1);
    // Leader: 10 laps at 50000, the last 5000 long.
    DriverRaceData& leader = Car(1);
    leader.CrossedLoop(0, 50);
    for (uint32_t t = 5000; t <= 50000; t += 5000)
        leader.CrossedLoop(t, 50);
    // Drives laps - 1 laps of 100 each, the minimum of this race, and one long lap that ends at
    // lastTime. So carAt(9, 49000) crosses at 100 to 800 and then at 49000.
    auto carAt = [](uint16_t laps, uint32_t lastTime) {
        auto car = std::make_unique<DriverRaceData>(9, 8, 8);
        car->CrossedLoop(0, 50);
        for (uint16_t lap = 1; lap < laps; ++lap)
            car->CrossedLoop(lap * 100, 50);
        car->CrossedLoop(lastTime, 50);
        return car;
    };
    EXPECT_EQ(Gap(Car(2).GetGap(nullptr)), std::make_pair(-1, -1));
    EXPECT_EQ(Gap(leader.GetGap(&leader)), std::make_pair(-1, 0));
    EXPECT_EQ(Gap(carAt(9, 49000)->GetGap(&leader)), std::make_pair(-1, 49000 - 45000));  // to the leader's previous crossing
    // The leader's tenth lap ended at 50000, before this car's last crossing, so it is a full lap
    // down and has no time gap.
    EXPECT_EQ(Gap(carAt(9, 51000)->GetGap(&leader)), std::make_pair(1, -1));
    EXPECT_EQ(Gap(carAt(10, 50700)->GetGap(&leader)), std::make_pair(-1, 700));
    // Three laps fewer, but the leader's last crossing came after 49000 and is not held against
    // the car yet: 10 - 7 - 1 = 2.
    EXPECT_EQ(Gap(carAt(7, 49000)->GetGap(&leader)), std::make_pair(2, -1));
}

TEST_F(LapRules, RunningComparisonRanksResultsThenStartsThenGrid) {
    Begin(cStaggered, Seconds(300), 1);
    // The result is 1 when the first car ranks ahead and 0 when it does not, so swapping the two
    // turns it round. A null second car ranks behind.
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(2), &Car(1)), 0);  // both waiting: grid position
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(1), &Car(2)), 1);
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(1), nullptr), 1);
    Car(3).CrossedLoop(300, 50);  // started at 300, no lap
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(3), &Car(1)), 1);  // started before a waiting car
    Car(2).CrossedLoop(500, 50);
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(3), &Car(2)), 1);  // started earlier
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(2), &Car(3)), 0);
    Car(2).CrossedLoop(1500, 50);  // a lap beats any start
    EXPECT_EQ(DriverRaceData::CompareRunning(&Car(2), &Car(3)), 1);
}

TEST_F(LapRules, LapCueSaysWhetherTheDriverIsOnCourseToImprove) {
    Begin(cRolling, Seconds(300), 1);
    // Member 1's best so far: 20 laps in 300 s.
    RaceResult& best = gMeeting.GetDriver(1).GetRoundResult(0);
    best.SetLaps(20);
    best.SetTime(30000);
    struct Case {
        uint32_t lap;
        uint8_t cue;
        bool improving;
    };
    for (const Case& c : std::vector<Case>{{1400, DriverRaceData::cCueLap, true},  // 22 laps predicted
                                           {1600, DriverRaceData::cCuePredictiveLap, false}}) {
        // The car is made after the round result above is set, and finds it as its previous best.
        DriverRaceData car(1, 0, 0);
        EXPECT_EQ(car.GetPreviousBest().GetLaps(), 20);
        car.CrossedLoop(0, 50);
        // Plays off the cue of the first crossing, so that the cue checked below belongs to the
        // lap.
        car.PlayPendingCue();
        car.CrossedLoop(c.lap, 50);
        // The prediction covers the full 30000: 30000 / 1400 = 21.4 gives 22 laps, more than the
        // best of 20, while 30000 / 1600 = 18.75 gives 19 and no improvement.
        car.SetPrediction(30000);
        car.UpdateImprovementPrediction();
        EXPECT_EQ(car.GetPendingCue(), c.cue) << c.lap;
        EXPECT_EQ(car.IsPredictedImprovement(), c.improving) << c.lap;
    }
    // The first crossing's cue stays whatever the prediction says.
    DriverRaceData car(1, 0, 0);
    car.CrossedLoop(0, 50);
    car.UpdateImprovementPrediction();
    EXPECT_EQ(car.GetPendingCue(), DriverRaceData::cCueLap);
}

TEST_F(LapRules, TextsNameTheCarAndItsPlaces) {
    Begin(cRolling, Seconds(300), 1);
    DriverRaceData unknown(4711u);
    DriverRaceData anonymous(0u);
    EXPECT_EQ(Car(3).GetNameText(), "Driver 3");
    EXPECT_EQ(unknown.GetNameText(), "Transponder 4711");
    EXPECT_EQ(anonymous.GetNameText(), "Unknown Transponder");
    EXPECT_EQ(unknown.GetCarText(), "??");
    EXPECT_EQ(Car(3).GetCarText(), "3");
    Car(3).EndRace();
    EXPECT_EQ(Car(3).GetCarText(), "3F");
    EXPECT_EQ(unknown.GetClassPositionText(), "");
    // Positions count from 0 inside and from 1 in the text, so 0 reads "P1".
    Car(3).SetPredictedPosition(0);
    EXPECT_EQ(Car(3).GetPredictedPositionText(), "P1");
}
