/*
 * Plays a network decoder on a loopback port: it accepts a connection, records the frames the
 * program sends and answers requests for its clock. One thread polls the listener, the client and
 * a wake-up pipe, while the test sends frames or waits for events from its own thread. The lock
 * guards the client descriptor and the records, and the condition variable tells the waiting calls
 * of changes. One client is served at a time.
 */
#include "AmbRc3Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hardware/AmbRc3Frame.h"

namespace {

Bytes Encoded(const CAmbRc3Message& message, bool asRequest) {
    // Encode reports the length it wrote, and the buffer is then cut down to it.
    Bytes bytes(cIoPortBufferSize);
    size_t length = 0;
    message.Encode(asRequest, bytes.size(), bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

bool SendAll(int fd, const Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing to
        // a connection the program has closed would raise a signal that ends the test process.
        ssize_t now = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0) return false;
        sent += static_cast<size_t>(now);
    }
    return true;
}

}  // namespace

AmbRc3Simulator::AmbRc3Simulator(uint64_t clockMicroseconds, uint16_t listenPort) : clock(clockMicroseconds) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The connections of a decoder that went from this port may still linger.
    int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listenPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener, 4);
    // With listenPort 0 the system chooses the port, so the real number is read back here.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    [[maybe_unused]] int piped = pipe(wake);
    // Started last, because Run uses the listener and the pipe at once.
    pump = std::thread([this] { Run(); });
}

AmbRc3Simulator::~AmbRc3Simulator() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    // Ends a poll in progress, so the join need not wait for its timeout. The descriptors are
    // closed only after the join, as the thread still polls them until then.
    [[maybe_unused]] ssize_t woken = write(wake[1], "x", 1);
    pump.join();
    if (client >= 0) close(client);
    close(listener);
    close(wake[0]);
    close(wake[1]);
}

void AmbRc3Simulator::SetSilent(bool silent) {
    std::lock_guard guard(lock);
    this->silent = silent;
}

Bytes AmbRc3Simulator::Frame(const CAmbRc3Message& message) {
    // Encoded as the decoder sends it; ClockRequestFrame alone uses the request form, to have
    // something to compare the program's bytes with.
    return Encoded(message, false);
}

Bytes AmbRc3Simulator::PassingFrame(uint32_t transponder, uint64_t clockMicroseconds, uint16_t strength) {
    CAmbRc3Message passing(EAmbRc3MessageType_Passing);
    passing.SetField(CAmbRc3MessageField(3, EAmbRc3MessageFieldDataType_DWord, transponder));
    passing.SetField(CAmbRc3MessageField(4, EAmbRc3MessageFieldDataType_QWord, clockMicroseconds));
    passing.SetField(CAmbRc3MessageField(5, EAmbRc3MessageFieldDataType_Word, strength));
    passing.SetField(CAmbRc3MessageField(9, EAmbRc3MessageFieldDataType_DWord, 77));
    return Frame(passing);
}

Bytes AmbRc3Simulator::StatusFrame() {
    CAmbRc3Message status(2);
    status.SetField(CAmbRc3MessageField(1, EAmbRc3MessageFieldDataType_Word, 0x8E8F));
    status.SetField(CAmbRc3MessageField(6, EAmbRc3MessageFieldDataType_DWord, 123456));
    return Frame(status);
}

Bytes AmbRc3Simulator::ClockRequestFrame() {
    CAmbRc3Message request(EAmbRc3MessageType_GetTime);
    request.SetField(CAmbRc3MessageField(1, EAmbRc3MessageFieldDataType_QWord, 0));
    return Encoded(request, true);
}

Bytes AmbRc3Simulator::ClockAnswerFrame(uint64_t clockMicroseconds) {
    CAmbRc3Message answer(EAmbRc3MessageType_GetTime);
    answer.SetField(CAmbRc3MessageField(1, EAmbRc3MessageFieldDataType_QWord, clockMicroseconds));
    return Frame(answer);
}

bool AmbRc3Simulator::Send(const Bytes& bytes) {
    // Held for the whole send, so a test's frame and a clock answer from the thread cannot mix.
    std::lock_guard guard(lock);
    return client >= 0 && SendAll(client, bytes);
}

bool AmbRc3Simulator::SendPassing(uint32_t transponder, uint64_t clockMicroseconds, uint16_t strength) {
    return Send(PassingFrame(transponder, clockMicroseconds, strength));
}

void AmbRc3Simulator::CloseConnection(bool hard) {
    std::lock_guard guard(lock);
    if (client < 0) return;
    if (hard) {
        // Lingering for zero seconds makes close reset the connection instead of ending it in
        // order, so the program sees an error.
        linger reset{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    close(client);
    // Tells the thread that there is no client. clientClosed stays as it was, since it records
    // only an end that ReadClient found.
    client = -1;
}

bool AmbRc3Simulator::WaitForConnections(int count, int timeoutMs) const {
    std::unique_lock guard(lock);
    // The condition is checked first, so a connection that came before the call counts as well.
    // The count runs from the simulator's construction.
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return connections >= count; });
}

bool AmbRc3Simulator::WaitForFrames(size_t count, int timeoutMs) const {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return frames.size() >= count; });
}

bool AmbRc3Simulator::WaitForClientClose(int timeoutMs) const {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return clientClosed; });
}

std::vector<Bytes> AmbRc3Simulator::Frames() const {
    std::lock_guard guard(lock);
    return frames;
}

void AmbRc3Simulator::Run() {
    for (;;) {
        int fd;
        {
            std::lock_guard guard(lock);
            if (stopping) return;
            // Copied so that poll can wait without the lock, which the test needs for sending.
            fd = client;
        }
        pollfd entries[3] = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}, {fd, POLLIN, 0}};
        // The client's entry comes last, so a count of 2 leaves it out when there is none. The 100
        // ms limit lets the loop look again at stopping and at the current client.
        if (poll(entries, fd >= 0 ? 3 : 2, 100) <= 0) continue;
        if (entries[1].revents & POLLIN) Accept();
        if (fd >= 0 && (entries[2].revents & (POLLIN | POLLHUP | POLLERR))) ReadClient();
    }
}

void AmbRc3Simulator::Accept() {
    int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) return;
    {
        std::lock_guard guard(lock);
        // A new connection replaces the old one. Bytes left over from the old are dropped below,
        // or half a frame would be joined to the new client's first.
        if (client >= 0) close(client);
        client = accepted;
        clientClosed = false;
        pending.clear();
        ++connections;
    }
    changed.notify_all();
}

void AmbRc3Simulator::ReadClient() {
    uint8_t buffer[512];
    std::unique_lock guard(lock);
    if (client < 0) return;
    // The client may have changed since the poll, so the descriptor is read again under the lock,
    // and MSG_DONTWAIT keeps a client without data from blocking the thread while it holds the
    // lock.
    ssize_t got = recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero means the program closed its end. EAGAIN and EINTR only mean that nothing was read this
    // time; other errors end the connection.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        close(client);
        client = -1;
        clientClosed = true;
    } else if (got > 0) {
        pending.insert(pending.end(), buffer, buffer + got);
        TakeFrames();
    }
    guard.unlock();
    changed.notify_all();
}

// Under the lock: cuts the received bytes into frames and answers each clock request.
void AmbRc3Simulator::TakeFrames() {
    static const Bytes clockRequest = ClockRequestFrame();
    for (;;) {
        auto start = std::find(pending.begin(), pending.end(), cAmbRc3StartMarker);
        auto end = std::find(start, pending.end(), cAmbRc3EndMarker);
        // An unfinished frame stays in pending until more bytes arrive. With one and a half frames
        // received, the first is cut out and the half waits.
        if (end == pending.end()) return;
        Bytes frame(start, end + 1);
        pending.erase(pending.begin(), end + 1);
        frames.push_back(frame);
        // The frame must equal the request byte for byte. One that arrives during silence is
        // recorded but not answered later.
        if (frame == clockRequest && !silent) SendAll(client, ClockAnswerFrame(clock));
    }
}
