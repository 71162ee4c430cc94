#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "hardware/ResourceRegister.h"
#include "model/settings/Settings.h"
#include "support/ExceptionCode.h"
#include "support/PseudoTerminal.h"
#include "support/TempHome.h"
#include "timing/devices/HeatBoard.h"

namespace {

constexpr uint8_t cCom2 = 1;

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
    // Every byte the board sent within the wait.
    std::string Received(int waitMs = 100) {
        std::vector<uint8_t> bytes = terminal.Read(1024, waitMs);
        return std::string(bytes.begin(), bytes.end());
    }

    TempHome home;
    PseudoTerminal terminal;
    ComPortOverride com2{cCom2 + 1, terminal.DevicePath()};
    HeatBoard board;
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
    EXPECT_EQ(line.Received(), "");
}

TEST(HeatBoardTest, TheAdvancedBoardGetsTheFrameOfAnEmptyRace) {
    BoardLine line;
    line.Open(HeatBoardType_AdvancedSerial);
    line.board.SetRace(0, 0);
    EXPECT_EQ(line.Received(), "[1:1:0:0::::]");
    line.board.SetTime(125);
    EXPECT_EQ(line.Received(), "[1:1:2:5::::]");
    line.board.SetTime(-1);
    EXPECT_EQ(line.Received(), "");
    line.board.SetRace(2, 1);
    EXPECT_EQ(line.Received(), "[2:3:2:5::::]");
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
    EXPECT_EQ(line.Received(), "");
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
        line.Received(20);
        GetCommControl().AcquirePort(cCom2, true);
        EXPECT_EQ(line.Received(20), "") << "round " << round;
        GetCommControl().ReleasePort(cCom2);
        line.board.SetType(HeatBoardType_SerialPort);
        line.board.SetPort(cCom2);
        EXPECT_NE(line.Received(20), "") << "round " << round;
    }
    done = true;
    display.join();
}
