/*
 * Checks how System 20 decoder lines become hits, first on the interface alone and then through
 * the controller with a simulated decoder. The plain tests hand complete lines to HandleMessage
 * and compare hits and error texts. The fixture tests connect, start and stop a controller, watch
 * the RTS line that switches the decoder on, and collect hits through the client's callback. A
 * start succeeds only if the decoder gives a sign of life within the configured wait, which is
 * shortened here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hardware/AMB20Interface.h"
#include "hardware/CommControl.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "support/Amb20Simulator.h"
#include "support/ExceptionCode.h"
#include "support/HitRecorder.h"
#include "support/TempHome.h"

namespace {

using LineChange = RecordingModemLines::LineChange;
constexpr int cShortWaitMs = 500;
constexpr auto cLapCounter = TimingHardwareControllerClient_LapCounter;

struct Decoded {
    bool ok;
    std::vector<RecordedHit> hits;
    std::string errorText;
};

Decoded Decode(AMB20Interface& amb20, const std::string& line) {
    HitRecorder client;
    char errorText[TimerInterface::cErrorTextSize] = {};
    // The length is passed explicitly because the interface gets raw bytes, not a terminated
    // string.
    bool ok = amb20.HandleMessage(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size()),
                                  client.Callback(), errorText);
    return {ok, client.Hits(), errorText};
}

TimingHardwareSetup ShortWaits() {
    TimingHardwareSetup setup;
    setup.amb20SignOfLifeMs = cShortWaitMs;
    return setup;
}

// A System 20 decoder on COM1, whose lines are the serial port's, timed through the controller.
class AMB20InterfaceConcurrency : public ::testing::Test {
protected:
    AMB20InterfaceConcurrency() {
        gSettings.SetLapCounterType(LapCounterType_AMB20);
        gSettings.SetLapCounterPort(1);
        GetCommControl().SetModemLines(decoder);
    }
    ~AMB20InterfaceConcurrency() override {
        // Stop leaves the controller connected, so the second check then gives the port back as
        // well. A test may end in either state.
        if (controller.GetState() == TimingHardwareControllerState_Started) controller.Stop(cLapCounter);
        if (controller.GetState() == TimingHardwareControllerState_Connected) controller.Disconnect(cLapCounter);
    }
    void TearDown() override { GetCommControl().SetModemLines(SystemModemLines()); }

    void ConnectClient() {
        controller.Connect(cLapCounter, client.Callback());
        decoder.Clear();  // the lines lowered as the port opened
    }

    TempHome home;
    Amb20Simulator decoder;
    HitRecorder client;
    // Declared last so that it is destroyed first, while the decoder and the client its callback
    // reaches still exist.
    TimingHardwareController controller{ShortWaits()};
};

}  // namespace

TEST(AMB20Interface, DecodesPassingLinesAndRefusesTheRest) {
    const char* cData = "Invalid AMB20 message data";
    const char* cLength = "Invalid AMB20 message length";
    struct Case {
        std::string line;
        bool ok;
        std::vector<RecordedHit> hits;  // kind 2 and battery unknown, always
        std::string errorText;
    };
    // A passing is 15 bytes: @, two digits each for number, hours, minutes, seconds, hundredths
    // and strength, then CR LF. In the first case 12:34:56.78 is 45296.78 seconds, so 4529678
    // hundredths, and strength 90 is capped at 100. Numbers run from 1 to 20, and minutes and
    // seconds stop at 59, while 59 hours are accepted. An 11-byte line is a sign of life, accepted
    // without a hit. The number in "is not a valid number" is the character's code, 65 for A.
    const std::vector<Case> cases = {
        {"@071234567890\r\n", true, {{7, 4529678, 100, 255}}, ""},
        {"@010000000025\r\n", true, {{1, 0, 50, 255}}, ""},
        {"@205959599900\r\n", true, {{20, 21599999, 0, 255}}, ""},
        {"@200000000149\r\n", true, {{20, 1, 98, 255}}, ""},
        {"@000000000050\r\n", false, {}, cData},
        {"@210000000050\r\n", false, {}, cData},
        {"@010060000050\r\n", false, {}, cData},
        {"@010000600050\r\n", false, {}, cData},
        {"#010000000050\r\n", false, {}, cData},
        {"@010000000050\n\r", false, {}, cData},
        {"@0100005A0050\r\n", false, {}, "65 is not a valid number."},
        {"@01000000005 \r\n", false, {}, "32 is not a valid number."},
        {"@12345678\r\n", true, {}, ""},
        {"@123456789\r\n", false, {}, cLength},
        {"@0100000000500\r\n", false, {}, cLength},
    };
    AMB20Interface amb20;
    for (const Case& c : cases) {
        Decoded decoded = Decode(amb20, c.line);
        EXPECT_EQ(decoded.ok, c.ok) << c.line;
        EXPECT_EQ(decoded.hits, c.hits) << c.line;
        EXPECT_EQ(decoded.errorText, c.errorText) << c.line;
    }
}

TEST(AMB20Interface, ScalesTheStrengthAndNeverPassesAHundred) {
    struct Case {
        int32_t raw;
        uint8_t percent;
    };
    // The raw strength is doubled and capped: 49 gives 98, and from 50 upwards the result stays at
    // 100.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 2}, {25, 50}, {49, 98}, {50, 100}, {90, 100}, {99, 100}}) {
        EXPECT_EQ(AMB20Interface::ScaleSignalStrength(c.raw), c.percent) << c.raw;
    }
}

TEST(AMB20Interface, DoesNotConnectWithoutAPort) {
    AMB20Interface amb20;
    EXPECT_FALSE(amb20.Connect());
}

TEST_F(AMB20InterfaceConcurrency, SwitchesTheDecoderOnWhenTimingStartsAndOffWhenItStops) {
    ConnectClient();
    EXPECT_FALSE(decoder.IsOn());
    controller.Start(cLapCounter);
    EXPECT_TRUE(decoder.IsOn());
    // The whole list is compared, so another line changing, or RTS toggling twice, would fail the
    // test too.
    EXPECT_EQ(decoder.GetChanges(), (std::vector<LineChange>{{ModemLine::Rts, true}}));

    controller.Stop(cLapCounter);
    EXPECT_FALSE(decoder.IsOn());
    EXPECT_EQ(decoder.GetChanges(), (std::vector<LineChange>{{ModemLine::Rts, true}, {ModemLine::Rts, false}}));
}

TEST_F(AMB20InterfaceConcurrency, ASilentDecoderIsSwitchedOffAgainAndTheNextStartCanSucceed) {
    ConnectClient();
    controller.Start(cLapCounter);
    controller.Stop(cLapCounter);
    // A sign of life still on its way after the stop proves nothing about the decoder later.
    decoder.SendBytes("@00000000\r\n");
    // Gives the late line time to arrive before the next start, so that it can't pass for that
    // start's answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    decoder.Clear();
    decoder.SetSilent(true);
    auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(ExceptionCodeOf([&] { controller.Start(cLapCounter); }), 17);
    // The failure must come from the full wait running out, not from an early refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(cShortWaitMs));
    EXPECT_FALSE(decoder.IsOn());
    // The failed start raised RTS to wake the decoder and must lower it again before throwing.
    EXPECT_EQ(decoder.GetChanges(), (std::vector<LineChange>{{ModemLine::Rts, true}, {ModemLine::Rts, false}}));

    // The port was given back: the decoder, answering now, starts on the next try.
    decoder.SetSilent(false);
    controller.Start(cLapCounter);
    EXPECT_EQ(controller.GetState(), TimingHardwareControllerState_Started);
}

TEST_F(AMB20InterfaceConcurrency, TimesPassingsByTheDecoderClockFromWhenItWasSwitchedOn) {
    ConnectClient();
    controller.Start(cLapCounter);
    decoder.SendPassing(7, 4529678, 90);
    decoder.SendBytes("@0100");  // a line split across reads
    // Joined with the first part this is number 01, time 00:00:01.23 and strength 25, hence the
    // expected hit {1, 123, 50, 255}.
    decoder.SendBytes("00012325\r\n");
    decoder.SendPassing(21, 100, 50);  // refused; the next line still counts
    // The clock is read once and sent as the passing's time, so the expected hit can hold the
    // exact value.
    uint32_t sentAt = decoder.Clock();
    decoder.SendPassing(12, sentAt, 25);
    // Four passings were sent, but number 21 is out of range, so three hits are awaited.
    std::vector<RecordedHit> expected = {{7, 4529678, 100, 255}, {1, 123, 50, 255}, {12, sentAt, 50, 255}};
    // The clock counts hundredths, so this allows up to two seconds since the start.
    EXPECT_EQ(client.WaitForHits(3), expected);
    // The decoder's clock started when Start raised RTS, moments ago.
    EXPECT_LT(sentAt, 200u);
}

TEST_F(AMB20InterfaceConcurrency, CutsAStreamSplitAtAnyByteIntoTheSamePassings) {
    ConnectClient();
    controller.Start(cLapCounter);
    // Signs of life arriving from the port would otherwise mix with the bytes handed over directly
    // below.
    decoder.SetSilent(true);
    // The last sign of life has come in whole, so the controller holds no unfinished line.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * Amb20Simulator::cSignOfLifeMs));
    // The sign of life between the passings must yield no hit and must not disturb the line after
    // it.
    const std::string stream =
        Amb20Simulator::PassingLine(7, 4529678, 90) + "@00000000\r\n" + Amb20Simulator::PassingLine(20, 1, 25);
    const std::vector<RecordedHit> expected = {{7, 4529678, 100, 255}, {20, 1, 50, 255}};
    auto deliver = [&](const std::string& bytes) {
        // Bypasses the port so that the split falls exactly where the loop puts it. The hits are
        // there when the call returns, so nothing has to wait.
        controller.OnPortData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    // Starts at 1 and stops before the full size, so both parts hold at least one byte. Some
    // splits fall inside a line, others exactly between two.
    for (size_t split = 1; split < stream.size(); ++split) {
        client.Clear();
        deliver(stream.substr(0, split));
        deliver(stream.substr(split));
        EXPECT_EQ(client.Hits(), expected) << "split at " << split;
    }
}

// Random lines of the lengths the controller hands over: each decodes or is refused with a reason,
// and none is read outside its bytes (the sanitizer run shows that).
TEST(AMB20Interface, RandomLinesAreDecodedOrRefusedSafely) {
    // The fixed seed makes a failing run repeatable by its number.
    std::mt19937 random(20261218);
    const std::string alphabet = "@0123456789\r\nA ";
    AMB20Interface amb20;
    for (int run = 0; run < 20000; ++run) {
        // Adds 0 to 4 to the 11 bytes of a sign of life, so lengths run up to the 15 of a passing.
        const uint16_t length = static_cast<uint16_t>(AMB20Interface::cSignOfLifeLength + random() % 5);
        auto line = std::make_unique<uint8_t[]>(length);  // exactly its size, so a read past it shows
        for (uint16_t i = 0; i < length; ++i) line[i] = static_cast<uint8_t>(alphabet[random() % alphabet.size()]);
        char errorText[TimerInterface::cErrorTextSize] = {};
        if (!amb20.HandleMessage(line.get(), length, {}, errorText)) {
            ASSERT_NE(errorText[0], '\0') << "run " << run;
        }
    }
}
