#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "hardware/IOPort.h"
#include "hardware/PortReader.h"
#include "platform/SerialPort.h"

class Mutex;

// The serial ports COM1 to COM4 (index 0 to 3), shared by their users through use counts. One open
// port at a time is the decoder's reading port, read by "CommControlThread" into the receive callback.
// A reading port whose line fails (an adapter pulled, a terminal hung up) is closed and reported
// lost; it is opened again by the next connect or write to it, or by ReopenReadingPort.
class CommControl : public IOPort {
public:
    using LineLostCallback = std::function<void()>;

    static constexpr int cPortCount = SerialPort::cPortCount;
    static constexpr uint8_t cNoPort = 255;
    static constexpr size_t cReadSize = PortReader::cReadSize;
    static constexpr int cReadWaitMs = 100;
    static constexpr int cWriteTimeoutMs = 2000;

    CommControl();
    // Stops the reader thread (woken, then joined) and closes every open port.
    ~CommControl() override;
    CommControl(const CommControl&) = delete;
    CommControl& operator=(const CommControl&) = delete;

    // Opens port index for one more user; with openOnly false it also becomes the reading port.
    // Raises InvalidPortException (index + 1) when the port cannot be opened.
    void AcquirePort(int index, bool openOnly);
    // One user less; the port closes with its last user.
    void ReleasePort(int index);
    // Stops reading and releases the reading port.
    void CloseSelectedPort();
    // Lets the reader read the reading port; true when one is selected.
    bool EnableReading();
    // True when all bytes were written; false for a closed or unknown port.
    bool WriteData(const void* bytes, size_t count, int index);

    // The control lines of an open port: the result is the system's success;
    // InvalidPortException (index + 1) when the index is unknown or the port not open.
    bool SetRts(int index);
    bool ClearRts(int index);
    bool SetDtr(int index);
    bool ClearDtr(int index);

    // The timing hardware controller installs them once, at its construction: the bytes read, and the
    // reading port's line lost (on the reader thread, once per loss). Returns once a delivery to the
    // callbacks it replaces has ended (at once when called from within a delivery).
    void SetReceiveCallback(PortDataCallback callback, LineLostCallback lineLost = {});
    // Opens a lost reading port again as it was, with the control lines it had raised; true when the
    // reading port is open.
    bool ReopenReadingPort();
    // The lines of ports opened from now on; the system's lines at first (tests record instead).
    void SetModemLines(ModemLines& lines);

    // The decoder's use of the reading port.
    bool Connect(bool raiseRts) override;
    void Disconnect(bool clearRts) override;
    bool WriteCommData(const void* bytes, size_t count) override;

private:
    class PortsLock;

    void OpenPort(int index);
    bool SelectPort(int index);
    bool IsOpen(int index) const;
    bool ChangeLine(int index, ModemLine line, bool raised);
    void RecordLine(int index, ModemLine line, bool raised);
    bool ReopenIfLost();
    long ReadReadingPort(uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver);

    Mutex* mutex;  // "CommControlMutex": the ports, counts, reading port, flags and callback
    std::array<std::unique_ptr<SerialPort>, cPortCount> ports;
    std::array<int32_t, cPortCount> useCounts{};
    // The lines each port has raised, one bit per ModemLine, to raise again on a reopened port.
    std::array<uint8_t, cPortCount> raisedLines{};
    uint8_t readingPort = cNoPort;
    bool readingPortLost = false;
    bool connected = false;
    ModemLines* lines;
    PortDataCallback receiveCallback;
    LineLostCallback lineLostCallback;
    PortReader reader;  // "CommControlThread"
};

// The program's serial ports, built on first use.
CommControl& GetCommControl();
