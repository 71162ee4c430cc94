#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TimingHardwareController;

// What the controller shows and sounds to the operator: the status texts it puts up and the sounds
// it queues, recorded from whichever thread they come, while it lives.
class ControllerSignals {
public:
    explicit ControllerSignals(TimingHardwareController& controller);
    ~ControllerSignals();
    ControllerSignals(const ControllerSignals&) = delete;
    ControllerSignals& operator=(const ControllerSignals&) = delete;

    std::vector<std::string> StatusTexts() const;
    std::vector<uint8_t> Sounds() const;
    // Waits up to two seconds for count queued sounds, then gives what came.
    std::vector<uint8_t> WaitForSounds(size_t count) const;
    // Waits up to timeoutMs for count status texts, then gives what came.
    std::vector<std::string> WaitForStatusTexts(size_t count, int timeoutMs) const;

private:
    TimingHardwareController& controller;
    mutable std::mutex lock;
    std::vector<std::string> statusTexts;
    std::vector<uint8_t> sounds;
};
