/*
 * Runs a TCP connection to a decoder, with a receive thread that passes on the bytes it reads.
 * Configure stores the address and the entries, Connect opens the socket outside the lock and then
 * publishes the connection under it, and Disconnect waits for the reader to be outside its read
 * before freeing the socket. A connection that has ended is kept in a list until its thread can be
 * joined without the lock, because a delivering thread needs that lock to compare its epoch. The
 * entries run on the receive thread with the client's lock not held.
 */
#include "hardware/TcpIpClient.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/TcpSocket.h"
#include "platform/ThreadName.h"
#include "platform/ThreadPriority.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/threads/AutoResetEvent.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

namespace {

constexpr size_t cTextSize = 200;

// Expects text to hold cTextSize characters. Connected leaves it untouched, which is why Connect
// calls this only when there is no socket.
void ConnectFailureText(const TcpSocket::ConnectResult& result, const char* address, char* text) {
    switch (result.step) {
        case TcpSocket::ConnectResult::BadAddress:
            snprintf(text, cTextSize, "Invalid server address '%s'", address);
            break;
        case TcpSocket::ConnectResult::Create:
            snprintf(text, cTextSize, "Could not create socket. Error %ld", result.error);
            break;
        case TcpSocket::ConnectResult::NonBlocking:
            snprintf(text, cTextSize, "Could not set non-blocking mode. Error %ld", result.error);
            break;
        case TcpSocket::ConnectResult::Connect:
            snprintf(text, cTextSize, "Could not connect to server. Error %ld", result.error);
            break;
        case TcpSocket::ConnectResult::Wait:
            snprintf(text, cTextSize, "Could not connect to server. Return value %ld", result.waitResult);
            break;
        case TcpSocket::ConnectResult::Abandoned:
            snprintf(text, cTextSize, "Connection attempt abandoned");
            break;
        case TcpSocket::ConnectResult::Connected:
            break;
    }
}

// The exception carries just the message code, so the reason has to be traced before it is thrown.
[[noreturn]] void ConnectFailed(const char* text) {
    DebugTrace("%s", text);
    throw VantrelException(MessageCode_TcpIpConnectFailed);
}

}  // namespace

// One connection: its socket, the entries it reports to, its receive thread and the auto-reset
// event that the thread is outside its read (m_hReceiveThreadFinishedEvent).
struct CTcpIpClient::Connection {
    uint32_t epoch = 0;
    std::unique_ptr<TcpSocket> socket;
    PortDataCallback dataEntry;
    DisconnectionEntry disconnectionEntry;
    ErrorEntry errorEntry;

    AutoResetEvent finished;
    // Set as the thread's last step, so that a connection with this flag can be joined with hardly
    // a wait.
    std::atomic<bool> threadEnded{false};

    std::jthread thread;  // last, so that it is joined before the rest goes
};

CTcpIpClient::CTcpIpClient() : m_pMutex(NewMutex("TcpIpClientMutex")) {}

CTcpIpClient::~CTcpIpClient() {
    if (!CheckAssertion(m_curConnectedEpoch == 0, "m_curConnectedEpoch == 0", __FILE__, __LINE__)) Disconnect(false);
    {
        MutexGuard guard(m_pMutex);
        // The stop is requested of all the threads before the first is joined, so that they wind
        // down together and not one after another.
        for (auto& connection : ended) connection->thread.request_stop();
    }
    // Joined outside the lock: a thread still delivering checks its epoch under it before it ends.
    ended.clear();
    DeleteMutex(m_pMutex);
}

void CTcpIpClient::Configure(const char* address, uint16_t port, PortDataCallback dataEntry,
                             DisconnectionEntry disconnectionEntry, ErrorEntry errorEntry) {
    MutexGuard guard(m_pMutex);
    // The entries and the address are replaced only between connections; a connection works with
    // its own copies, taken in Connect.
    if (!CheckAssertion(m_curConnectedEpoch == 0, "m_curConnectedEpoch == 0", __FILE__, __LINE__)) return;
    SafeStrCopy(serverAddress, address != nullptr ? address : "", sizeof serverAddress);
    serverPort = port;
    this->dataEntry = std::move(dataEntry);
    this->disconnectionEntry = std::move(disconnectionEntry);
    this->errorEntry = std::move(errorEntry);
}

bool CTcpIpClient::Connect(bool /*raiseRts*/) {
    auto connection = std::make_unique<Connection>();
    char address[sizeof serverAddress];
    uint16_t port;
    std::stop_token stop;
    {
        // The settings are copied under the lock and the lock is dropped for the connection
        // attempt, which may take cConnectWaitMs (4 seconds) and would otherwise hold up the other
        // calls.
        MutexGuard guard(m_pMutex);
        if (!CheckAssertion(m_curConnectedEpoch == 0, "m_curConnectedEpoch == 0", __FILE__, __LINE__)) {
            ConnectFailed("Already connected");
        }
        ReapEndedConnections();
        SafeStrCopy(address, serverAddress, sizeof address);
        port = serverPort;
        stop = connectStop;
        connection->dataEntry = dataEntry;
        connection->disconnectionEntry = disconnectionEntry;
        connection->errorEntry = errorEntry;
    }
    TcpSocket::ConnectResult result = TcpSocket::Connect(address, port, cConnectWaitMs, stop);
    if (!result.socket) {
        char text[cTextSize];
        ConnectFailureText(result, address, text);
        ConnectFailed(text);
    }
    connection->socket = std::move(result.socket);

    MutexGuard guard(m_pMutex);
    // Another thread may have connected while the lock was released, so the epoch is tested again.
    // The losing connection has no thread yet and goes with its socket.
    if (m_curConnectedEpoch != 0) ConnectFailed("Already connected");
    // Numbered before the thread starts, because the thread reads the epoch without the lock.
    // Numbers begin at 1, as 0 means not connected.
    connection->epoch = nextEpoch++;
    // The thread keeps a reference to the Connection object itself, which stays at its address
    // when the unique_ptr moves into current and later into ended.
    Connection& started = *connection;
    try {
        connection->thread = std::jthread([this, &started](std::stop_token stop) { Receive(started, stop); });
    } catch (const std::system_error&) {
        CheckAssertion(false, "m_hReceiveThread != NULL", __FILE__, __LINE__);
        ConnectFailed("Could not start the receive thread");
    }
    // The lock is still held here, so a first delivery that is already waiting for it finds the
    // new epoch and does not take itself for stale.
    current = std::move(connection);
    m_curConnectedEpoch = current->epoch;
    return true;
}

void CTcpIpClient::Disconnect(bool /*clearRts*/) {
    MutexGuard guard(m_pMutex);
    if (!CheckAssertion(m_curConnectedEpoch != 0, "m_curConnectedEpoch != 0", __FILE__, __LINE__)) return;
    // The order matters: shut the socket down, wait until the reader is outside its read, and only
    // then free the socket it was reading from.
    current->socket->Shutdown();
    bool finished = current->finished.Wait(cFinishedWaitMs);
    CheckAssertion(finished, "retVal == WAIT_OBJECT_0", __FILE__, __LINE__);
    // A thread that never left its read keeps the socket until it ends.
    if (finished) current->socket.reset();
    m_curConnectedEpoch = 0;
    // Destroying the connection here would join its thread under the lock, and a thread in Deliver
    // waits for that same lock.
    ended.push_back(std::move(current));
}

bool CTcpIpClient::WriteCommData(const void* bytes, size_t count) {
    MutexGuard guard(m_pMutex);
    if (!CheckAssertion(m_curConnectedEpoch != 0, "m_curConnectedEpoch != 0", __FILE__, __LINE__)) return false;
    // Holding the lock through the send keeps a disconnect from freeing the socket meanwhile; the
    // disconnect may wait for the send to end.
    return current->socket->Send(bytes, count, cSendWaitMs);
}

void CTcpIpClient::AbandonConnectsOn(std::stop_token stop) {
    MutexGuard guard(m_pMutex);
    // Connect copies the token as it begins, so an attempt already under way keeps the one it
    // started with.
    connectStop = std::move(stop);
}

bool CTcpIpClient::IsConnected() const {
    // Stays true after the decoder has closed the link, since the receive thread does not clear
    // the epoch; only Disconnect does.
    return m_curConnectedEpoch != 0;
}

void CTcpIpClient::Receive(Connection& connection, std::stop_token stop) {
    SetCurrentThreadName("TcpIpReceiveThread");
    // The race clock opens the connection as the race starts, and its real-time priority is not
    // handed on: the reader takes the raised process' priority, or a busy PC holds up its laps.
    DebugTrace("TcpIpReceiveThread priority: %s", GetThreadPriorityGrantText(TakeProcessPriority()));
    CheckAssertion(connection.epoch != 0, "threadEpoch != 0", __FILE__, __LINE__);
    // Starts as NoData so that a stop requested before the first read reaches ReportEnd as an end
    // with nothing to report.
    TcpSocket::ReceiveResult result{TcpSocket::ReceiveStatus::NoData};
    while (!stop.stop_requested()) {
        uint8_t buffer[cReceiveSize] = {};
        result = connection.socket->Receive(buffer, sizeof buffer, cReceiveWaitMs);
        if (result.status == TcpSocket::ReceiveStatus::NoData) continue;
        // When Deliver ends the loop the status is still Data, which ReportEnd passes over in
        // silence, as a stale connection's end is no loss.
        if (result.status != TcpSocket::ReceiveStatus::Data || !Deliver(connection, buffer, result.count)) break;
    }
    // Signalled before the entries run: an entry that waits for a lock held by a disconnect under way
    // must not keep that disconnect waiting.
    connection.finished.Set();
    ReportEnd(connection, result);
    connection.threadEnded = true;
}

void CTcpIpClient::ReportEnd(Connection& connection, const TcpSocket::ReceiveResult& result) {
    switch (result.status) {
        case TcpSocket::ReceiveStatus::Closed:
            DebugTrace("Connection was closed by the server while waiting for data");
            if (connection.disconnectionEntry) connection.disconnectionEntry();
            break;
        case TcpSocket::ReceiveStatus::Reset:
            DebugTrace("Connection was hard-closed by the server while waiting for data");
            if (connection.disconnectionEntry) connection.disconnectionEntry();
            break;
        case TcpSocket::ReceiveStatus::Failed: {
            char text[cTextSize];
            snprintf(text, sizeof text, "Could not receive data from server. Error %ld", result.error);
            DebugTrace("%s", text);
            if (connection.errorEntry) connection.errorEntry(text);
            break;
        }
        default:  // our own disconnect, a stale connection or a stop request: nothing to report
            break;
    }
}

bool CTcpIpClient::Deliver(Connection& connection, const uint8_t* bytes, size_t count) {
    // Signalled before the delivery, so that a disconnect never waits for the controller's parsing.
    connection.finished.Set();
    if (connection.dataEntry) connection.dataEntry(bytes, count);
    MutexGuard guard(m_pMutex);
    // The test and the reset share the lock with Disconnect. A reset after the epoch had changed
    // could wipe out the signal a disconnect relies on; under the lock, the thread either sees
    // that it is stale or goes back to reading as the current one.
    if (m_curConnectedEpoch != connection.epoch) return false;
    connection.finished.Reset();
    return true;
}

void CTcpIpClient::ReapEndedConnections() {
    // Erasing joins the thread under the lock, so only threads past their last step qualify; one
    // still delivering stays for a later pass.
    std::erase_if(ended, [](const std::unique_ptr<Connection>& connection) { return connection->threadEnded.load(); });
}
