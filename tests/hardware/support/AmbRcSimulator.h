#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PseudoTerminal.h"

// An AMBrc decoder at the far end of a pseudo-terminal, pointed to as COM1 while it lives. It
// answers the commands the decoder answers with a "$" record (result 1, or 0 when told to refuse),
// and sends passings and raw bytes when the test asks.
class AmbRcSimulator {
public:
    explicit AmbRcSimulator(int32_t decoderId = 20);
    ~AmbRcSimulator();
    AmbRcSimulator(const AmbRcSimulator&) = delete;
    AmbRcSimulator& operator=(const AmbRcSimulator&) = delete;

    // The far end's device, for a test that points something else than COM1 at it.
    const std::string& DevicePath() const { return terminal.DevicePath(); }

    // The next count answers say "refused" (result 0).
    void RefuseNext(int count);
    // A silent decoder answers nothing.
    void SetSilent(bool silent);
    // The decoder falls silent once it has given count more answers.
    void FallSilentAfter(int count);

    // A passing record as the decoder writes it, seconds in its "%f" form ("596.126").
    static std::string PassingRecord(int32_t decoderId, uint32_t transponder, const char* seconds, int strength,
                                     int flags);
    void SendPassing(uint32_t transponder, const char* seconds, int strength, int flags);
    void SendBytes(const std::string& bytes);

    // Every command record received, "\r\n" included, in order.
    std::vector<std::string> Commands() const;
    // Waits until count commands have come; false after timeoutMs.
    bool WaitForCommands(size_t count, int timeoutMs) const;

private:
    void Run();
    void Take(const std::string& command);
    std::string Answer(const std::string& command);

    const int32_t decoderId;
    PseudoTerminal terminal;
    ComPortOverride com1;
    mutable std::mutex lock;
    mutable std::condition_variable commandCame;
    std::vector<std::string> commands;
    int refusals = 0;
    bool silent = false;
    int answersBeforeSilence = 0;
    int sequence = 0;
    bool stopping = false;
    std::thread pump;
};
