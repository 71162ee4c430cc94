#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "hardware/IOPort.h"
#include "platform/TcpSocket.h"

class Mutex;

// The port to a decoder on the network. Each connection has its own receive thread, which hands what
// it reads to the data entry and reports the decoder closing the connection or a receive error. A
// connection number (epoch) lets a receive thread that outlives its connection see that it is stale.
class CTcpIpClient : public IOPort {
public:
    static constexpr size_t cMaxAddressLength = 79;
    static constexpr size_t cReceiveSize = 512;
    static constexpr int cConnectWaitMs = 4000;
    static constexpr int cFinishedWaitMs = 10000;
    static constexpr int cSendWaitMs = 2000;
    static constexpr int cReceiveWaitMs = 100;

    using DisconnectionEntry = std::function<void()>;
    using ErrorEntry = std::function<void(const char* text)>;

    CTcpIpClient();
    // Disconnects (after a failed check) when still connected, and waits for every receive thread.
    ~CTcpIpClient() override;
    CTcpIpClient(const CTcpIpClient&) = delete;
    CTcpIpClient& operator=(const CTcpIpClient&) = delete;

    // The decoder's dotted IPv4 address (at most 79 characters) and port, and where the receive
    // thread reports. Only while not connected; refused (after a failed check) otherwise.
    void Configure(const char* address, uint16_t port, PortDataCallback dataEntry,
                   DisconnectionEntry disconnectionEntry, ErrorEntry errorEntry);

    // Opens the link, waiting at most cConnectWaitMs; raises VantrelException 64 after tracing the
    // reason. raiseRts is ignored.
    bool Connect(bool raiseRts) override;
    // Ends the link and waits for its receive thread to be outside its read; clearRts is ignored.
    void Disconnect(bool clearRts) override;
    // True when every byte was sent; false (after a failed check) while not connected.
    bool WriteCommData(const void* bytes, size_t count) override;

    virtual bool IsConnected() const;
    // Connects from now on give up once stop is requested; an empty token lets them wait again.
    void AbandonConnectsOn(std::stop_token stop);
    // The current connection's number, 0 when not connected; each connection's is higher.
    uint32_t GetConnectedEpoch() const { return m_curConnectedEpoch; }

private:
    struct Connection;

    void Receive(Connection& connection, std::stop_token stop);
    // Ends one pass of the read loop; false when the thread must end.
    bool Deliver(Connection& connection, const uint8_t* bytes, size_t count);
    // Traces and reports how a connection's reading ended.
    static void ReportEnd(Connection& connection, const TcpSocket::ReceiveResult& result);
    void ReapEndedConnections();

    Mutex* m_pMutex;  // "TcpIpClientMutex": the epochs, the socket and the connection
    std::atomic<uint32_t> m_curConnectedEpoch{0};
    uint32_t nextEpoch = 1;
    char serverAddress[cMaxAddressLength + 1] = {};
    uint16_t serverPort = 0;
    std::stop_token connectStop;
    PortDataCallback dataEntry;
    DisconnectionEntry disconnectionEntry;
    ErrorEntry errorEntry;
    std::unique_ptr<Connection> current;
    // Connections ended by Disconnect whose receive thread may still be delivering.
    std::vector<std::unique_ptr<Connection>> ended;
};
