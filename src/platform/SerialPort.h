#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ModemLines.h"

// Wakes a thread waiting in SerialPort::Read from any other thread (an eventfd).
class PortWakeUp {
public:
    PortWakeUp();
    ~PortWakeUp();
    PortWakeUp(const PortWakeUp&) = delete;
    PortWakeUp& operator=(const PortWakeUp&) = delete;

    void Signal() const;
    // Takes back every signal not yet seen.
    void Clear() const;
    int Fd() const { return fd; }

private:
    int fd;
};

// One serial device held for exclusive use, raw at 9600 baud, 8 data bits, no parity, 1 stop bit.
class SerialPort {
public:
    static constexpr int cPortCount = 4;

    // The device of COM index + 1: VANTREL_COM1 to VANTREL_COM4 when set, else /dev/ttyS0 to /dev/ttyS3.
    static std::string DevicePath(int index);

    // Opens an existing terminal device that nobody else holds, with no flow control and no
    // translation, and lowers DTR and RTS at once (the system raises both on open). Null on failure.
    static std::unique_ptr<SerialPort> Open(const std::string& devicePath, ModemLines& lines);

    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Waits at most timeoutMs for bytes or for wake, then reads what has arrived: the byte count,
    // 0 when none came, -1 when the device failed or hung up (after waiting out the time-out).
    long Read(uint8_t* buffer, size_t size, int timeoutMs, const PortWakeUp& wake);
    // Refused: the device turned the write down at once; TimedOut: not all bytes left in time.
    enum class WriteResult { Written, Refused, TimedOut };
    WriteResult Write(const void* bytes, size_t count, int timeoutMs);
    bool SetLine(ModemLine line, bool raised);

private:
    SerialPort(int fd, ModemLines& lines) : fd(fd), lines(lines) {}

    int fd;
    ModemLines& lines;
};
