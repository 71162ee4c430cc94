/*
 * Drives a timing hardware controller against simulated decoders on a serial line, a faked USB
 * tree and a local TCP port, and checks the passings it hands on, its states, its error codes and
 * its reports. The decoder is named in the global settings first; then the controller is
 * connected, started, stopped and disconnected in that order. Bytes reach it either straight
 * through its port-data entry or from a simulator, and in the second case a test has to wait for
 * the hits. Results are read from the client's recorder, the status texts and sounds, and the text
 * of the controller's dump.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "hardware/ResourceRegister.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "support/AmbRc3Simulator.h"
#include "support/AmbRcSimulator.h"
#include "support/ControllerSignals.h"
#include "support/ExceptionCode.h"
#include "support/FakeUsbTree.h"
#include "support/HitRecorder.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "support/TestClock.h"
#include "support/WrittenText.h"

namespace {

using Hit = RecordedHit;

constexpr auto cLapCounter = TimingHardwareControllerClient_LapCounter;
// Short waits for the decoder, and the USB box looked for in roots.
TimingHardwareSetup ShortWaits(UsbDeviceRoots roots = {}, uint16_t tcpIpPort = cAMBrc3TcpPort) {
    TimingHardwareSetup setup;
    // Generous: a loaded machine may starve the simulated decoder for seconds, and no test here waits
    // them out.
    setup.ambrcWaits = AMBrcWaits{5000, 10000};
    setup.usbRoots = std::move(roots);
    setup.tcpIpPort = tcpIpPort;
    return setup;
}

// An AMBrc decoder simulated on COM1, the settings naming it, a controller and a recording client.
class ControllerLine {
public:
    // The settings are overwritten here, so a test that wants another decoder or port must set it
    // after building the line and before connecting.
    explicit ControllerLine(TimingHardwareSetup setup = ShortWaits()) : controller(std::move(setup)) {
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
    }
    // Stop takes a started controller back to connected, so the second test then disconnects it
    // too; the order of the two lines matters. Both act for the lap counter client, so a test that
    // connected as another client must release the hardware itself before the line goes out of
    // scope.
    ~ControllerLine() {
        if (controller.GetState() == TimingHardwareControllerState_Started) controller.Stop(cLapCounter);
        if (controller.GetState() == TimingHardwareControllerState_Connected) controller.Disconnect(cLapCounter);
    }

    HitCallback Client() { return client.Callback(); }
    void StartTiming() {
        controller.Connect(cLapCounter, Client());
        controller.Start(cLapCounter);
    }
    // Calls the controller's port-data entry on the test's own thread, without the simulated line
    // in between. Hits and reports can therefore be read as soon as this returns, while passings
    // sent by a simulator need WaitForHits.
    void Deliver(const std::string& bytes) {
        controller.OnPortData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::vector<Hit> Hits() const { return client.Hits(); }
    // Delivers the stream in two reads, split at each byte in turn: every split gives the same hits.
    void ExpectTheseHitsAtEverySplit(const std::string& stream, const std::vector<Hit>& expected) {
        // Split runs from 1 to size - 1, so neither part is empty. Only the recorder is cleared
        // between rounds: the controller keeps its state, so bytes wrongly left over from one
        // split would disturb the hits of the next.
        for (size_t split = 1; split < stream.size(); ++split) {
            client.Clear();
            Deliver(stream.substr(0, split));
            Deliver(stream.substr(split));
            EXPECT_EQ(Hits(), expected) << "split at " << split;
        }
    }
    std::string DumpText() {
        return WrittenText([this](FILE* file) { controller.Dump(file); });
    }
    // The reports in the controller's event log, oldest first.
    std::vector<std::string> Reports() {
        std::vector<std::string> reports;
        std::string dump = DumpText();
        // The search goes on from the end of the report just taken, so the same one is not found
        // twice. A last report without a newline leaves end at npos: substr then takes the rest of
        // the dump, and the next find from npos ends the loop.
        for (size_t at = dump.find("Invalid message"); at != std::string::npos; at = dump.find("Invalid message", at)) {
            size_t end = dump.find('\n', at);
            reports.push_back(dump.substr(at, end - at));
            at = end;
        }
        return reports;
    }

    // Members are destroyed in reverse order, so the signals go before the controller they refer
    // to, and the controller goes before the simulated decoder, the home directory and the
    // recorder that its callback feeds.
    HitRecorder client;
    TempHome home;
    AmbRcSimulator decoder;
    TimingHardwareController controller;
    ControllerSignals signals{controller};
};

// The settings naming an AMBrc3 decoder on the network, on this computer.
void SelectNetworkDecoder() {
    // Must be called after a ControllerLine is built, because that constructor sets the AMBrc on
    // port 1 and would undo this choice.
    gSettings.SetLapCounterType(LapCounterType_AMBrc3);
    gSettings.SetLapCounterPort(cLapCounterPortTcpIp);
    gSettings.SetLapCounterIpAddress("127.0.0.1");
}

// The seconds are passed as text so that each test decides how many decimals go out on the line.
std::string Passing(uint32_t transponder, const char* seconds, int strength, int flags) {
    return AmbRcSimulator::PassingRecord(20, transponder, seconds, strength, flags);
}

// Gives a report's text up to its data; callers append the first bytes as the log writes them, two
// hex digits each with a space after, such as "0x61 0x62 ".
std::string Prefix(const char* reason) {
    return std::string("Invalid message received from AMB. Error was '") + reason + "'. Data was: ";
}

}  // namespace

TEST(TimingHardwareControllerConcurrency, CutsAStreamSplitAtAnyByteIntoTheSamePassings) {
    ControllerLine line;
    line.StartTiming();
    // Two records of other kinds stand between the three passings. They must give neither a hit
    // nor a report, wherever the stream is split.
    const std::string stream = Passing(8533156, "596.126", 163, 2) + "\x01#\t20\t7\t\r\n" +
                               Passing(2097152, "0.29", 75, 1) + "\x01$\t20\t9\t1\tx0000\r\n" +
                               Passing(9999999, "12.349000", 150, 0);
    // Times come out in hundredths of a second, cut and not rounded: 596.126 gives 59612 and
    // 12.349000 gives 1234. The 0.29 must give 29, though 0.29 * 100 in doubles falls just below
    // it and would be cut to 28. A strength of 75 becomes 50, while 150 and 163 both become 100.
    const std::vector<Hit> expected = {{8533156, 59612, 100, 0}, {2097152, 29, 50, 1}, {9999999, 1234, 100, 0}};
    line.ExpectTheseHitsAtEverySplit(stream, expected);
    EXPECT_TRUE(line.Reports().empty());
}

TEST(TimingHardwareControllerConcurrency, ReportsNoiseAndFindsTheNextMessage) {
    const std::string good = Passing(4000000, "1.00", 150, 0);
    // A passing of exactly the longest length, its unread last field padded.
    const std::string longest = "\x01@\t20\t2\t4000000\t1.00\t400\t150\t0\t" + std::string(29, 'x') + "\r\n";
    // Guards the padding: the fields before it take 31 bytes, the padding 29 and the line end 2.
    // If the record were another length, the cases on either side of the limit would no longer
    // test the limit.
    ASSERT_EQ(longest.size(), 62u);
    const std::string tooLong = "\x01@\t20\t2\t4000000\t1.00\t400\t150\t0\t" + std::string(30, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> deliveries;
        size_t hits;
        std::vector<std::string> reports;  // each report begins so
    };
    // Lengths count the start byte and the line end. Sixty-two bytes with no end are kept quietly,
    // and the late line end makes them 64 and too long; 63 bytes with no end are reported at once.
    // The start byte is joined to the digits as a separate string because a hex escape swallows
    // the hex digits that follow it.
    std::vector<Case> cases = {
        {"no start byte", {"ab\r\n"}, 0, {Prefix("No message start character") + "0x61 0x62 0x0D 0x0A "}},
        {"80 bytes without a start", {std::string(80, 'A')}, 0, {Prefix("No message start character") + "0x41 0x41 "}},
        {"longest length", {longest}, 1, {}},
        {"longest length, in two reads", {longest.substr(0, 61), longest.substr(61)}, 1, {}},
        {"one byte too long",
         {tooLong + good},
         1,
         {Prefix("Message is longer than max length for current AMB type") + "0x01 0x40 "}},
        {"the longest length kept unfinished, its end too late",
         {"\x01" + std::string(61, '9'), "\r\n" + good},
         1,
         {Prefix("Message is longer than max length for current AMB type") + "0x01 0x39 "}},
        {"too long without an end",
         {"\x01" + std::string(62, '9')},
         0,
         {Prefix("Message is longer than max length for current AMB type") + "0x01 0x39 ",
          Prefix("No message start character") + "0x39 0x39 "}},
        {"a bad message, then a good one",
         {"\x01X\t1\t\r\n" + good},
         1,
         {Prefix("Invalid AMB Message.") + "0x01 0x58 0x09 0x31 0x09 0x0D 0x0A "}},
        {"a transponder out of range, then a good one",
         {Passing(1000000, "1.00", 150, 0) + good},
         1,
         {Prefix("Invalid AMB Message.") + "0x01 0x40 "}},
    };
    for (const Case& c : cases) {
        // A new line for each case, so that neither the event log nor an unfinished message
        // carries over from the case before.
        ControllerLine line;
        line.StartTiming();
        for (const std::string& bytes : c.deliveries) line.Deliver(bytes);
        EXPECT_EQ(line.Hits().size(), c.hits) << c.name;
        std::vector<std::string> reports = line.Reports();
        // Stops the test on a wrong count, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(reports.size(), c.reports.size()) << c.name;
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].substr(0, c.reports[i].size()), c.reports[i]) << c.name;
            // Each data byte takes five characters, so the 80 bytes of the second case would need
            // 400 for the data alone; the report has to cut its data short to stay within this
            // length.
            EXPECT_LE(reports[i].size(), 249u) << c.name;
        }
        // Each report also shows one status text, which is the same whatever the reason; the
        // reason and the data appear in the log alone.
        EXPECT_EQ(line.signals.StatusTexts(), std::vector<std::string>(c.reports.size(), "Invalid message received from AMB"))
            << c.name;
    }
}

TEST(TimingHardwareControllerConcurrency, MovesThroughItsStatesAsTheClientsAndDecoderAllow) {
    // DecoderRefusesTwice only prepares the simulator and leaves the controller's state alone. The
    // two refusals make the next Connect or Start fail with 17, after which the same call
    // succeeds.
    enum Op { Reserve, Unreserve, Connect, Disconnect, Start, Stop, DecoderRefusesTwice, ChangeType };
    struct Step {
        Op op;
        // Has no effect for ChangeType and DecoderRefusesTwice, whose calls take no client.
        TimingHardwareControllerClient client;
        // The exception code expected from the call, 0 where it goes through.
        int code;
        TimingHardwareControllerState after;
    };
    constexpr auto practice = TimingHardwareControllerClient_Practice;
    constexpr auto test = TimingHardwareControllerClient_TestTransponders;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Code 16 meets a client that does not hold the hardware, and also any change of type while
    // the controller is not free, whoever holds it. A refused call leaves the state as it was: a
    // failed Connect stays free and a failed Start stays connected. Disconnect goes straight to
    // free, so another client can reserve next.
    std::vector<Case> cases = {
        {"reserved",
         {{Reserve, cLapCounter, 0, TimingHardwareControllerState_Reserved},
          {Reserve, practice, 16, TimingHardwareControllerState_Reserved},
          {Connect, practice, 16, TimingHardwareControllerState_Reserved},
          {ChangeType, cLapCounter, 16, TimingHardwareControllerState_Reserved},
          {Unreserve, cLapCounter, 0, TimingHardwareControllerState_Free}}},
        {"connected and started",
         {{Connect, practice, 0, TimingHardwareControllerState_Connected},
          {Connect, test, 16, TimingHardwareControllerState_Connected},
          {Reserve, test, 16, TimingHardwareControllerState_Connected},
          {ChangeType, practice, 16, TimingHardwareControllerState_Connected},
          {Start, practice, 0, TimingHardwareControllerState_Started},
          {Stop, practice, 0, TimingHardwareControllerState_Connected},
          {Start, practice, 0, TimingHardwareControllerState_Started},
          {Stop, practice, 0, TimingHardwareControllerState_Connected},
          {Disconnect, practice, 0, TimingHardwareControllerState_Free},
          {Reserve, test, 0, TimingHardwareControllerState_Reserved}}},
        {"initialise refused",
         {{DecoderRefusesTwice, practice, 0, TimingHardwareControllerState_Free},
          {Connect, practice, 17, TimingHardwareControllerState_Free},
          {Connect, practice, 0, TimingHardwareControllerState_Connected}}},
        {"connect refused",
         {{Connect, practice, 0, TimingHardwareControllerState_Connected},
          {DecoderRefusesTwice, practice, 0, TimingHardwareControllerState_Connected},
          {Start, practice, 17, TimingHardwareControllerState_Connected},
          {Start, practice, 0, TimingHardwareControllerState_Started}}},
    };
    for (const Case& c : cases) {
        ControllerLine line;
        TimingHardwareController& controller = line.controller;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            int code = ExceptionCodeOf([&] {
                switch (step.op) {
                    case Reserve: controller.Reserve(step.client); break;
                    case Unreserve: controller.Unreserve(step.client); break;
                    case Connect: controller.Connect(step.client, line.Client()); break;
                    case Disconnect: controller.Disconnect(step.client); break;
                    case Start: controller.Start(step.client); break;
                    case Stop: controller.Stop(step.client); break;
                    case DecoderRefusesTwice: line.decoder.RefuseNext(2); break;
                    case ChangeType: controller.SetLapCounterType(LapCounterType_AMBrc); break;
                }
            });
            EXPECT_EQ(code, step.code) << c.name << ", step " << i;
            EXPECT_EQ(controller.GetState(), step.after) << c.name << ", step " << i;
            EXPECT_EQ(controller.IsFree(), step.after == TimingHardwareControllerState_Free) << c.name;
        }
        // Where a case ends connected or started, the practice client holds the hardware. It is
        // released here under that name, because the destructor of the line would try it as the
        // lap counter.
        if (controller.GetState() == TimingHardwareControllerState_Started) controller.Stop(practice);
        if (controller.GetState() == TimingHardwareControllerState_Connected) controller.Disconnect(practice);
    }
}

TEST(TimingHardwareControllerConcurrency, RefusesWhatTheSettingsCannotSelect) {
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t port;
        std::function<void(TimingHardwareController&)> operation;
        int code;
        uint8_t typeAfter;
        uint8_t portAfter;
    };
    // An empty callback is enough, as each connect in this test is expected to be refused before
    // any passing can arrive.
    auto connect = [](TimingHardwareController& c) { c.Connect(cLapCounter, {}); };
    // A type and port that do not go together, or a port that does not answer, reset both settings
    // to none. A port held by the heat board is refused with the old choice kept: the AMBrc stays
    // on port 2.
    std::vector<Case> cases = {
        {"no decoder type", LapCounterType_None, 1, connect, 15, LapCounterType_None, 1},
        {"no decoder port", LapCounterType_AMBrc, cLapCounterPortNone, connect, 15, LapCounterType_AMBrc,
         cLapCounterPortNone},
        {"TCP/IP for the AMBrc", LapCounterType_AMBrc, 1,
         [](TimingHardwareController& c) { c.SetLapCounterPort(cLapCounterPortTcpIp); }, 63, LapCounterType_None,
         cLapCounterPortNone},
        {"USB for the AMB System 20", LapCounterType_AMBrc, cLapCounterPortUsb,
         [](TimingHardwareController& c) { c.SetLapCounterType(LapCounterType_AMB20); }, 46, LapCounterType_None,
         cLapCounterPortNone},
        {"AMBrc3 on a serial port", LapCounterType_AMBrc, 1,
         [](TimingHardwareController& c) { c.SetLapCounterType(LapCounterType_AMBrc3); }, 65, LapCounterType_None,
         cLapCounterPortNone},
        {"COM1 while the heat board holds it", LapCounterType_AMBrc, 2,
         [](TimingHardwareController& c) {
             GetResourceRegister().Register(ResourceKind_HeatBoard, 1, cPortTypeSerial, 0);
             c.SetLapCounterPort(1);
         },
         48, LapCounterType_AMBrc, 2},
        {"COM2 that does not answer", LapCounterType_AMBrc, 1,
         [](TimingHardwareController& c) { c.SetLapCounterPort(2); }, 18, LapCounterType_None, cLapCounterPortNone},
        {"COM2 that does not answer, selected by the first connect", LapCounterType_AMBrc, 2, connect, 18,
         LapCounterType_None, cLapCounterPortNone},
    };
    for (const Case& c : cases) {
        TempHome home;
        // Points COM2 at a path inside the temporary home where no file has been made, so opening
        // it fails whatever ports the computer has. The home must exist first to supply the path.
        ComPortOverride com2(2, home.File("missing-device"));
        TimingHardwareController controller(ShortWaits());
        // Written straight to the settings and not through the controller, so that even a choice
        // it would refuse can be in place before the operation runs.
        gSettings.SetLapCounterType(c.type);
        gSettings.SetLapCounterPort(c.port);
        // Stays 0 if nothing is thrown, which fails the comparison below because each case expects
        // a code.
        int code = 0;
        std::string text;
        try {
            c.operation(controller);
        } catch (const VantrelException& refusal) {
            code = refusal.GetType();
            text = refusal.GetText();
        }
        EXPECT_EQ(code, c.code) << c.name;
        // A refusal that leaves no decoder type says so: nothing is timed until one is chosen again.
        const bool typeCleared = c.type != LapCounterType_None && c.typeAfter == LapCounterType_None;
        // The first case ends with no type as well, but it also began with none, so nothing was
        // cleared and its text must not have this ending.
        EXPECT_EQ(std::string(text).ends_with("\nThe decoder type has been set to None."), typeCleared)
            << c.name << ": " << text;
        EXPECT_EQ(gSettings.GetLapCounterType(), c.typeAfter) << c.name;
        EXPECT_EQ(gSettings.GetLapCounterPort(), c.portAfter) << c.name;
        EXPECT_TRUE(controller.IsFree()) << c.name;
        // The register outlives the controller of one round, so the heat board's hold on COM1 has
        // to be taken back before the next case.
        GetResourceRegister().Unregister(ResourceKind_HeatBoard);
    }
}

TEST(TimingHardwareControllerConcurrency, DeliversPassingsFromTheDecoderOnlyBetweenStartAndStop) {
    ControllerLine line;
    line.controller.Connect(cLapCounter, line.Client());
    // Written before the connect command goes out, so it arrives first.
    line.decoder.SendPassing(3000001, "1.00", 150, 0);
    line.controller.Start(cLapCounter);
    // One command belongs to Connect and one to Start, and both have reached the decoder by the
    // time Start returns.
    EXPECT_EQ(line.decoder.Commands(), (std::vector<std::string>{"\x01?,1,0,37,0,\r\n", "\x01?,20,0,11,\r\n"}));
    line.decoder.SendPassing(8533156, "596.126", 163, 2);
    line.decoder.SendPassing(5123456, "0.29", 75, 1);
    // An exact comparison, so it also proves that the passing sent before Start was dropped:
    // 3000001 would otherwise stand first.
    EXPECT_EQ(line.client.WaitForHits(2), (std::vector<Hit>{{8533156, 59612, 100, 0}, {5123456, 29, 50, 1}}));
    line.controller.Stop(cLapCounter);
    line.decoder.SendPassing(3000002, "2.00", 150, 0);
    // Nothing is expected to arrive, so there is no event to wait for; the pause gives a passing
    // wrongly let through time to show up in the count below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.controller.Disconnect(cLapCounter);
    EXPECT_TRUE(line.controller.IsFree());
    EXPECT_EQ(line.Hits().size(), 2u);
    EXPECT_TRUE(line.Reports().empty());
}

TEST(TimingHardwareControllerConcurrency, RunsTheClientsCallbackWithNoLockHeld) {
    ControllerLine line;
    std::vector<int> codes;
    line.controller.Connect(cLapCounter, [&](uint8_t, uint32_t, uint32_t, TransponderStatus) {
        // Another thread takes both of the controller's locks while the callback runs; it is refused at
        // once (the hardware is in use) rather than waiting for the delivery to end.
        auto other = std::async(std::launch::async, [&] {
            return ExceptionCodeOf([&] { line.controller.SetLapCounterType(LapCounterType_AMBrc); });
        });
        // The wait has a limit, and a code is noted only if the other thread finished within it. A
        // call held up by a lock would leave the list short and fail the final comparison.
        if (other.wait_for(cStateWait) == std::future_status::ready) codes.push_back(other.get());
        // An exception from the client must not end the delivery: the second passing of the same
        // read still has to reach the callback, which is why two codes are expected.
        throw VantrelException(4);
    });
    line.controller.Start(cLapCounter);
    line.Deliver(Passing(4000000, "1.00", 150, 0) + Passing(4000001, "2.00", 150, 0));
    EXPECT_EQ(codes, (std::vector<int>{16, 16}));
}

TEST(TimingHardwareControllerConcurrency, ForgetsAnUnfinishedMessageWhenTheHardwareIsSelectedAgain) {
    ControllerLine line;
    const std::string passing = Passing(4000000, "1.00", 150, 0);
    line.StartTiming();
    line.Deliver(passing.substr(0, 20));
    line.controller.Stop(cLapCounter);
    line.controller.Disconnect(cLapCounter);
    // Choosing the same type again is enough to drop the unfinished bytes. It has to come after
    // Stop and Disconnect, since a change is refused with 16 while the hardware is in use.
    line.controller.SetLapCounterType(LapCounterType_AMBrc);
    line.StartTiming();
    // The remainder has no start byte, so it is passed over as noise and the complete passing
    // behind it is the one hit.
    line.Deliver(passing.substr(20) + Passing(4000001, "2.00", 150, 0));
    // Kept, the old start would have made a whole passing of the rest.
    EXPECT_EQ(line.Hits(), (std::vector<Hit>{{4000001, 200, 100, 0}}));
}

TEST(TimingHardwareControllerConcurrency, ReportsTheUsbBoxGoingAndComingBackWhileTimingRuns) {
    // Declared outside the inner block so that the clock outlives the controller that runs on it.
    TestClock clock;
    {
        FakeUsbTree usb;
        ControllerLine line(ShortWaits(usb.Roots()));
        // The faked USB device leads to the same simulated decoder that otherwise answers on COM1,
        // so its commands and passings can be used unchanged.
        usb.Plug("1-2", "AMB Decoder USB", "ttyUSB0", line.decoder.DevicePath());
        gSettings.SetLapCounterPort(cLapCounterPortUsb);
        line.StartTiming();
        line.decoder.SendPassing(4000000, "1.00", 150, 0);
        EXPECT_EQ(line.client.WaitForHits(1), (std::vector<Hit>{{4000000, 100, 100, 0}}));

        usb.Unplug("1-2", "ttyUSB0");
        // The unplugging is noticed by Poll, which the test calls itself; the sounds may follow
        // later and are therefore waited for.
        line.controller.Poll();
        EXPECT_EQ(line.signals.StatusTexts(), (std::vector<std::string>{"!!! AMB DISCONNECTED !!!"}));
        EXPECT_EQ(line.signals.WaitForSounds(3), (std::vector<uint8_t>{cAlertSoundKind, cAlertSoundKind, cAlertSoundKind}));

        clock.now = 66500;
        usb.Plug("1-2", "AMB Decoder USB", "ttyUSB0", line.decoder.DevicePath());
        line.controller.Poll();
        EXPECT_EQ(line.signals.StatusTexts(), (std::vector<std::string>{"!!! AMB DISCONNECTED !!!", "AMB Reconnected"}));
        // Connect and Start account for the first two commands; the third is the one sent to the
        // decoder when the box is found again.
        ASSERT_TRUE(line.decoder.WaitForCommands(3, cStateWait.count()));
        EXPECT_EQ(line.decoder.Commands().back(), "\x01?,20,0,9,65,\r\n");
        // With nothing changed since the last look, another Poll must not announce the
        // reconnection a second time.
        line.controller.Poll();
        EXPECT_EQ(line.signals.StatusTexts().size(), 2u);
    }
}

TEST(TimingHardwareControllerConcurrency, ReportsTheNetworkDecoderClosingTheConnectionWhileTimingRuns) {
    AmbRc3Simulator network;
    ControllerLine line(ShortWaits({}, network.Port()));
    SelectNetworkDecoder();
    line.StartTiming();
    // The decoder's clock stands at 5,000,000,000 microseconds when timing connects, and hits
    // count from there: 12,340,000 microseconds later is 12.34 seconds, delivered as 1234.
    network.SendPassing(4000000, 5'000'000'000 + 12'340'000, 100);
    std::vector<Hit> hits = line.client.WaitForHits(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].transponder, 4000000u);
    EXPECT_EQ(hits[0].time, 1234u);

    network.CloseConnection();
    // No Poll is needed here, unlike with the USB box: the closed connection is reported by
    // itself. The sounds are waited for first, so that the status text is there to be read.
    EXPECT_EQ(line.signals.WaitForSounds(3), (std::vector<uint8_t>{cAlertSoundKind, cAlertSoundKind, cAlertSoundKind}));
    EXPECT_EQ(line.signals.StatusTexts(), (std::vector<std::string>{"!!! AMB DISCONNECTED !!!"}));
    EXPECT_NE(line.DumpText().find("TCP-IP Server (AMBrc3 box) disconnected unexpectedly"), std::string::npos);
}

// Half a frame from a link that then drops is never joined to the bytes of the next link.
TEST(TimingHardwareControllerConcurrency, ForgetsTheHalfFrameOfANetworkDecoderThatDroppedWhenTimingRestarts) {
    AmbRc3Simulator network;
    ControllerLine line(ShortWaits({}, network.Port()));
    SelectNetworkDecoder();
    line.StartTiming();
    const Bytes frame = AmbRc3Simulator::PassingFrame(4000000, 5'000'000'000 + 12'340'000, 100);
    // Nine bytes leave the frame without its end, so they are still held when the connection
    // drops.
    line.Deliver(std::string(frame.begin(), frame.begin() + 9));
    network.CloseConnection();
    line.signals.WaitForSounds(3);

    // Stop and Start without a Disconnect between them: the restart alone must open a new
    // connection and drop the nine bytes.
    line.controller.Stop(cLapCounter);
    line.controller.Start(cLapCounter);
    // The count includes the first connection. Sending before the second one stands would leave
    // the passing without a link to travel on.
    ASSERT_TRUE(network.WaitForConnections(2, 10000));
    network.SendPassing(4000001, 5'000'000'000 + 22'340'000, 100);
    std::vector<Hit> hits = line.client.WaitForHits(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].transponder, 4000001u);
    EXPECT_EQ(hits[0].time, 2234u);
    EXPECT_TRUE(line.Reports().empty());
}

TEST(TimingHardwareControllerConcurrency, ForgetsTheHalfRecordOfAUsbBoxPulledMidRecord) {
    TestClock clock;
    {
        FakeUsbTree usb;
        ControllerLine line(ShortWaits(usb.Roots()));
        usb.Plug("1-2", "AMB Decoder USB", "ttyUSB0", line.decoder.DevicePath());
        gSettings.SetLapCounterPort(cLapCounterPortUsb);
        line.StartTiming();
        // The first 18 bytes of a passing that must not appear: it has another transponder and
        // time, so a mix of the two records would show in the hit.
        line.Deliver(Passing(3000000, "7.77", 40, 0).substr(0, 18));
        usb.Unplug("1-2", "ttyUSB0");
        // Polled between unplugging and plugging in, so that the controller sees the box gone;
        // otherwise it would find the same device in place and have no change to act on.
        line.controller.Poll();
        usb.Plug("1-2", "AMB Decoder USB", "ttyUSB0", line.decoder.DevicePath());
        line.controller.Poll();
        // The command shows that the box is in use again, so the passing sent next travels over
        // the new connection.
        ASSERT_TRUE(line.decoder.WaitForCommands(3, cStateWait.count()));
        line.decoder.SendPassing(4000000, "1.00", 150, 0);
        EXPECT_EQ(line.client.WaitForHits(1), (std::vector<Hit>{{4000000, 100, 100, 0}}));
        EXPECT_TRUE(line.Reports().empty());
    }
}

TEST(TimingHardwareControllerConcurrency, CutsAmb20LinesByTheirLongestLength) {
    ControllerLine line;
    // Replaces the AMBrc set by the line's constructor and keeps its port 1. Timing is not
    // started, because cutting and reporting already work once connected.
    gSettings.SetLapCounterType(LapCounterType_AMB20);
    line.controller.Connect(cLapCounter, line.Client());
    line.Deliver("@071234567890\r\n");  // 15 bytes, the longest
    EXPECT_TRUE(line.Reports().empty());
    // The first line has one digit more, 16 bytes with its end, and is reported whole. The 15-byte
    // line behind it must be cut correctly, or there would be a second report.
    line.Deliver("@0712345678901\r\n@071234567890\r\n");
    std::vector<std::string> reports = line.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], Prefix("Message is longer than max length for current AMB type") +
                              "0x40 0x30 0x37 0x31 0x32 0x33 0x34 0x35 0x36 0x37 0x38 0x39 0x30 0x31 0x0D 0x0A ");
}

TEST(TimingHardwareControllerConcurrency, CutsNetworkFramesSplitAtAnyByteAndKeepsNoMoreThanAFrame) {
    AmbRc3Simulator network;
    ControllerLine line(ShortWaits({}, network.Port()));
    SelectNetworkDecoder();
    line.StartTiming();
    constexpr uint64_t cConnectClock = 5'000'000'000;  // what the simulated decoder answers
    auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    // The first transponder's bytes are escaped on the wire, so some splits fall inside an escape.
    const std::string first = text(AmbRc3Simulator::PassingFrame(0x8E8D8F, cConnectClock + 1'500'000, 150));
    const std::string stream = first + text(AmbRc3Simulator::StatusFrame()) +
                               text(AmbRc3Simulator::PassingFrame(4711, cConnectClock + 65'430'000, 120));
    // Times count from the connect clock: 1,500,000 microseconds give 150 and 65,430,000 give
    // 6543. The status frame between the two passings adds neither a hit nor a report.
    const std::vector<Hit> expected = {{0x8E8D8F, 150, 99, 255}, {4711, 6543, 79, 255}};
    line.ExpectTheseHitsAtEverySplit(stream, expected);
    EXPECT_TRUE(line.Reports().empty());

    // An unfinished frame is kept while it could still be one; a read's worth without its end is dropped.
    struct Case {
        std::string unfinished;
        std::string report;
    };
    // The two cases are 511 and 512 bytes long with the start byte, one on each side of the limit,
    // and differ in the reason reported. In both, the complete frame delivered next must still
    // give its hit.
    for (const Case& c : std::vector<Case>{
             {"\x8E" + std::string(510, 'x'), Prefix("Message is longer than max length for current AMB type")},
             {"\x8E" + std::string(511, 'x'), Prefix("Buffers not big enough for data")},
         }) {
        line.client.Clear();
        // One line serves both cases and its log keeps growing, so each case looks for exactly one
        // report more than before.
        size_t reportsBefore = line.Reports().size();
        line.Deliver(c.unfinished);
        line.Deliver(first);
        EXPECT_EQ(line.Hits(), (std::vector<Hit>{expected[0]})) << c.report;
        std::vector<std::string> reports = line.Reports();
        ASSERT_EQ(reports.size(), reportsBefore + 1) << c.report;
        EXPECT_EQ(reports.back().substr(0, c.report.size() + 10), c.report + "0x8E 0x78 ") << c.report;
    }
}
