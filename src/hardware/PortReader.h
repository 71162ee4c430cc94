#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>

#include "hardware/IOPort.h"
#include "platform/SerialPort.h"

class NamedThread;

// A port's reader thread: while reading is enabled it reads through its owner's read step, traces
// what came and hands it to the receive callback the step names, until it is stopped.
class PortReader {
public:
    static constexpr size_t cReadSize = 511;

    // Reads at most cReadSize bytes into buffer under the owner's lock, its wait on the port ended
    // early by wake, and sets deliver to the callback the bytes go to: the count, 0 or less for none.
    using ReadStep = std::function<long(uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver)>;
    // Writes the trace line of the bytes read, given as text.
    using ReadTrace = void (*)(const char* text);

    // Starts the thread, which reads nothing until reading is enabled.
    PortReader(const char* threadName, ReadTrace trace, ReadStep read);
    ~PortReader();
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // Stops the thread (woken, then joined): the owner's destructor calls it before its port goes.
    void Stop();
    // The manual-reset "reading enabled" event.
    void SetReadingEnabled(bool enabled);
    // Ends the thread's wait on the port early, so that the owner's lock is soon free: the round
    // under way is followed by a pause in which the caller takes it.
    void Wake() const {
        lockWanted = true;
        wakeUp.Signal();
    }
    // Returns once the read and delivery under way have ended, so that a callback the owner has
    // just replaced runs no more; at once on the reader thread itself. The caller holds no lock that
    // a delivery takes.
    void WaitForDelivery();

private:
    void Run(std::stop_token stop);
    // Waits until reading is enabled and counts a round begun; false on a stop request.
    bool BeginRound(std::stop_token stop);
    // Whether any bytes were read.
    bool ReadAndDeliver(uint8_t* buffer);
    void EndRound();

    const ReadTrace trace;
    const ReadStep read;
    PortWakeUp wakeUp;
    mutable std::atomic<bool> lockWanted{false};

    std::mutex lock;  // the flag and the rounds
    std::condition_variable_any readingChanged;
    bool readingEnabled = false;
    std::condition_variable roundEnded;
    uint64_t roundsBegun = 0;
    uint64_t roundsEnded = 0;

    NamedThread* thread;
};
