#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>

// One connected IPv4 TCP stream, non-blocking underneath. Sends never raise SIGPIPE.
class TcpSocket {
public:
    // How a connection attempt ended; error is the system's error number, waitResult poll's result.
    struct ConnectResult {
        enum Step { Connected, BadAddress, Create, NonBlocking, Connect, Wait, Abandoned };
        Step step = Connected;
        long error = 0;
        long waitResult = 0;
        std::unique_ptr<TcpSocket> socket;  // set when connected
    };

    enum class ReceiveStatus {
        Data,      // count bytes arrived
        NoData,    // nothing within the wait
        Closed,    // the peer closed the connection
        Reset,     // the peer hard-closed (reset) it
        ShutDown,  // our own Shutdown ended it
        Failed,    // any other error, in error
    };
    struct ReceiveResult {
        ReceiveStatus status;
        size_t count = 0;
        long error = 0;
    };

    // True when address is a dotted IPv4 address.
    static bool IsIpv4Address(const char* address);
    // Connects to address:port, waiting at most timeoutMs for a connection under way, and no longer
    // once stop is requested.
    static ConnectResult Connect(const char* address, uint16_t port, int timeoutMs, std::stop_token stop = {});

    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Waits at most waitMs for bytes, then reads up to size of them.
    ReceiveResult Receive(uint8_t* buffer, size_t size, int waitMs);
    // True when every byte left within timeoutMs.
    bool Send(const void* bytes, size_t count, int timeoutMs);
    // Ends both directions; a receive under way or to come reports ShutDown, never Closed.
    void Shutdown();

private:
    explicit TcpSocket(int fd) : fd(fd) {}

    int fd;
    std::atomic<bool> closing{false};  // set before our own shutdown
};
