/*
 * Runs CTcpIpClient against a simulated decoder on the loopback address: failed connections, bytes
 * in both directions, closings from either side and disconnecting under load. Entries gathers what
 * the client's callbacks deliver, under a lock, because they come from the receive thread. TcpLink
 * ties decoder, entries and client together for the tests that need a live link, while failures
 * are also checked by the lines they leave in the trace.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "hardware/TcpIpClient.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/DebugTrace.h"
#include "support/AmbRc3Simulator.h"
#include "support/StateWait.h"
#include "support/TempHome.h"

namespace {

using namespace std::chrono_literals;

// The trace opens once a run, so every test of this program shares one home.
TempHome& Home() {
    static TempHome home;
    return home;
}

// Whether the trace holds a line of exactly this text after its clock stamp.
bool TraceHasLine(const std::string& text) {
    // Flushed first, so that lines just traced are in the file when it is read.
    FlushDebugTrace();
    std::ifstream file(DebugTraceFileName());
    for (std::string line; std::getline(file, line);) {
        // The stamp is taken to be the leading digits and spaces, and the whole rest of the line
        // must match. A text that itself starts with a digit or a space would therefore never be
        // found.
        size_t stamp = line.find_first_not_of(" 0123456789");
        if (stamp != std::string::npos && line.compare(stamp, std::string::npos, text) == 0) return true;
    }
    return false;
}

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedPort() {
    // The port in address is left at 0, so bind picks a free one and getsockname reads it back.
    // The socket never listens and is closed before the number is returned.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

// What a client's entries were given, from the receive thread.
class Entries {
public:
    // The three callbacks hold this object's address and use its lock, so it must outlive the
    // client's receive thread.
    void Configure(CTcpIpClient& client, const char* address, uint16_t port) {
        client.Configure(
            address, port,
            [this](const uint8_t* bytes, size_t count) {
                std::lock_guard guard(lock);
                data.insert(data.end(), bytes, bytes + count);
                changed.notify_all();
            },
            [this] {
                std::lock_guard guard(lock);
                ++disconnections;
                changed.notify_all();
            },
            [this](const char* text) {
                std::lock_guard guard(lock);
                errors.push_back(text);
            });
    }
    bool WaitForData(size_t count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 2s, [&] { return data.size() >= count; });
    }
    bool WaitForDisconnection() {
        std::unique_lock guard(lock);
        // The count is never lowered here, so an earlier disconnection satisfies the wait at once.
        // A test that makes several connections resets it in between.
        return changed.wait_for(guard, 2s, [&] { return disconnections > 0; });
    }

    std::mutex lock;
    std::condition_variable changed;
    Bytes data;
    int disconnections = 0;
    std::vector<std::string> errors;
};

// Gives the exception's code, or 0 after marking the test failed if the connection unexpectedly
// succeeds.
int ConnectFailure(const char* address, uint16_t port) {
    CTcpIpClient client;
    Entries entries;
    entries.Configure(client, address, port);
    try {
        client.Connect(false);
    } catch (const VantrelException& exception) {
        EXPECT_FALSE(client.IsConnected());
        return exception.GetType();
    }
    ADD_FAILURE() << "connected to " << address << ":" << port;
    client.Disconnect(false);
    return 0;
}

TEST(TcpIpClient, FailedConnectionsRaise64AndTraceTheirReason) {
    Home();
    struct Case {
        const char* address;
        uint16_t port;
        std::string trace;
    };
    for (const Case& c : std::vector<Case>{
             {"127.0.0.1", ClosedPort(), "Could not connect to server. Error 111"},
             {"127.0.0.256", 5403, "Invalid server address '127.0.0.256'"},
             {"decoder.local", 5403, "Invalid server address 'decoder.local'"},
             {"", 5403, "Invalid server address ''"},
         }) {
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(ConnectFailure(c.address, c.port), 64) << c.address;
        // Bounds the time as well as the result, so a connection attempt that hangs before failing
        // is noticed.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4500ms) << c.address;
        EXPECT_TRUE(TraceHasLine(c.trace)) << c.trace;
    }
}

TEST(TcpIpClient, WritingWhileNotConnectedIsRefused) {
    Home();  // the failed check writes a dump
    CTcpIpClient client;
    EXPECT_FALSE(client.WriteCommData("x", 1));
    // The epoch is 0 before the first connection; the tests below start their lastEpoch from the
    // same value.
    EXPECT_EQ(client.GetConnectedEpoch(), 0u);
}

class TcpLink : public ::testing::Test {
protected:
    TcpLink() {
        Home();
        entries.Configure(client, "127.0.0.1", decoder.Port());
    }
    ~TcpLink() override {
        // Covers tests that an assertion ends while the link is still up.
        if (client.IsConnected()) client.Disconnect(false);
    }
    void Connect() {
        ASSERT_TRUE(client.Connect(false));
        // The decoder counts connections over its whole life, so the third Connect of a test waits
        // for 3. Waiting matters because the client can be connected before the decoder has
        // accepted, and until then the decoder has no connection to send on.
        ASSERT_TRUE(decoder.WaitForConnections(++connections, 10000));
    }

    AmbRc3Simulator decoder;
    Entries entries;
    CTcpIpClient client;  // after the entries, so that its receive threads end first
    int connections = 0;
};

using TcpIpClientConcurrency = TcpLink;

TEST_F(TcpIpClientConcurrency, CarriesBytesBothWays) {
    Connect();
    EXPECT_TRUE(client.IsConnected());
    Bytes request = AmbRc3Simulator::ClockRequestFrame();
    ASSERT_TRUE(client.WriteCommData(request.data(), request.size()));
    ASSERT_TRUE(decoder.WaitForFrames(1, 10000));
    EXPECT_EQ(decoder.Frames()[0], request);
    ASSERT_TRUE(entries.WaitForData(1)) << "the decoder answers the clock request";

    Bytes large(3000);
    // The values wrap at 256, so byte 37 is 259 - 256 = 3. Neighbouring bytes differ, which makes
    // a lost, doubled or swapped byte show up in the comparison.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
    size_t before = entries.data.size();
    ASSERT_TRUE(decoder.Send(large));
    ASSERT_TRUE(entries.WaitForData(before + large.size()));
    // Held during the comparison, since the receive thread could otherwise append and move the
    // vector's storage.
    std::lock_guard guard(entries.lock);
    EXPECT_TRUE(std::equal(large.begin(), large.end(), entries.data.begin() + before)) << "whole and in order";
}

TEST_F(TcpIpClientConcurrency, DecoderClosingIsReportedOnceAndWritesFailWithoutSignal) {
    struct Case {
        bool hard;
        const char* trace;
    };
    for (const Case& c : std::vector<Case>{
             {false, "Connection was closed by the server while waiting for data"},
             {true, "Connection was hard-closed by the server while waiting for data"},
         }) {
        Connect();
        {
            std::lock_guard guard(entries.lock);
            // The first case leaves a count of 1, which would let the second case's wait pass
            // before anything had closed.
            entries.disconnections = 0;
        }
        decoder.CloseConnection(c.hard);
        ASSERT_TRUE(entries.WaitForDisconnection()) << c.trace;
        EXPECT_TRUE(client.IsConnected()) << "connected until our own disconnect";
        // With SIGPIPE these writes would end the test program.
        bool anyFailed = false;
        // The system may accept a write after the other side has closed, and fail only later ones
        // once the reset is back. The loop therefore repeats small writes until one fails, for two
        // seconds at most.
        for (auto giveUp = std::chrono::steady_clock::now() + 2s;
             !anyFailed && std::chrono::steady_clock::now() < giveUp;) {
            anyFailed = !client.WriteCommData("0123456789", 10);
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(anyFailed) << c.trace;
        client.Disconnect(false);
        // Leaves time for a second report, from the failed writes or from our own disconnect,
        // before the count is checked.
        std::this_thread::sleep_for(50ms);
        std::lock_guard guard(entries.lock);
        EXPECT_EQ(entries.disconnections, 1) << c.trace;
        EXPECT_TRUE(entries.errors.empty()) << c.trace;
        EXPECT_TRUE(TraceHasLine(c.trace)) << c.trace;
    }
}

TEST_F(TcpIpClientConcurrency, OwnDisconnectIsNotReportedAndEachConnectionHasAHigherEpoch) {
    uint32_t lastEpoch = 0;
    for (int round = 0; round < 5; ++round) {
        Connect();
        EXPECT_GT(client.GetConnectedEpoch(), lastEpoch);
        lastEpoch = client.GetConnectedEpoch();
        client.Disconnect(false);
        EXPECT_FALSE(client.IsConnected());
        // The decoder must see this close before the next round connects, so that the result
        // belongs to this round's link.
        EXPECT_TRUE(decoder.WaitForClientClose(cStateWait.count())) << "the link is closed";
    }
    // A report arriving late from the receive thread would still be counted by the check below.
    std::this_thread::sleep_for(50ms);
    std::lock_guard guard(entries.lock);
    EXPECT_EQ(entries.disconnections, 0);
    EXPECT_TRUE(entries.errors.empty());
}

TEST_F(TcpIpClientConcurrency, DisconnectingWhileDataArrivesEndsTheReceiveThread) {
    // Atomic because this thread clears it while the flood thread reads it.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        Bytes chunk(256, 0x42);
        while (flooding) {
            // The result is ignored: between two rounds there may be no connection, and the flood
            // simply tries again.
            decoder.Send(chunk);
            std::this_thread::sleep_for(100us);
        }
    });
    uint32_t lastEpoch = 0;
    // Twenty rounds give the disconnect many chances to meet the receive thread at different
    // points of its work.
    for (int round = 0; round < 20; ++round) {
        Connect();
        EXPECT_GT(client.GetConnectedEpoch(), lastEpoch);
        lastEpoch = client.GetConnectedEpoch();
        size_t before;
        {
            std::lock_guard guard(entries.lock);
            before = entries.data.size();
        }
        // Waits for at least one new byte so that the disconnect falls among arriving data. A
        // timeout is let pass, as the byte only sets the scene and is not what is tested.
        entries.WaitForData(before + 1);
        client.Disconnect(false);
    }
    // Cleared before the join, or the flood would never end. A failed assertion inside Connect
    // returns only from Connect, so these two lines are still reached and the thread is never
    // destroyed unjoined.
    flooding = false;
    flood.join();
    std::lock_guard guard(entries.lock);
    // Even with data in flight, our own disconnect must look neither like a closing by the decoder
    // nor like an error.
    EXPECT_EQ(entries.disconnections, 0);
    EXPECT_TRUE(entries.errors.empty());
}

}  // namespace
