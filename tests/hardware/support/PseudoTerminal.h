#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/EnvironmentOverride.h"

// A pseudo-terminal pair standing in for a serial cable: the program opens DevicePath as its serial
// port, and the test speaks and listens at the other end. The pair stays usable while the program
// opens and closes its end.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& DevicePath() const { return devicePath; }

    // Sends the bytes to the program's end; false when not all could be sent.
    bool Write(const void* bytes, size_t count);
    bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
    // What the program sent: waits until count bytes have come or timeoutMs has passed.
    std::vector<uint8_t> Read(size_t count, int timeoutMs);

private:
    int master = -1;
    int keptOpen = -1;  // our own hold on the device end, so the pair never hangs up
    std::string devicePath;
};

// Points COM number (1 to 4) at a device, through VANTREL_COM1 to VANTREL_COM4, while it lives.
class ComPortOverride {
public:
    ComPortOverride(int number, const std::string& device);

private:
    EnvironmentOverride variable;
};
