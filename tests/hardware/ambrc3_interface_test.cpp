/*
 * Drives the AMBrc3 decoder interface against a simulated decoder, first alone over a real
 * loopback TCP/IP link and then through the timing controller. Bytes from the decoder arrive on
 * the client's receive thread, are cut into frames and become hits in a recorder; a test can also
 * hand a frame over on its own thread and read the error text at once. Connect has to come first,
 * since it reads the decoder's clock and passing times are counted from that value. What goes over
 * the link needs the waiting calls, while frames handled directly can be checked immediately.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/AmbRc3Interface.h"
#include "hardware/TcpIpClient.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "support/AmbRc3Simulator.h"
#include "support/ControllerSignals.h"
#include "support/HitRecorder.h"
#include "support/StateWait.h"
#include "support/TempHome.h"

namespace {

using namespace std::chrono_literals;

// The value is above 4,294,967,295, so it does not fit in 32 bits; passings are expected relative
// to it, in hundredths of a second.
constexpr uint64_t cDecoderClock = 7'000'000'000;  // microseconds
constexpr int cShortClockWaitMs = 300;
constexpr uint8_t cUnknownBattery = TransponderStatus::cBatteryUnknown;

// Flips the lowest bit of the byte just before the end marker. Length and last byte stay as they
// were, so the refusal comes from the checksum; the frame must have at least two bytes.
Bytes Bad(Bytes frame) {
    frame[frame.size() - 2] ^= 0x01;
    return frame;
}

// A passing without its strength field.
Bytes PassingWithoutStrength() {
    CAmbRc3Message passing(EAmbRc3MessageType_Passing);
    passing.SetField(CAmbRc3MessageField(3, EAmbRc3MessageFieldDataType_DWord, 5));
    passing.SetField(CAmbRc3MessageField(4, EAmbRc3MessageFieldDataType_QWord, cDecoderClock));
    return AmbRc3Simulator::Frame(passing);
}

Bytes ErrorFrame() {
    CAmbRc3Message error(EAmbRc3MessageType_Error);
    error.SetField(CAmbRc3MessageField(1, EAmbRc3MessageFieldDataType_Word, 3));
    error.SetField(CAmbRc3MessageField(2, std::string("busy")));
    return AmbRc3Simulator::Frame(error);
}

// The interface over a real TCP/IP link to a simulated decoder; the link's bytes are cut into frames
// by the interface's own markers and handed to it, as the controller does.
class AmbRc3Link {
public:
    // The port number comes from the decoder, which is already built by then. Feed is later called
    // on the client's receive thread, not on the test's.
    AmbRc3Link() : decoder(cDecoderClock) {
        ambRc3.SetPort(&client);
        client.Configure("127.0.0.1", decoder.Port(), [this](const uint8_t* bytes, size_t count) { Feed(bytes, count); },
                         {}, {});
    }
    // Disconnects while all members still exist: ambRc3 holds a pointer to client, and client is
    // destroyed first because it is declared last.
    ~AmbRc3Link() {
        if (ambRc3.IsConnected()) ambRc3.Disconnect();
    }

    // Handles one frame on the calling thread; the error text, empty when it was accepted.
    std::string Handle(const Bytes& frame) {
        char errorText[TimerInterface::cErrorTextSize] = {};
        bool accepted =
            ambRc3.HandleMessage(frame.data(), static_cast<uint16_t>(frame.size()), recorder.Callback(), errorText);
        // The return value and the text have to agree: a refusal must carry a text, and an
        // acceptance must leave it empty.
        EXPECT_EQ(accepted, errorText[0] == '\0') << errorText;
        return errorText;
    }

    TempHome home;
    AmbRc3Simulator decoder;
    HitRecorder recorder;
    CAmbRc3Interface ambRc3{cShortClockWaitMs};

private:
    void Feed(const uint8_t* bytes, size_t count) {
        std::lock_guard guard(lock);
        pending.insert(pending.end(), bytes, bytes + count);
        // One delivery can hold several frames or part of one, so the loop runs until no whole
        // frame is left.
        for (;;) {
            const uint8_t* start = ambRc3.FindStart(pending.data(), pending.size());
            if (start == nullptr) {
                // Without a start marker nothing here can belong to a frame, so all of it is
                // dropped.
                pending.clear();
                return;
            }
            const uint8_t* end = ambRc3.FindEnd(start, pending.data() + pending.size() - start);
            // The frame is not complete yet; its bytes stay in pending and the search runs again
            // when more arrive.
            if (end == nullptr) return;
            // Copied before the erase, which moves the bytes that start and end point to.
            Bytes frame(start, end + 1);
            // Removes everything up to and including the end marker, so noise before the start
            // marker goes too. With three noise bytes and a 13-byte frame, 16 bytes are erased.
            pending.erase(pending.begin(), pending.begin() + (end + 1 - pending.data()));
            Handle(frame);
        }
    }

    std::mutex lock;
    Bytes pending;

public:
    CTcpIpClient client;  // last, so that its receive threads end before what they feed goes
};

// Without a clock there is nothing to count from, yet HandleMessage returns true: the frame itself
// is good and only the hit is left out.
TEST(AmbRc3Interface, PassingsBeforeConnectAreAcceptedAndIgnored) {
    CAmbRc3Interface ambRc3;
    HitRecorder recorder;
    Bytes passing = AmbRc3Simulator::PassingFrame(1234, cDecoderClock, 100);
    char errorText[TimerInterface::cErrorTextSize] = {};
    EXPECT_TRUE(ambRc3.HandleMessage(passing.data(), static_cast<uint16_t>(passing.size()), recorder.Callback(), errorText));
    EXPECT_TRUE(recorder.Hits().empty());
    EXPECT_EQ(ambRc3.GetMaxMessageLength(), 512);
}

TEST(AmbRc3InterfaceConcurrency, ConnectReadsTheClockAndPassingsCountFromIt) {
    AmbRc3Link link;
    ASSERT_TRUE(link.ambRc3.Connect());
    ASSERT_TRUE(link.decoder.WaitForFrames(1, 10000));
    EXPECT_EQ(link.decoder.Frames()[0], (Bytes{0x8E, 0x02, 0x00, 0x00, 0xFE, 0x66, 0x00, 0x00, 0x24, 0x00, 0x01, 0x00, 0x8F}));

    struct Case {
        uint64_t microsecondsAfter;
        uint16_t strength;
        uint32_t time;
        uint8_t percent;
    };
    std::vector<RecordedHit> expected;
    uint32_t transponder = 100;
    // Microseconds after the clock become hundredths by dividing by 10,000 and dropping the rest:
    // 10,009,999 gives 1000. The last row yields 4,294,967,294, the largest time expected to
    // count. Strength 150 is expected as 99 percent, and both 200 and 65535 as 100.
    for (const Case& c : std::vector<Case>{
             {12'340'000, 150, 1234, 99},
             {0, 200, 0, 100},
             {10'009'999, 0, 1000, 0},
             {1'000'000, 100, 100, 66},
             {4'294'967'294ull * 10'000, 65535, 4'294'967'294u, 100},
         }) {
        EXPECT_EQ(link.Handle(AmbRc3Simulator::PassingFrame(++transponder, cDecoderClock + c.microsecondsAfter, c.strength)), "");
        expected.push_back({transponder, c.time, c.percent, cUnknownBattery});
    }
    EXPECT_EQ(link.recorder.Hits(), expected);

    // The same over the link, between a status record and noise.
    link.recorder.Clear();
    link.decoder.Send(AmbRc3Simulator::StatusFrame());
    link.decoder.Send({0x01, 0x02, 0x8F, 0x8A});
    link.decoder.SendPassing(4711, cDecoderClock + 65'430'000, 120);
    EXPECT_EQ(link.recorder.WaitForHits(1), (std::vector<RecordedHit>{{4711, 6543, 79, cUnknownBattery}}));
}

TEST(AmbRc3InterfaceConcurrency, RefusesErrorsAndIncompletePassingsAndDropsUntimedOnes) {
    AmbRc3Link link;
    ASSERT_TRUE(link.ambRc3.Connect());
    struct Case {
        const char* name;
        Bytes frame;
        std::string error;
    };
    std::string crcError = link.Handle(Bad(AmbRc3Simulator::PassingFrame(5, cDecoderClock, 100)));
    EXPECT_EQ(crcError.rfind("Incorrect CRC. Received ", 0), 0u) << crcError;
    // The first two rows are refused with a text. The others are accepted with an empty text and
    // yield no hit: one microsecond before the clock would make a negative time, and 4,294,967,295
    // hundredths is one more than the largest time counted in the test above.
    for (const Case& c : std::vector<Case>{
             {"error record", ErrorFrame(), "AMBrc3 sent us an error message"},
             {"no strength", PassingWithoutStrength(), "Invalid AMBrc3 Hit Message received"},
             {"status record", AmbRc3Simulator::StatusFrame(), ""},
             {"clock answer nobody waits for", AmbRc3Simulator::ClockAnswerFrame(cDecoderClock), ""},
             {"before the clock", AmbRc3Simulator::PassingFrame(6, cDecoderClock - 1, 100), ""},
             {"too late for 32 bits", AmbRc3Simulator::PassingFrame(7, cDecoderClock + 0xFFFFFFFFull * 10'000, 100), ""},
         }) {
        EXPECT_EQ(link.Handle(c.frame), c.error) << c.name;
    }
    EXPECT_TRUE(link.recorder.Hits().empty());
}

TEST(AmbRc3InterfaceConcurrency, ConnectFailsWithoutALinkOrAClockAnswerAndClosesTheLink) {
    AmbRc3Link link;
    link.decoder.SetSilent(true);
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.ambRc3.Connect());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(cShortClockWaitMs));
    EXPECT_FALSE(link.client.IsConnected());
    EXPECT_TRUE(link.decoder.WaitForClientClose(cStateWait.count()));

    link.decoder.SetSilent(false);
    ASSERT_TRUE(link.ambRc3.Connect()) << "a decoder that answers again is connected";
    link.ambRc3.Disconnect();
    EXPECT_FALSE(link.client.IsConnected());
    ASSERT_TRUE(link.ambRc3.Connect()) << "each connect reads the clock again";
    // One request comes from the attempt that got no answer and one from each of the two
    // successful connects.
    EXPECT_EQ(link.decoder.Frames().size(), 3u);

    CTcpIpClient nowhere;
    CAmbRc3Interface unreachable{cShortClockWaitMs};
    unreachable.SetPort(&nowhere);
    nowhere.Configure("127.0.0.1", 1, {}, {}, {});
    EXPECT_FALSE(unreachable.Connect());
}

TEST(AmbRc3InterfaceConcurrency, HitCallbackRunsWithTheInterfaceLockLetGo) {
    AmbRc3Link link;
    ASSERT_TRUE(link.ambRc3.Connect());
    bool otherThreadGotTheLock = false;
    std::future<bool> other;  // outlives the callback, so that a lock still held shows as a failure, not a hang
    // IsConnected is called from a second thread because it needs the interface's lock; asked on
    // this thread, a recursive lock would let it through and hide that it is held.
    HitCallback callback = [&](uint8_t, uint32_t, uint32_t, TransponderStatus) {
        other = std::async(std::launch::async, [&] { return link.ambRc3.IsConnected(); });
        // A lock held during the callback makes this time out after one second; the second thread
        // can then finish once HandleMessage has returned.
        otherThreadGotTheLock = other.wait_for(1s) == std::future_status::ready;
    };
    Bytes passing = AmbRc3Simulator::PassingFrame(1, cDecoderClock, 100);
    char errorText[TimerInterface::cErrorTextSize] = {};
    EXPECT_TRUE(link.ambRc3.HandleMessage(passing.data(), static_cast<uint16_t>(passing.size()), callback, errorText));
    EXPECT_TRUE(otherThreadGotTheLock);
}

// The whole road: a decoder on the network, the controller selecting the AMBrc3 over TCP/IP, cutting
// the stream into frames and handing each passing to its client.
class AmbRc3Timing {
public:
    // decoder is declared before controller, so Setup can read its port while controller is being
    // built. The settings are in place before a test calls Connect.
    AmbRc3Timing() : decoder(cDecoderClock), controller(Setup()) {
        gSettings.SetLapCounterType(LapCounterType_AMBrc3);
        gSettings.SetLapCounterPort(cLapCounterPortTcpIp);
        gSettings.SetLapCounterIpAddress("127.0.0.1");
    }
    // Steps down from whichever state the test left: a started controller is stopped first, and
    // one that is then connected is disconnected.
    ~AmbRc3Timing() {
        if (controller.GetState() == TimingHardwareControllerState_Started) controller.Stop(cClient);
        if (controller.GetState() == TimingHardwareControllerState_Connected) controller.Disconnect(cClient);
    }

    static constexpr auto cClient = TimingHardwareControllerClient_LapCounter;

    TempHome home;
    AmbRc3Simulator decoder;
    HitRecorder recorder;
    TimingHardwareController controller;
    ControllerSignals signals{controller};

private:
    TimingHardwareSetup Setup() const {
        TimingHardwareSetup setup;
        setup.ambRc3ClockMs = cShortClockWaitMs;
        setup.tcpIpPort = decoder.Port();
        return setup;
    }
};

TEST(AmbRc3ControllerConcurrency, PassingsReachTheClientWithTransponderTimeAndStrength) {
    AmbRc3Timing timing;
    timing.controller.Connect(AmbRc3Timing::cClient, timing.recorder.Callback());
    timing.controller.Start(AmbRc3Timing::cClient);
    ASSERT_EQ(timing.controller.GetState(), TimingHardwareControllerState_Started);

    Bytes first = AmbRc3Simulator::PassingFrame(1001, cDecoderClock + 1'500'000, 150);
    Bytes second = AmbRc3Simulator::PassingFrame(1002, cDecoderClock + 2'750'000, 60);
    Bytes split = AmbRc3Simulator::PassingFrame(1003, cDecoderClock + 4'000'000, 200);
    // One send holds junk, a passing, a status record and a second passing, so the controller must
    // find both passings in a single stretch of bytes.
    Bytes together{0x11, 0x22};  // junk before the start marker
    together.insert(together.end(), first.begin(), first.end());
    Bytes status = AmbRc3Simulator::StatusFrame();
    together.insert(together.end(), status.begin(), status.end());
    together.insert(together.end(), second.begin(), second.end());
    timing.decoder.Send(together);
    ASSERT_EQ(timing.recorder.WaitForHits(2).size(), 2u);
    // The third frame is cut after nine bytes, and the pause lets the first piece be read on its
    // own before the rest arrives.
    timing.decoder.Send(Bytes(split.begin(), split.begin() + 9));
    std::this_thread::sleep_for(20ms);
    timing.decoder.Send(Bytes(split.begin() + 9, split.end()));
    // The times are 1,500,000 / 10,000 = 150, then 275 and 400.
    EXPECT_EQ(timing.recorder.WaitForHits(3), (std::vector<RecordedHit>{{1001, 150, 99, cUnknownBattery},
                                                                         {1002, 275, 39, cUnknownBattery},
                                                                         {1003, 400, 100, cUnknownBattery}}));

    timing.controller.Stop(AmbRc3Timing::cClient);
    EXPECT_TRUE(timing.decoder.WaitForClientClose(cStateWait.count())) << "stopping closes the link";
    EXPECT_TRUE(timing.signals.Sounds().empty()) << "our own disconnect is no alarm";
}

TEST(AmbRc3ControllerConcurrency, DecoderClosingTheLinkWhileTimingRaisesTheAlarm) {
    AmbRc3Timing timing;
    timing.controller.Connect(AmbRc3Timing::cClient, timing.recorder.Callback());
    timing.controller.Start(AmbRc3Timing::cClient);
    timing.decoder.CloseConnection();
    timing.signals.WaitForSounds(3);
    // Gives a surplus sound time to arrive, so the exact comparison below would catch a fourth
    // one.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(timing.signals.Sounds(), (std::vector<uint8_t>{cAlertSoundKind, cAlertSoundKind, cAlertSoundKind}));
    EXPECT_EQ(timing.signals.StatusTexts(), (std::vector<std::string>{"!!! AMB DISCONNECTED !!!"}));
}

}  // namespace
