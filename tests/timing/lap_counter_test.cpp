/*
 * Drives the global lap counter through whole races without a decoder and checks which car each
 * passing is credited to. The fixture books a four-car meeting, sets up race 0 for the decoder
 * type under test and starts counting; passings then go in by hand, and the recording display
 * notes the car each one reached. Tests compare those notes, the car list and the running order
 * with worked results. Settings, meeting and archive are globals, so changes that affect the id
 * map must come before the race is set up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/locks/Mutex.h"
#include "support/RaceMeeting.h"
#include "support/RecordingDisplay.h"
#include "timing/race/LapCounter.h"

namespace {

// Member n's archive transponder, so T(4) is 3000004.
constexpr uint32_t T(uint16_t member) {
    return 3000000u + member;
}

// Race 0 of four booked cars set up on the lap counter for the decoder type given, then started
// without a decoder, so that the test hands it the passings itself.
class LapCounterTest : public ::testing::Test {
protected:
    // GetStartOrder fills both arrays, but only the grid goes on to SetupRace. Every setting or
    // transponder a test changes has to be in place before this call.
    void SetUpRace(uint8_t lapCounterType) {
        gSettings.SetLapCounterType(lapCounterType);
        uint8_t grid[LapCounter::cCarSlots];
        uint8_t order[LapCounter::cCarSlots];
        gMeeting.GetStartOrder(order, grid);
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, 0);
        gLapCounter.SetupRace(0, 0, RaceLayout::RaceLengthSeconds(300), 1, 60, BasicResult::cModeLapsAndTime, grid,
                              drivers);
        // SetupRace has to see the decoder type under test and Connect has to see none, so the
        // setting changes between the two calls.
        gSettings.SetLapCounterType(LapCounterType_None);
        gLapCounter.Connect();
        gLapCounter.Start([this](std::shared_ptr<const DriverRaceData> car) { display.OnCarPassed(car); });
    }
    // Can run twice for one test: the hand-out test calls it after each case and the framework
    // calls it again at the end. The connection check makes the second run skip the stop and
    // disconnect.
    void TearDown() override {
        if (gLapCounter.IsConnected()) {
            gLapCounter.Stop();
            gLapCounter.Disconnect();
        }
        gSettings.SetAllowMultipleTranspondersPerCar(false);
        gSettings.SetHandoutTransponders({});
        gSettings.SetTransponderToCarMap(Identity());
    }
    // Entry i holds slot i, so car number 1 is the car in slot 0, number 2 the one in slot 1, and
    // so on.
    static Settings::TransponderToCarMap Identity() {
        Settings::TransponderToCarMap map;
        for (int i = 0; i < Settings::cTransponderMapSize; ++i)
            map[i] = static_cast<uint8_t>(i);
        return map;
    }
    void Pass(uint32_t transponder, uint32_t time) { gLapCounter.HitOccured(2, transponder, time, {80, 0}); }
    // Where each passing went, as the display was told.
    std::vector<std::string> Passed() { return display.TakeRequests(); }
    std::vector<std::string> Cars() {
        std::vector<std::string> texts;
        for (const LapCounter::Car& car : gLapCounter.GetCars())
            texts.push_back(car->GetCarText() + ":" + std::to_string(car->GetTransponder()));
        return texts;
    }

    // With a rolling start a car's first passing only starts it; the second completes lap 1.
    // Passings at 100 and 1200 therefore make one lap, not two.
    RaceMeeting meeting{[] {
        RaceLayout layout;
        layout.startType = 2;  // rolling
        return layout;
    }()};
    RecordingDisplay display;
};

}  // namespace

TEST_F(LapCounterTest, PersonalTranspondersComeFromTheMeetingOrTheArchive) {
    gMeeting.GetDriver(2).SetTransponder(5000001);  // the meeting's own for member 2
    gArchive.GetMember(3).SetTransponder(0);         // member 3 has none anywhere
    SetUpRace(LapCounterType_AMBrc);
    // Three ids for four cars: member 3, whose transponder is 0, gets no entry.
    ASSERT_EQ(gLapCounter.GetIdMap().size(), 3u);
    Pass(T(1), 100);
    Pass(5000001, 200);
    Pass(T(2), 300);  // member 2's archive transponder is not the car's: an unknown car
    Pass(T(4), 400);
    EXPECT_EQ(Passed(), (std::vector<std::string>{"Passed 1", "Passed 2", "Passed ??", "Passed 4"}));
    // The unknown car is appended after the four booked ones, and member 3's car stays in the list
    // with transponder 0.
    EXPECT_EQ(Cars(), (std::vector<std::string>{"1:3000001", "2:5000001", "3:0", "4:3000004", "??:3000002"}));
}

TEST_F(LapCounterTest, System20CountsByCarNumberThroughTheSettingsMap) {
    Settings::TransponderToCarMap map = Identity();
    // Entry 1 still holds slot 1, so numbers 2 and 3 now both lead to the same car. Number 3
    // passes first and claims it, which leaves number 2 an unknown car.
    map[2] = 1;  // car number 3 is the car in slot 1
    gSettings.SetTransponderToCarMap(map);
    SetUpRace(LapCounterType_AMB20);
    Pass(1, 100);
    Pass(3, 200);
    Pass(2, 300);  // slot 1 has been seen with number 3 already
    EXPECT_EQ(Passed(), (std::vector<std::string>{"Passed 1", "Passed 2", "Passed ??"}));
}

TEST_F(LapCounterTest, HandOutTranspondersServeTheCarUntilItsOwnIsSeen) {
    struct Case {
        const char* name;
        bool ownFirst;
        bool multiple;
        std::vector<std::string> passed;
    };
    // The hand-out belongs to slot 3, car 4. Unless several transponders are allowed, the first
    // one seen becomes the car's and the other is counted as an unknown car, whichever of the two
    // came first.
    for (const Case& c : std::vector<Case>{
             {"hand-out first", false, false, {"Passed 4", "Passed ??"}},
             {"own first", true, false, {"Passed 4", "Passed ??"}},
             {"own first, several allowed", true, true, {"Passed 4", "Passed 4"}},
         }) {
        gSettings.SetAllowMultipleTranspondersPerCar(c.multiple);
        gSettings.SetHandoutTransponders({{7000000, 3}});
        SetUpRace(LapCounterType_AMBrc3);
        if (c.ownFirst) {
            Pass(T(4), 100);
            Pass(7000000, 200);
        } else {
            Pass(7000000, 100);
            Pass(T(4), 200);
        }
        EXPECT_EQ(Passed(), c.passed) << c.name;
        // Ends this case's race and resets the settings, so that the next case sets up and
        // connects afresh.
        TearDown();
    }
}

TEST_F(LapCounterTest, AnUnknownTransponderGetsOneCarForAllItsPassings) {
    SetUpRace(LapCounterType_AMBrc);
    Pass(4711, 100);
    Pass(4711, 1200);
    Pass(4712, 1300);
    Pass(0, 1400);  // never a car not yet seen, whose transponder is still 0
    EXPECT_EQ(Passed(), (std::vector<std::string>{"Passed ??", "Passed ??", "Passed ??", "Passed ??"}));
    // Four booked cars plus one each for 4711, 4712 and 0. Had the passing with 0 been matched to
    // a booked car not yet seen, there would be six.
    ASSERT_EQ(gLapCounter.GetCars().size(), 7u);
    EXPECT_EQ(gLapCounter.GetCars()[4]->GetLaps(), 1);
    EXPECT_EQ(gLapCounter.GetCars()[4]->GetTransponder(), 4711u);
    EXPECT_EQ(gLapCounter.GetCars()[5]->GetTransponder(), 4712u);
}

TEST_F(LapCounterTest, ManualLapsCountForTheSlotAndAnEmptySlotChangesNothing) {
    SetUpRace(LapCounterType_AMBrc);
    gLapCounter.AddManualLap(2, 150);
    gLapCounter.AddManualLap(2, 1250);
    gLapCounter.AddManualLap(7, 1300);  // no car in slot 7
    EXPECT_EQ(Passed(), (std::vector<std::string>{"Passed 3", "Passed 3"}));
    // Slots count from 0, so slot 2 is car 3. Its first manual lap only starts it; the second
    // gives 1250 - 150 = 1100.
    EXPECT_EQ(gLapCounter.GetCars()[2]->GetLapTimes(), (std::vector<uint32_t>{1100}));
    EXPECT_EQ(gLapCounter.GetCars().size(), 4u);
}

TEST_F(LapCounterTest, RunningOrderRanksByResultAndEqualCarsKeepSetUpOrder) {
    SetUpRace(LapCounterType_AMBrc);
    auto order = [] {
        std::vector<LapCounter::Car> cars;
        // Held to the end of the lambda, so the ranking and the car texts are read under one lock.
        MutexGuard guard(gLapCounter.GetMutex());
        gLapCounter.GetRunningOrder(cars);
        std::string text;
        for (const LapCounter::Car& car : cars)
            text += car->GetCarText() + " ";
        return text;
    };
    EXPECT_EQ(order(), "1 2 3 4 ");
    Pass(T(3), 100);
    Pass(T(1), 100);
    EXPECT_EQ(order(), "1 3 2 4 ");  // started together: set-up order
    Pass(T(3), 1200);
    Pass(T(1), 1300);
    Pass(T(4), 200);
    // Cars 3 and 1 have a lap each, in 1100 and 1200. Car 4 has started without completing a lap
    // and still ranks above car 2, which has not passed at all.
    EXPECT_EQ(order(), "3 1 4 2 ");
}

TEST_F(LapCounterTest, PassingsCountOnlyWhileStartedAndCarsOutliveTheNextSetUp) {
    SetUpRace(LapCounterType_AMBrc);
    Pass(T(1), 100);
    gLapCounter.StopCounting();
    Pass(T(1), 1200);
    std::shared_ptr<const DriverRaceData> held = display.PassedCars().front();
    // StopCounting only ends the counting of passings; the cars stay running until Stop marks them
    // finished.
    EXPECT_EQ(held->GetState(), DriverRaceData::State_Running);
    gLapCounter.Stop();
    EXPECT_EQ(held->GetState(), DriverRaceData::State_Finished);
    gLapCounter.Disconnect();
    SetUpRace(LapCounterType_AMBrc);  // the next race: the display still holds the old car
    EXPECT_EQ(held->GetTransponder(), T(1));
    // The passing at 1200 came after StopCounting; had it counted, this would be 1.
    EXPECT_EQ(held->GetLaps(), 0);
    // The held pointer keeps the old car alive, so its address cannot be reused and differing
    // addresses prove a new object.
    EXPECT_NE(gLapCounter.GetCars().front().get(), held.get());
}
