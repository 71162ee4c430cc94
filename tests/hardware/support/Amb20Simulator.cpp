/*
 * Plays a decoder on a pseudo-terminal: the RTS line switches it on and starts its clock, and a
 * thread then sends the clock as a sign of life. Passings from the test share that output through
 * SendBytes. One lock guards the state, another keeps written lines whole.
 */
#include "Amb20Simulator.h"

#include <cstdio>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Two digits of each of hours, minutes, seconds and hundredths.
std::string ClockDigits(uint32_t hundredths) {
    char digits[16];
    uint32_t seconds = hundredths / 100;
    // 366150 hundredths are 3661 s and 50, giving "01010150". Hours start again at 100 to keep two
    // digits.
    snprintf(digits, sizeof digits, "%02u%02u%02u%02u", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60,
             hundredths % 100);
    return digits;
}

}  // namespace

Amb20Simulator::Amb20Simulator(int comNumber) : com(comNumber, terminal.DevicePath()), pump([this] { Run(); }) {}

Amb20Simulator::~Amb20Simulator() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    // Joined outside the lock, since Run needs it to see stopping.
    pump.join();
}

bool Amb20Simulator::Change(int fd, ModemLine line, bool raised) {
    RecordingModemLines::Change(fd, line, raised);
    if (line == ModemLine::Rts) {
        std::lock_guard guard(lock);
        // Only a change from off to on restarts the clock; raising RTS again leaves it running.
        if (raised && !on) switchedOn = SteadyClock::now();
        on = raised;
    }
    return true;
}

void Amb20Simulator::SetSilent(bool quiet) {
    std::lock_guard guard(lock);
    silent = quiet;
}

bool Amb20Simulator::IsOn() const {
    std::lock_guard guard(lock);
    return on;
}

uint32_t Amb20Simulator::Clock() const {
    std::lock_guard guard(lock);
    if (!on) return 0;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - switchedOn).count() / 10);
}

std::string Amb20Simulator::PassingLine(int car, uint32_t hundredths, int strength) {
    char fields[8];
    snprintf(fields, sizeof fields, "%02d", car);
    std::string line = std::string("@") + fields + ClockDigits(hundredths);
    snprintf(fields, sizeof fields, "%02d", strength);
    return line + fields + "\r\n";
}

void Amb20Simulator::SendPassing(int car, uint32_t hundredths, int strength) {
    SendBytes(PassingLine(car, hundredths, strength));
}

void Amb20Simulator::SendBytes(const std::string& bytes) {
    std::lock_guard guard(writeLock);
    terminal.Write(bytes.data(), bytes.size());
}

// The sign of life carries the decoder's clock.
void Amb20Simulator::Run() {
    for (;;) {
        bool speaking;
        {
            std::lock_guard guard(lock);
            if (stopping) return;
            speaking = on && !silent;
        }
        // Sent after the lock is released, because Clock takes the same lock and it is not
        // recursive.
        if (speaking) SendBytes("@" + ClockDigits(Clock()) + "\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(cSignOfLifeMs));
    }
}
