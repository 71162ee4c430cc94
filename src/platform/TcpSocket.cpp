/*
 * Wraps one IPv4 TCP connection in non-blocking system calls, with poll doing the waiting. Connect
 * builds the socket and hands it over in its result only on success; otherwise the result names
 * the step that ended the attempt. Receive waits first and then reads once, while Send writes
 * first and waits only when the system takes no more. Shutdown sets the closing flag before it
 * ends the stream, and Receive tests that flag after its wait and after its read, so another
 * thread can end a receive under way.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// poll on one descriptor, and on `wake` unless it is -1, retried after a signal with what is left of the wait.
int PollFor(int fd, short events, int timeoutMs, int wake = -1) {
    // The end is fixed once, so repeated signals cannot stretch the wait: of 1000 ms, a signal
    // after 300 leaves about 700 for the next poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entries[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        int result = poll(entries, wake >= 0 ? 2 : 1, timeoutMs);
        if (result >= 0 || errno != EINTR) return result;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        timeoutMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
}

// An eventfd that a stop request signals, while it lives; none when no stop can come.
class StopWake {
public:
    // The eventfd is made before the callback is registered, because a stop already requested runs
    // the callback right here, inside the constructor.
    explicit StopWake(std::stop_token stop)
        : event{stop.stop_possible() ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1},
          signal(std::move(stop), Signal{event.fd}) {}
    int Fd() const { return event.fd; }

private:
    struct Event {
        int fd;
        ~Event() {
            if (fd >= 0) close(fd);
        }
    };
    struct Signal {
        int fd;
        void operator()() const {
            uint64_t one = 1;
            // The count stays in the eventfd until it is read, and nobody reads it, so a poll that
            // begins after the stop still wakes at once.
            [[maybe_unused]] ssize_t written = write(fd, &one, sizeof one);
        }
    };
    Event event;
    std::stop_callback<Signal> signal;  // gone before the event it writes to is closed
};

}  // namespace

bool TcpSocket::IsIpv4Address(const char* address) {
    in_addr parsed{};
    return address != nullptr && inet_pton(AF_INET, address, &parsed) == 1;
}

TcpSocket::ConnectResult TcpSocket::Connect(const char* address, uint16_t port, int timeoutMs, std::stop_token stop) {
    ConnectResult result;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (address == nullptr || inet_pton(AF_INET, address, &server.sin_addr) != 1) {
        result.step = ConnectResult::BadAddress;
        return result;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        result.step = ConnectResult::Create;
        result.error = errno;
        return result;
    }
    // From here the object owns the descriptor, and every early return below closes it.
    std::unique_ptr<TcpSocket> socket(new TcpSocket(fd));
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        result.step = ConnectResult::NonBlocking;
        result.error = errno;
        return result;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect: the attempt goes on and its
        // end is awaited below.
        if (errno != EINPROGRESS) {
            result.step = ConnectResult::Connect;
            result.error = errno;
            return result;
        }
        StopWake wake(stop);
        int waited = PollFor(fd, POLLOUT, timeoutMs, wake.Fd());
        // Tested before the poll result, since a stop makes that result positive although the
        // socket itself may not be writable yet.
        if (stop.stop_requested()) {
            result.step = ConnectResult::Abandoned;
            return result;
        }
        if (waited <= 0) {
            result.step = ConnectResult::Wait;
            result.waitResult = waited;
            return result;
        }
        // Writable says only that the attempt ended; whether it succeeded is the socket's pending error.
        int failure = 0;
        socklen_t size = sizeof failure;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
        if (failure != 0) {
            result.step = ConnectResult::Connect;
            result.error = failure;
            return result;
        }
    }
    result.socket = std::move(socket);
    return result;
}

TcpSocket::~TcpSocket() {
    close(fd);
}

TcpSocket::ReceiveResult TcpSocket::Receive(uint8_t* buffer, size_t size, int waitMs) {
    int waited = PollFor(fd, POLLIN, waitMs);
    // Tested before the wait's result, because our own shutdown also makes the socket readable and
    // would otherwise pass for the peer's close.
    if (closing) return {ReceiveStatus::ShutDown};
    if (waited == 0) return {ReceiveStatus::NoData};
    if (waited < 0) return {ReceiveStatus::Failed, 0, errno};
    ssize_t got = recv(fd, buffer, size, 0);
    if (closing) return {ReceiveStatus::ShutDown};
    if (got > 0) return {ReceiveStatus::Data, static_cast<size_t>(got)};
    if (got == 0) return {ReceiveStatus::Closed};
    // Poll's answer can be out of date by the time of the read; that counts as no data, not as a
    // failure.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {ReceiveStatus::NoData};
    if (errno == ECONNRESET) return {ReceiveStatus::Reset, 0, errno};
    return {ReceiveStatus::Failed, 0, errno};
}

bool TcpSocket::Send(const void* bytes, size_t count, int timeoutMs) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t sent = send(fd, next, count, MSG_NOSIGNAL);
        if (sent > 0) {
            // A send may take only part: if 600 of 1000 bytes go, the next round offers the
            // remaining 400.
            next += sent;
            count -= static_cast<size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (PollFor(fd, POLLOUT, timeoutMs) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

void TcpSocket::Shutdown() {
    closing = true;
    // The descriptor stays open until the destructor, so a receive still running in another thread
    // does not use a number the system has given out again.
    shutdown(fd, SHUT_RDWR);
}
