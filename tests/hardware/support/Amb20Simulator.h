#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "PseudoTerminal.h"
#include "platform/ModemLines.h"

// An AMB System 20 decoder at the far end of a pseudo-terminal, pointed to as a COM port while it
// lives. It also stands in for that port's control lines (a pseudo-terminal has none): raising RTS
// switches it on, its clock counting from then, and it sends its 11-byte sign of life every
// cSignOfLifeMs until RTS is lowered. It sends passings when the test asks.
class Amb20Simulator : public RecordingModemLines {
public:
    static constexpr int cSignOfLifeMs = 50;

    explicit Amb20Simulator(int comNumber = 1);
    ~Amb20Simulator() override;
    Amb20Simulator(const Amb20Simulator&) = delete;
    Amb20Simulator& operator=(const Amb20Simulator&) = delete;

    bool Change(int fd, ModemLine line, bool raised) override;

    // The far end's device, for a test that reaches it otherwise than through the COM port.
    const std::string& DevicePath() const { return terminal.DevicePath(); }

    // A decoder that gives no sign of life (one that is unplugged or broken).
    void SetSilent(bool silent);
    bool IsOn() const;
    // Hundredths of a second since it was switched on; 0 while off.
    uint32_t Clock() const;

    // The passing line the decoder writes: "@", car, hours, minutes, seconds, hundredths and strength
    // as two digits each, "\r\n".
    static std::string PassingLine(int car, uint32_t hundredths, int strength);
    void SendPassing(int car, uint32_t hundredths, int strength);
    void SendBytes(const std::string& bytes);

private:
    void Run();

    PseudoTerminal terminal;
    ComPortOverride com;
    mutable std::mutex lock;
    std::mutex writeLock;  // keeps the pump's lines and the test's whole
    bool on = false;
    bool silent = false;
    bool stopping = false;
    std::chrono::steady_clock::time_point switchedOn;
    std::thread pump;
};
