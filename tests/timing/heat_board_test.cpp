#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "hardware/ResourceRegister.h"
#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "support/ExceptionCode.h"
#include "support/PseudoTerminal.h"
#include "support/RaceMeeting.h"
#include "support/TempHome.h"
#include "timing/devices/HeatBoard.h"
#include "timing/race/LapCounter.h"

namespace {

constexpr uint8_t cCom2 = 1;
// Ample for a write that comes on a loaded machine; a moment for the checks that nothing (more) comes.
constexpr int cArrivalMs = 5000;
constexpr int cMomentMs = 100;

// A heat board on COM2, a pseudo-terminal whose far end the test reads.
class BoardLine {
public:
    BoardLine() = default;
    ~BoardLine() { board.SetType(HeatBoardType_None); }

    void Open(uint8_t type) {
        gSettings.SetHeatBoardType(type);
        gSettings.SetHeatBoardPort(cCom2);
        board.ApplySettings();
    }
    // What the board sent: waits up to seconds for its first byte, however loaded the machine, then
    // takes what follows it within a moment.
    std::string Received() {
        // Read apart from the rest: the two sides of a + may run in either order.
        std::string first = Text(terminal.Read(1, cArrivalMs));
        return first + ReceivedWithin(cMomentMs);
    }
    // Every byte the board sent within the wait, where the test checks that nothing comes.
    std::string ReceivedWithin(int waitMs) { return Text(terminal.Read(1024, waitMs)); }

    TempHome home;
    PseudoTerminal terminal;
    ComPortOverride com2{cCom2 + 1, terminal.DevicePath()};
    HeatBoard board;

private:
    static std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

}  // namespace

TEST(HeatBoardTest, TheSerialPortBoardGetsTheRaceNumberInBcdAndNothingElse) {
    BoardLine line;
    line.Open(HeatBoardType_SerialPort);
    for (auto [race, byte] : std::vector<std::pair<uint8_t, char>>{{0, 0x01}, {9, 0x10}, {11, 0x12}, {19, 0x20}}) {
        line.board.SetRace(race, 2);
        EXPECT_EQ(line.Received(), std::string(1, byte)) << "race " << int(race);
    }
    line.board.SetTime(125);
    line.board.Refresh();
    EXPECT_EQ(line.ReceivedWithin(cMomentMs), "");
}

TEST(HeatBoardTest, TheAdvancedBoardGetsTheFrameOfAnEmptyRace) {
    BoardLine line;
    line.Open(HeatBoardType_AdvancedSerial);
    line.board.SetRace(0, 0);
    EXPECT_EQ(line.Received(), "[1:1:0:0::::]");
    line.board.SetTime(125);
    EXPECT_EQ(line.Received(), "[1:1:2:5::::]");
    line.board.SetTime(-1);
    EXPECT_EQ(line.ReceivedWithin(cMomentMs), "");
    line.board.SetRace(2, 1);
    EXPECT_EQ(line.Received(), "[2:3:2:5::::]");
}

// The lap counter timing race 0 of a meeting of four cars (transponders 3000001 to 3000004), started
// without a decoder so that the test hands it the passings.
class RunningRace {
public:
    RunningRace() {
        uint8_t grid[LapCounter::cCarSlots];
        uint8_t order[LapCounter::cCarSlots];
        gMeeting.GetStartOrder(order, grid);
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, 0);
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        SetUp(grid, drivers);
        gSettings.SetLapCounterType(LapCounterType_None);
        gLapCounter.Connect();
        gLapCounter.Start([](std::shared_ptr<const DriverRaceData>) {});
    }
    // The lap counter keeps a race's cars until the next is set up: the next test's board finds none.
    ~RunningRace() {
        gLapCounter.Stop();
        gLapCounter.Disconnect();
        SetUp({}, {});
    }
    void Pass(uint32_t transponder, uint32_t time) { gLapCounter.HitOccured(2, transponder, time, {80, 0}); }
    static void SetUp(const uint8_t (&grid)[LapCounter::cCarSlots], const std::vector<Driver*>& drivers) {
        gLapCounter.SetupRace(0, 0, RaceLayout::RaceLengthSeconds(300), 1, 60, BasicResult::cModeLapsAndTime, grid,
                              drivers);
    }

    RaceMeeting meeting{[] {
        RaceLayout layout;
        layout.startType = 2;  // rolling
        return layout;
    }()};
};

TEST(HeatBoardTest, TheAdvancedBoardShowsTheLeadersOfTheRunningRace) {
    RunningRace race;
    BoardLine line;
    line.Open(HeatBoardType_AdvancedSerial);
    line.board.SetRace(0, 0);
    EXPECT_EQ(line.Received(), "[1:1:0:0:1,2,3,4,:0,0,0,0,::]");
    line.board.SetTime(125);
    line.Received();
    // Cars 2 and 1 beat their (empty) earlier results; the unknown transponder's car is left out.
    for (auto [transponder, time] : std::vector<std::pair<uint32_t, uint32_t>>{
             {3000002, 100}, {3000001, 150}, {5555555, 200}, {3000002, 1300}, {3000001, 1400}, {3000002, 2400},
             {3000004, 2500}, {3000001, 2550}, {5555555, 2600}}) {
        race.Pass(transponder, time);
    }
    line.board.Refresh();
    EXPECT_EQ(line.Received(), "[1:1:2:5:2,1,4,3,:2,2,0,0,:2,1,:]");
}

TEST(HeatBoardTest, APortClashIsRefusedAndLeavesBoardAndSettingsAsTheyWere) {
    BoardLine line;
    line.Open(HeatBoardType_SerialPort);
    GetResourceRegister().Register(ResourceKind_TimingHardware, 2, cPortTypeSerial, 0);
    EXPECT_EQ(ExceptionCodeOf([&] { line.board.SetPort(0); }), 48);
    EXPECT_EQ(gSettings.GetHeatBoardType(), HeatBoardType_SerialPort);
    EXPECT_EQ(gSettings.GetHeatBoardPort(), cCom2);
    line.board.SetRace(4, 0);
    EXPECT_EQ(line.Received(), "\x05");
}

TEST(HeatBoardTest, APortThatCannotBeOpenedLeavesNoHeatBoard) {
    BoardLine line;
    line.Open(HeatBoardType_AdvancedSerial);
    ComPortOverride com3(3, line.home.File("no-such-port"));
    EXPECT_EQ(ExceptionCodeOf([&] { line.board.SetPort(2); }), 18);
    EXPECT_EQ(gSettings.GetHeatBoardType(), HeatBoardType_None);
    EXPECT_EQ(gSettings.GetHeatBoardPort(), HeatBoard::cNoPort);
    EXPECT_EQ(line.board.GetType(), HeatBoardType_None);
    line.board.SetRace(0, 0);
    EXPECT_EQ(line.ReceivedWithin(cMomentMs), "");
}

// The display's thread keeps writing while the user-interface thread closes the board and another
// device takes its port: once the close has returned, the board writes nothing more to it.
TEST(HeatBoardConcurrency, NoWriteReachesAPortOnceTheBoardHasClosedIt) {
    BoardLine line;
    line.Open(HeatBoardType_SerialPort);
    std::atomic<bool> done{false};
    std::thread display([&] {
        while (!done) {
            line.board.SetRace(0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int round = 0; round < 5; ++round) {
        line.board.SetPort(HeatBoard::cNoPort);
        line.ReceivedWithin(20);
        GetCommControl().AcquirePort(cCom2, true);
        EXPECT_EQ(line.ReceivedWithin(20), "") << "round " << round;
        GetCommControl().ReleasePort(cCom2);
        line.board.SetType(HeatBoardType_SerialPort);
        line.board.SetPort(cCom2);
        EXPECT_NE(line.Received(), "") << "round " << round;
    }
    done = true;
    display.join();
}
