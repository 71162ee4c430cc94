#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/meeting/Meeting.h"
#include "support/RaceMeeting.h"
#include "timing/race/DriverRaceData.h"
#include "timing/race/RaceResultPredictor.h"

namespace {

// One class of six drivers in one heat, each with a first-round result of 10 laps: member m in
// 30000 + 1000 m hundredths, so member 1 is first and member 6 last.
class ResultPrediction : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint16_t member = 1; member <= 6; ++member) {
            UnknownResult result(RaceMeeting::TransponderOf(member), 0, 0);
            for (int lap = 0; lap < 10; ++lap)
                result.AddLapTime(3000 + 100 * member);
            result.SetLaps(10);
            result.SetTime(30000 + 1000 * member);
            gMeeting.GetDriver(member).SetRoundResult(result, 0);
        }
        const RaceDuration length = RaceLayout::RaceLengthSeconds(300);
        DriverRaceData::BeginRace(length, 10, 60, BasicResult::cModeLapsAndTime);
        gRaceResultPredictor.Setup(1, length, BasicResult::cModeLapsAndTime);
    }

    // The place predicted for the member's car in the second round after one lap of the pace given.
    uint16_t PredictedPlace(uint16_t member, uint32_t lap) {
        auto car = std::make_shared<DriverRaceData>(member, member - 1, member - 1);
        car->CrossedLoop(100, 80);
        car->CrossedLoop(100 + lap, 80);
        gRaceResultPredictor.Update({car}, car.get());
        return car->GetPredictedPosition();
    }

    RaceMeeting meeting{[] {
        RaceLayout layout;
        layout.startType = 2;  // rolling: the first crossing starts the car
        layout.cars = 6;
        layout.qualifyingRounds = 2;
        return layout;
    }()};
};

}  // namespace

TEST_F(ResultPrediction, ACarIsPlacedAmongTheOtherDriversOfItsClassNeverBehindItself) {
    struct Case {
        uint16_t member;
        uint32_t lap;    // the pace of the one lap driven
        uint16_t place;  // 0 is first
    };
    for (const Case& c : std::vector<Case>{
             {1, 3150, 0},  // 10 laps in 31500: slower than his own best, faster than every other driver
             {3, 3150, 1},  // faster than all but member 1
             {6, 4000, 5},  // 8 laps: beats none, last of the six
             {1, 4000, 5},  // the class's best driver off his pace is still no more than last
         })
        EXPECT_EQ(PredictedPlace(c.member, c.lap), c.place) << "member " << c.member << ", lap " << c.lap;
}
