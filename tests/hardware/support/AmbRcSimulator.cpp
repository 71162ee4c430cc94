/*
 * A pump thread reads the far end of the pseudo-terminal, cuts the stream into records at "\r\n"
 * and hands each to Take, which has Answer record it and choose the reply, then writes that reply
 * back. Tests steer the replies from their own threads through refusals, silent and
 * answersBeforeSilence, which are guarded by the same lock as the recorded commands. Passings and
 * raw bytes bypass the pump and are written on the caller's thread.
 */
#include "AmbRcSimulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The command codes a decoder answers with a "$" record.
bool IsAnsweredCode(int code) {
    for (int answered : {12, 11, 5, 9, 10, 14, 37, 24}) {
        if (code == answered) return true;
    }
    return false;
}

// Field 2 of a command record "\x01?,id,0,code,...\r\n"; -1 when there is none.
int CommandCode(const std::string& command) {
    // Starts past "\x01?", at the separator before the id, and steps over three separators. In
    // "\x01?,20,0,12,..." position goes from 2 to 3, 6 and 8, where atoi reads 12 and stops at the
    // next separator.
    size_t position = 2;
    for (int field = 0; field < 3; ++field) {
        position = command.find_first_of(",;\t", position);
        if (position == std::string::npos) return -1;
        ++position;
    }
    return atoi(command.c_str() + position);
}

// The check runs over the whole body, start byte and last tab included, and keeps 16 bits at each
// step. For the body "\x01$" the sum is 1, then 1 * 31 + 36 = 67, so "x0043" is appended before
// the line end.
std::string Checked(const std::string& body) {
    unsigned sum = 0;
    for (unsigned char c : body) sum = (sum * 31 + c) & 0xFFFF;
    char check[8];
    snprintf(check, sizeof check, "x%04X", sum);
    return body + check + "\r\n";
}

}  // namespace

// The pump is the last member declared, so Run starts only when the terminal, the lock and the
// counters exist.
AmbRcSimulator::AmbRcSimulator(int32_t decoderId)
    : decoderId(decoderId), com1(1, terminal.DevicePath()), pump([this] { Run(); }) {}

AmbRcSimulator::~AmbRcSimulator() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    // Joined with the lock released, because Run has to take it to see stopping.
    pump.join();
}

void AmbRcSimulator::RefuseNext(int count) {
    std::lock_guard guard(lock);
    refusals = count;
}

void AmbRcSimulator::SetSilent(bool quiet) {
    std::lock_guard guard(lock);
    silent = quiet;
}

void AmbRcSimulator::FallSilentAfter(int count) {
    std::lock_guard guard(lock);
    // Counts answers, not commands: with 2, the second answer still goes out and the next command
    // gets none. With 0 the countdown is off.
    answersBeforeSilence = count;
}

std::string AmbRcSimulator::PassingRecord(int32_t decoderId, uint32_t transponder, const char* seconds, int strength,
                                          int flags) {
    char body[64];
    snprintf(body, sizeof body, "\x01@\t%d\t%d\t%u\t%s\t%d\t%d\t%d\t", decoderId, 2, transponder, seconds, 400,
             strength, flags);
    return Checked(body);
}

void AmbRcSimulator::SendPassing(uint32_t transponder, const char* seconds, int strength, int flags) {
    SendBytes(PassingRecord(decoderId, transponder, seconds, strength, flags));
}

void AmbRcSimulator::SendBytes(const std::string& bytes) {
    terminal.Write(bytes.data(), bytes.size());
}

std::vector<std::string> AmbRcSimulator::Commands() const {
    std::lock_guard guard(lock);
    return commands;
}

bool AmbRcSimulator::WaitForCommands(size_t count, int timeoutMs) const {
    std::unique_lock guard(lock);
    return commandCame.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return commands.size() >= count; });
}

void AmbRcSimulator::Run() {
    std::string line;
    for (;;) {
        {
            std::lock_guard guard(lock);
            if (stopping) return;
        }
        // The short wait lets the loop look at stopping about every 10 ms on a quiet line. One
        // read may bring several records or part of one; the part stays in line until the rest
        // comes.
        for (uint8_t byte : terminal.Read(1, 10)) {
            line += static_cast<char>(byte);
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
                Take(line);
                line.clear();
            }
        }
    }
}

void AmbRcSimulator::Take(const std::string& command) {
    std::string answer = Answer(command);
    if (!answer.empty()) SendBytes(answer);
    commandCame.notify_all();
}

std::string AmbRcSimulator::Answer(const std::string& command) {
    std::lock_guard guard(lock);
    // Recorded before any decision to answer, so commands met with silence can be waited for too.
    commands.push_back(command);
    int code = CommandCode(command);
    if (silent || command.compare(0, 2, "\x01?") != 0 || !IsAnsweredCode(code)) return "";
    // The silence set here takes effect from the next command; this one is still answered.
    if (answersBeforeSilence > 0 && --answersBeforeSilence == 0) silent = true;
    int result = 1;
    // Reached only for commands that get an answer, so ignored ones do not use up a refusal.
    if (refusals > 0) {
        --refusals;
        result = 0;
    }
    char body[48];
    snprintf(body, sizeof body, "\x01$\t%d\t%d\t%d\t", decoderId, ++sequence, result);
    return Checked(body);
}
