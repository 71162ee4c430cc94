/*
 * Opens a pseudo-terminal pair, sets it raw and gives the test the master end to write to and read
 * from. A second descriptor holds the device end open for the object's whole life, so the program
 * can open and close that end again and again. ComPortOverride then leads a COM number to a device
 * path through the environment.
 */
#include "support/PseudoTerminal.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The device end can be opened only after grantpt and unlockpt have succeeded on the master.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // Copied into a string because ptsname may reuse its buffer on a later call.
    devicePath = ptsname(master);
    keptOpen = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw from the start, so that nothing is echoed or translated before the program opens its end.
    termios settings{};
    if (keptOpen < 0 || tcgetattr(keptOpen, &settings) != 0) throw std::runtime_error("pseudo-terminal set-up");
    cfmakeraw(&settings);
    tcsetattr(keptOpen, TCSANOW, &settings);
}

PseudoTerminal::~PseudoTerminal() {
    if (keptOpen >= 0) close(keptOpen);
    if (master >= 0) close(master);
}

bool PseudoTerminal::Write(const void* bytes, size_t count) {
    auto next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped. On a
        // failure, the bytes already written stay sent.
        ssize_t written = write(master, next, count);
        if (written <= 0) return false;
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

std::vector<uint8_t> PseudoTerminal::Read(size_t count, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> received;
    while (received.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd wait = {master, POLLIN, 0};
        // Looks at least once, so that a reader the machine let run only after the deadline still
        // takes what had come by then.
        if (poll(&wait, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) break;
        // One read takes up to 512 bytes whatever count says, so the result can be longer than
        // asked: Read(1, 10) returns 40 bytes if 40 are waiting. On a timeout or failed read it
        // holds what came before.
        uint8_t buffer[512];
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        received.insert(received.end(), buffer, buffer + got);
    }
    return received;
}

ComPortOverride::ComPortOverride(int number, const std::string& device)
    : variable(("VANTREL_COM" + std::to_string(number)).c_str(), device.c_str()) {}
