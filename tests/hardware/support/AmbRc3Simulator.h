#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CAmbRc3Message;

using Bytes = std::vector<uint8_t>;

// An AMBrc3 decoder listening on 127.0.0.1 (a port of the system's choice, or the one given: a decoder
// back on the network). It takes one connection at a time, answers the clock request with its clock,
// and sends passings, other records and raw bytes when the test asks. Going, it closes the connection.
class AmbRc3Simulator {
public:
    explicit AmbRc3Simulator(uint64_t clockMicroseconds = 5'000'000'000, uint16_t listenPort = 0);
    ~AmbRc3Simulator();
    AmbRc3Simulator(const AmbRc3Simulator&) = delete;
    AmbRc3Simulator& operator=(const AmbRc3Simulator&) = delete;

    uint16_t Port() const { return port; }
    // A silent decoder answers nothing.
    void SetSilent(bool silent);

    // Frames as the decoder writes them.
    static Bytes Frame(const CAmbRc3Message& message);
    static Bytes PassingFrame(uint32_t transponder, uint64_t clockMicroseconds, uint16_t strength);
    static Bytes StatusFrame();
    static Bytes ClockRequestFrame();
    static Bytes ClockAnswerFrame(uint64_t clockMicroseconds);

    // To the current connection; false when there is none or the write failed.
    bool Send(const Bytes& bytes);
    bool SendPassing(uint32_t transponder, uint64_t clockMicroseconds, uint16_t strength);
    // Closes the current connection from the decoder's side; hard (a reset) when asked.
    void CloseConnection(bool hard = false);

    // Waits until count connections have been accepted, or until count frames have come; false after timeoutMs.
    bool WaitForConnections(int count, int timeoutMs) const;
    bool WaitForFrames(size_t count, int timeoutMs) const;
    // Every frame received, markers included, in order.
    std::vector<Bytes> Frames() const;
    // True once the current connection has been closed by the client.
    bool WaitForClientClose(int timeoutMs) const;

private:
    void Run();
    void Accept();
    void ReadClient();
    void TakeFrames();

    const uint64_t clock;
    int listener = -1;
    uint16_t port = 0;
    int wake[2] = {-1, -1};  // a pipe that ends the pump's wait

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    int client = -1;
    int connections = 0;
    bool clientClosed = false;
    bool silent = false;
    bool stopping = false;
    Bytes pending;
    std::vector<Bytes> frames;
    std::thread pump;
};
