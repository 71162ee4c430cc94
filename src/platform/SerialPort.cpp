#include "platform/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// 9600 baud, 8 data bits, no parity, 1 stop bit; no handshake of either kind, no translation,
// and reads that return at once with whatever has arrived.
bool ConfigureRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return false;
    cfmakeraw(&settings);
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, B9600) != 0 || cfsetospeed(&settings, B9600) != 0) return false;
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool Retry() { return errno == EINTR; }

}  // namespace

PortWakeUp::PortWakeUp() : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PortWakeUp::~PortWakeUp() {
    if (fd >= 0) close(fd);
}

void PortWakeUp::Signal() const {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(fd, &one, sizeof one);
}

void PortWakeUp::Clear() const {
    uint64_t count;
    [[maybe_unused]] ssize_t got = read(fd, &count, sizeof count);
}

std::string SerialPort::DevicePath(int index) {
    std::string variable = "VANTREL_COM" + std::to_string(index + 1);
    if (const char* path = std::getenv(variable.c_str()); path != nullptr && *path != '\0') return path;
    return "/dev/ttyS" + std::to_string(index);
}

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& devicePath, ModemLines& lines) {
    int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The lock keeps out every other opener, root included; TIOCEXCL keeps out those that do not lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<SerialPort> port(new SerialPort(fd, lines));
    // Opening raised both lines: a decoder would power up and the start lights would fire.
    port->SetLine(ModemLine::Dtr, false);
    port->SetLine(ModemLine::Rts, false);
    if (ioctl(fd, TIOCEXCL) != 0 || !ConfigureRaw(fd)) return nullptr;
    tcflush(fd, TCIOFLUSH);
    return port;
}

SerialPort::~SerialPort() {
    ioctl(fd, TIOCNXCL);
    close(fd);
}

long SerialPort::Read(uint8_t* buffer, size_t size, int timeoutMs, const PortWakeUp& wake) {
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
    if (poll(waits, 2, timeoutMs) < 0) return Retry() ? 0 : -1;
    if (waits[1].revents & POLLIN) wake.Clear();
    const bool failed = (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (waits[0].revents & POLLIN) {
        ssize_t count = read(fd, buffer, size);
        // A terminal that hung up reads as its end: nothing, ever after.
        if (count > 0 || (count == 0 && !failed)) return count;
        if (count < 0 && (errno == EAGAIN || Retry())) return 0;
    } else if (!failed) {
        return 0;
    }
    // A device that failed or hung up answers every poll at once: wait out the time-out instead.
    pollfd wakeOnly = {wake.Fd(), POLLIN, 0};
    if (poll(&wakeOnly, 1, timeoutMs) > 0) wake.Clear();
    return -1;
}

SerialPort::WriteResult SerialPort::Write(const void* bytes, size_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t written = write(fd, next, count);
        if (written > 0) {
            next += written;
            count -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && Retry()) continue;
        if (written < 0 && errno != EAGAIN) return WriteResult::Refused;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd room = {fd, POLLOUT, 0};
        if (left.count() <= 0) return WriteResult::TimedOut;
        if (poll(&room, 1, static_cast<int>(left.count())) < 0 && !Retry()) return WriteResult::Refused;
    }
    return WriteResult::Written;
}

bool SerialPort::SetLine(ModemLine line, bool raised) { return lines.Change(fd, line, raised); }
