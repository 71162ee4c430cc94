/*
 * The constructor hooks into the status message sink and the controller's sound queue, and both
 * hooks append to vectors guarded by one lock. Readers get copies, so a test can examine them
 * while other threads go on adding. The waits poll these copies until enough has come or the time
 * is up.
 */
#include "ControllerSignals.h"

#include <chrono>
#include <thread>

#include "hardware/TimingHardwareController.h"
#include "runtime/errors/StatusMessageSink.h"
#include "support/StateWait.h"

ControllerSignals::ControllerSignals(TimingHardwareController& controller) : controller(controller) {
    StatusMessageSink::SetCallback([this](const char* text) {
        std::lock_guard guard(lock);
        statusTexts.push_back(text);
    });
    controller.SetSoundQueue([this](uint8_t kind) {
        std::lock_guard guard(lock);
        sounds.push_back(kind);
    });
}

ControllerSignals::~ControllerSignals() {
    // Both callbacks hold this object's address, so they are taken out before its members go. The
    // controller must therefore still be alive here.
    controller.SetSoundQueue({});
    StatusMessageSink::SetCallback({});
}

std::vector<std::string> ControllerSignals::StatusTexts() const {
    std::lock_guard guard(lock);
    return statusTexts;
}

std::vector<uint8_t> ControllerSignals::Sounds() const {
    std::lock_guard guard(lock);
    return sounds;
}

std::vector<uint8_t> ControllerSignals::WaitForSounds(size_t count) const {
    using Clock = std::chrono::steady_clock;
    // Sounds takes the lock only for each copy, leaving it free for the callback between looks.
    // When time runs out, the caller gets a shorter list rather than an error.
    for (auto deadline = Clock::now() + cStateWait; Sounds().size() < count && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Sounds();
}

std::vector<std::string> ControllerSignals::WaitForStatusTexts(size_t count, int timeoutMs) const {
    using Clock = std::chrono::steady_clock;
    for (auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
         StatusTexts().size() < count && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return StatusTexts();
}
