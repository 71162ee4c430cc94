/*
 * Cuts the link between a timing controller and a simulated decoder, and checks how the loss is
 * announced, how the link is taken up again and how Stop ends the attempts. Timing holds the
 * controller with its recorders, while SerialDecoder, DroppedNetworkDecoder and StalledPort supply
 * the far end in its various states. A link test usually chooses the decoder in the global
 * settings, starts timing, breaks the link, waits for the recorded signals, then brings the
 * decoder back or stops. The Reconnector tests cover the retry schedule and the attempts alone,
 * without a decoder.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "support/AmbRc3Simulator.h"
#include "support/AmbRcSimulator.h"
#include "support/ControllerSignals.h"
#include "support/HitRecorder.h"
#include "support/PluggedLine.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "support/TestClock.h"
#include "support/WrittenText.h"

namespace {

constexpr auto cLapCounter = TimingHardwareControllerClient_LapCounter;
constexpr uint64_t cFirstClock = 5'000'000'000;
const std::vector<uint8_t> cThreeAlerts = {cAlertSoundKind, cAlertSoundKind, cAlertSoundKind};
const std::string cDisconnected = "!!! AMB DISCONNECTED !!!";
const std::string cReconnected = "AMB Reconnected";
// The first attempt comes a second after the loss: time enough for it and one more.
constexpr int cBackWithinMs = 4000;

// A controller timing for the lap counter's client, the decoder's waits short, the network decoder
// at tcpIpPort; what it shows and sounds recorded.
class Timing {
public:
    explicit Timing(uint16_t tcpIpPort = cAMBrc3TcpPort) : controller(Setup(tcpIpPort)) {}
    // Unwinds by state, so a test may end at any stage: Stop leaves a started controller in the
    // connected state, and the second check then disconnects it. A controller already stopped only
    // needs the disconnect.
    ~Timing() {
        if (controller.GetState() == TimingHardwareControllerState_Started) controller.Stop(cLapCounter);
        if (controller.GetState() == TimingHardwareControllerState_Connected) controller.Disconnect(cLapCounter);
    }
    void Start() {
        controller.Connect(cLapCounter, client.Callback());
        controller.Start(cLapCounter);
    }

    TempHome home;
    HitRecorder client;
    TimingHardwareController controller;
    // Is built from the controller, so it must stay declared after it; it is also destroyed first.
    ControllerSignals signals{controller};

private:
    static TimingHardwareSetup Setup(uint16_t tcpIpPort) {
        TimingHardwareSetup setup;
        setup.ambrcWaits = AMBrcWaits{1000, 2000};
        setup.tcpIpPort = tcpIpPort;
        return setup;
    }
};

// An AMBrc decoder on COM1, through a line that can be pulled and plugged back.
struct SerialDecoder {
    SerialDecoder() { PlugBack(); }
    // The simulator goes before the line is unplugged, and the optional stays empty until
    // PlugBack. Using -> in between would reach into an empty optional.
    void Pull() {
        decoder.reset();
        line.Unplug();
    }
    // Builds a new simulator, so what it records starts afresh. The line is pointed at it
    // afterwards because the device path comes from the new simulator.
    void PlugBack() {
        decoder.emplace();
        line.PlugInto(decoder->DevicePath());
    }
    AmbRcSimulator* operator->() { return &*decoder; }

    PluggedLine line{1};
    std::optional<AmbRcSimulator> decoder;
};

// The settings are global and outlive a test, so one of the two selectors must run before each
// Start. Port 1 matches the number SerialDecoder gives its line.
void SelectSerialDecoder() {
    gSettings.SetLapCounterType(LapCounterType_AMBrc);
    gSettings.SetLapCounterPort(1);
}

void SelectNetworkDecoder() {
    gSettings.SetLapCounterType(LapCounterType_AMBrc3);
    gSettings.SetLapCounterPort(cLapCounterPortTcpIp);
    // The simulator listens on the loopback address only.
    gSettings.SetLapCounterIpAddress("127.0.0.1");
}

// Timing from a network decoder that then went away.
struct DroppedNetworkDecoder {
    DroppedNetworkDecoder() {
        SelectNetworkDecoder();
        timing.Start();
        decoder.reset();
    }

    // These three build in this order: the port is read from the living decoder and then given to
    // the controller. It is kept because the decoder is gone afterwards and a test needs the same
    // port to put something in its place.
    std::optional<AmbRc3Simulator> decoder{std::in_place, cFirstClock};
    const uint16_t port = decoder->Port();
    Timing timing{port};
};

// A decoder's port where no connection completes: its queue of one is full, and nobody accepts.
class StalledPort {
public:
    explicit StalledPort(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int reuse = 1;
        // The dropped decoder closed its end first, so connections in a closing state can still
        // hold the port, and bind would fail without this.
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        // On Linux a backlog of 0 still lets one connection complete, and the kernel completes it
        // without an accept. The filler takes that place, so a later connection gets no answer and
        // keeps waiting instead of being refused.
        bool stalled = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       listen(listener, 0) == 0 &&
                       connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!stalled) throw std::runtime_error("cannot stall the port");
    }
    ~StalledPort() {
        close(filler);
        close(listener);
    }
    StalledPort(const StalledPort&) = delete;
    StalledPort& operator=(const StalledPort&) = delete;

private:
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// Whether a connection to the loopback port is under way, as the system's table of sockets shows.
bool ConnectingTo(uint16_t port) {
    char remote[16];
    snprintf(remote, sizeof remote, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remoteAddress, state;
        fields >> slot >> local >> remoteAddress >> state;
        // The filler of a StalledPort has the same remote address, but it is established and so
        // does not count here.
        if (remoteAddress == remote && state == "02") return true;  // SYN_SENT
    }
    return false;
}

// Checks every 5 ms and once more after the loop, so a condition that comes true at the deadline
// still counts. It is called again after it has held, so it must be repeatable and free of side
// effects.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
         !condition() && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Stop, called while an attempt waits for the decoder, returns at once and leaves nothing trying.
void ExpectStopEndsTheAttemptAtOnce(Timing& timing) {
    auto began = std::chrono::steady_clock::now();
    timing.controller.Stop(cLapCounter);
    // The limit is half the shortest retry delay of 1000 ms, so a Stop that sat out such a delay
    // would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    EXPECT_FALSE(timing.controller.IsReconnecting());
    EXPECT_EQ(timing.controller.GetState(), TimingHardwareControllerState_Connected);
    // An attempt cut short must not be reported as a reconnection, so the loss stays the only
    // text.
    EXPECT_EQ(timing.signals.StatusTexts(), (std::vector<std::string>{cDisconnected}));
}

}  // namespace

TEST(Reconnector, WaitsLongerAfterEachFailedAttemptUpToTheLongest) {
    struct Case {
        const char* name;
        Reconnector::Delays delays;
        std::vector<int> waits;
    };
    for (const Case& c : std::vector<Case>{
             {"serial line", cSerialLineRetry, {1000, 1000, 1000, 1000}},
             {"network", cNetworkRetry, {1000, 2000, 4000, 8000, 10000, 10000, 10000}},
         }) {
        std::vector<int> waits;
        // The argument is the number of attempts that have failed so far, starting at 0. For the
        // network the wait doubles from 1000 to 8000, and the next doubling, 16000, is held at
        // 10000.
        for (size_t n = 0; n < c.waits.size(); ++n) waits.push_back(c.delays.Before(static_cast<int>(n)));
        EXPECT_EQ(waits, c.waits) << c.name;
    }
    // Doubling a thousand times would overflow an int, so the growth has to end at the longest
    // wait.
    EXPECT_EQ(cNetworkRetry.Before(1000), 10000);
}

// What follows the return runs once the attempts are over, so that a loss it meets begins them anew.
TEST(ReconnectorConcurrency, TriesUntilAnAttemptSucceedsAndIsOverBeforeWhatFollows) {
    Reconnector reconnector("TestReconnect");
    std::atomic<int> attempts{0};
    std::promise<bool> tryingWhenBack;
    // The third attempt succeeds, and the follow-up records whether the reconnector still counts
    // as trying at that moment. It must not, or a Begin made from there would be refused.
    ASSERT_TRUE(reconnector.Begin({10, 40}, [&](std::stop_token) { return ++attempts == 3; },
                                  [&] { tryingWhenBack.set_value(reconnector.IsTrying()); }));
    EXPECT_FALSE(reconnector.Begin({10, 10}, [](std::stop_token) { return true; }, [] {})) << "already under way";
    std::future<bool> back = tryingWhenBack.get_future();
    // The wait is bounded, so a follow-up that never runs fails the test instead of hanging it in
    // get.
    ASSERT_EQ(back.wait_for(cStateWait), std::future_status::ready);
    EXPECT_FALSE(back.get());
    EXPECT_EQ(attempts, 3);

    // This attempt never succeeds, so the reconnector is surely still trying until Cancel. Cancel
    // must have ended that by the time it returns.
    EXPECT_TRUE(reconnector.Begin({10, 10}, [](std::stop_token) { return false; }, [] {}));
    EXPECT_TRUE(reconnector.IsTrying());
    reconnector.Cancel();
    EXPECT_FALSE(reconnector.IsTrying());
}

TEST(LostLinkConcurrency, ASerialDecoderPulledAndPluggedBackIsTakenUpAgain) {
    TestClock clock;
    SerialDecoder decoder;
    Timing timing;
    SelectSerialDecoder();
    timing.Start();
    decoder->SendPassing(4000000, "1.00", 150, 0);
    // A hit before the pull proves that the line worked and timing ran, so what follows is due to
    // the loss.
    ASSERT_EQ(timing.client.WaitForHits(1).size(), 1u);

    decoder.Pull();
    EXPECT_EQ(timing.signals.WaitForSounds(3), cThreeAlerts);
    // Read without waiting, so the text has to be shown by the time the third alert has sounded.
    EXPECT_EQ(timing.signals.StatusTexts(), (std::vector<std::string>{cDisconnected}));
    EXPECT_TRUE(timing.controller.IsReconnecting());

    // Set before the decoder is back, so that the successful attempt sees the new time. Timing
    // began at 1000, so 65.5 s have run, and the command below carries the whole seconds, 65.
    clock.now = 66500;
    decoder.PlugBack();
    EXPECT_EQ(timing.signals.WaitForStatusTexts(2, cBackWithinMs),
              (std::vector<std::string>{cDisconnected, cReconnected}));
    // The decoder is told how long timing has run.
    ASSERT_TRUE(decoder->WaitForCommands(1, cStateWait.count()));
    EXPECT_EQ(decoder->Commands()[0], "\x01?,20,0,9,65,\r\n");
    decoder->SendPassing(4000001, "70.00", 150, 0);
    EXPECT_EQ(timing.client.WaitForHits(2),
              (std::vector<RecordedHit>{{4000000, 100, 100, 0}, {4000001, 7000, 100, 0}}));
    EXPECT_FALSE(timing.controller.IsReconnecting());
    EXPECT_EQ(timing.signals.Sounds().size(), 3u);
}

TEST(LostLinkConcurrency, ANetworkDecoderDroppedAndBackIsReconnectedWithTheRaceTimeRunningOn) {
    TestClock clock;
    std::optional<AmbRc3Simulator> decoder(std::in_place, cFirstClock);
    // Kept before the decoder goes, because the controller goes on trying this port and the
    // returning decoder must listen there.
    const uint16_t port = decoder->Port();
    Timing timing(port);
    SelectNetworkDecoder();
    timing.Start();
    decoder->SendPassing(4000000, cFirstClock + 12'340'000, 100);
    ASSERT_EQ(timing.client.WaitForHits(1).size(), 1u);

    decoder.reset();
    EXPECT_EQ(timing.signals.WaitForSounds(3), cThreeAlerts);
    EXPECT_EQ(timing.signals.StatusTexts(), (std::vector<std::string>{cDisconnected}));

    // Back 65 s after timing started, its clock started again from near nought.
    clock.now = 66000;
    constexpr uint64_t cRestartedClock = 7'000'000;
    decoder.emplace(cRestartedClock, port);
    EXPECT_EQ(timing.signals.WaitForStatusTexts(2, cBackWithinMs),
              (std::vector<std::string>{cDisconnected, cReconnected}));
    // The new clock reading stands for 65 s of race time, so a passing 1.5 s later counts as 66.5
    // s, or 6650 hundredths. Measured from the first clock it would lie before the start.
    decoder->SendPassing(4000001, cRestartedClock + 1'500'000, 100);
    std::vector<RecordedHit> hits = timing.client.WaitForHits(2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].time, 1234u);
    EXPECT_EQ(hits[1].transponder, 4000001u);
    EXPECT_EQ(hits[1].time, 6650u);
    EXPECT_EQ(timing.signals.Sounds().size(), 3u);
}

// A receive error ends the connection's reader as a drop does: the race hears of it and the decoder
// is connected again. The system aborts the program's own socket, whose next read then fails.
TEST(LostLinkConcurrency, ANetworkReceiveErrorIsALostLinkAndTheDecoderIsConnectedAgain) {
    AmbRc3Simulator decoder(cFirstClock);
    Timing timing(decoder.Port());
    SelectNetworkDecoder();
    timing.Start();
    // The decoder's port is the remote port only for the program's end, so the simulator's own
    // sockets do not match. The command lists the sockets it closed, which needs kernel support
    // and sufficient rights.
    const std::string abort = "ss -K dst 127.0.0.1 dport = " + std::to_string(decoder.Port()) + " 2>/dev/null";
    std::string aborted;
    if (FILE* listing = popen(abort.c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, listing)) aborted += line;
        pclose(listing);
    }
    // Without a listed connection nothing was aborted, whether popen or the command failed, and
    // there is no loss to test.
    if (aborted.find("ESTAB") == std::string::npos) GTEST_SKIP() << "this system does not abort a socket on request";

    EXPECT_EQ(timing.signals.WaitForSounds(3), cThreeAlerts);
    EXPECT_EQ(timing.signals.WaitForStatusTexts(2, cBackWithinMs),
              (std::vector<std::string>{cDisconnected, cReconnected}));
    decoder.SendPassing(4000000, cFirstClock + 12'340'000, 100);
    EXPECT_EQ(timing.client.WaitForHits(1).size(), 1u);
}

TEST(LostLinkConcurrency, StopWhileReconnectingEndsTheAttemptsAtOnce) {
    DroppedNetworkDecoder dropped;
    ASSERT_EQ(dropped.timing.signals.WaitForSounds(3), cThreeAlerts);
    // A decoder that takes the connection but never tells its clock holds the attempt in its wait.
    std::optional<AmbRc3Simulator>& decoder = dropped.decoder;
    decoder.emplace(cFirstClock, dropped.port);
    // Must come before the attempt connects, which the one-second delay after the loss allows;
    // otherwise the clock would be answered and the attempt would succeed.
    decoder->SetSilent(true);
    ASSERT_TRUE(decoder->WaitForConnections(1, cBackWithinMs));
    ExpectStopEndsTheAttemptAtOnce(dropped.timing);
    EXPECT_TRUE(decoder->WaitForClientClose(cStateWait.count())) << "the attempt's link is closed";

    // The next attempt would have come two seconds after the one stopped.
    decoder->SetSilent(false);
    EXPECT_FALSE(decoder->WaitForConnections(2, 2500)) << "no attempt after the stop";
}

TEST(LostLinkConcurrency, StopEndsAnAttemptStillWaitingForTheConnection) {
    DroppedNetworkDecoder dropped;
    ASSERT_EQ(dropped.timing.signals.WaitForSounds(3), cThreeAlerts);
    StalledPort stalled(dropped.port);
    // Stop must meet a connection that is really pending. Should the first attempt come before the
    // port is stalled and be refused, the second, two seconds later, still falls within the limit.
    ASSERT_TRUE(WaitUntil([&] { return ConnectingTo(dropped.port); }, cBackWithinMs));
    ExpectStopEndsTheAttemptAtOnce(dropped.timing);
    EXPECT_FALSE(ConnectingTo(dropped.port)) << "the attempt's socket is closed";
}

TEST(LostLinkConcurrency, ASerialLineLostBetweenHeatsIsOpenedAgainByTheNextStart) {
    SerialDecoder decoder;
    Timing timing;
    SelectSerialDecoder();
    timing.Start();
    timing.controller.Stop(cLapCounter);

    decoder.Pull();
    // A loss while not timing gives no text or sound to wait for, so the controller's dump is
    // polled. The line is plugged back only once the loss has been noticed.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::string dump = WrittenText([&](FILE* file) { timing.controller.Dump(file); });
            return dump.find("Serial line to the decoder lost") != std::string::npos;
        },
        2000));
    decoder.PlugBack();

    timing.controller.Start(cLapCounter);
    // Sent straight after Start, so the line has to be open again when Start returns.
    decoder->SendPassing(4000001, "2.00", 150, 0);
    EXPECT_EQ(timing.client.WaitForHits(1), (std::vector<RecordedHit>{{4000001, 200, 100, 0}}));
    EXPECT_TRUE(timing.signals.StatusTexts().empty()) << "a loss while not timing is no alarm";
    EXPECT_TRUE(timing.signals.Sounds().empty());
}
