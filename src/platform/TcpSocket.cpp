#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// poll on one descriptor, retried after a signal with what is left of the wait.
int PollFor(int fd, short events, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry{fd, events, 0};
        int result = poll(&entry, 1, timeoutMs);
        if (result >= 0 || errno != EINTR) return result;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        timeoutMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
}

}  // namespace

bool TcpSocket::IsIpv4Address(const char* address) {
    in_addr parsed{};
    return address != nullptr && inet_pton(AF_INET, address, &parsed) == 1;
}

TcpSocket::ConnectResult TcpSocket::Connect(const char* address, uint16_t port, int timeoutMs) {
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
    std::unique_ptr<TcpSocket> socket(new TcpSocket(fd));
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        result.step = ConnectResult::NonBlocking;
        result.error = errno;
        return result;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        if (errno != EINPROGRESS) {
            result.step = ConnectResult::Connect;
            result.error = errno;
            return result;
        }
        int waited = PollFor(fd, POLLOUT, timeoutMs);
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
    if (closing) return {ReceiveStatus::ShutDown};
    if (waited == 0) return {ReceiveStatus::NoData};
    if (waited < 0) return {ReceiveStatus::Failed, 0, errno};
    ssize_t got = recv(fd, buffer, size, 0);
    if (closing) return {ReceiveStatus::ShutDown};
    if (got > 0) return {ReceiveStatus::Data, static_cast<size_t>(got)};
    if (got == 0) return {ReceiveStatus::Closed};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {ReceiveStatus::NoData};
    if (errno == ECONNRESET) return {ReceiveStatus::Reset, 0, errno};
    return {ReceiveStatus::Failed, 0, errno};
}

bool TcpSocket::Send(const void* bytes, size_t count, int timeoutMs) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t sent = send(fd, next, count, MSG_NOSIGNAL);
        if (sent > 0) {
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
    shutdown(fd, SHUT_RDWR);
}
