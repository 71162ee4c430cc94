#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "hardware/IOPort.h"
#include "hardware/PortReader.h"
#include "platform/SerialPort.h"
#include "platform/UsbDeviceSearch.h"
#include "runtime/trace/EventLog.h"

class Mutex;

// The AMBrc decoder's USB box: found among the present USB devices by its description, opened as
// the serial device its driver exposes, and read by "USBControlThread" into the receive callback.
// The search runs only while the controller has the USB port selected (Enable to Disable).
class USBControl : public IOPort {
public:
    static constexpr const char* cDescription = "AMB Decoder";
    static constexpr size_t cReadSize = PortReader::cReadSize;
    static constexpr int cReadWaitMs = 10;
    static constexpr int cWriteTimeoutMs = 2000;

    // What Poll saw.
    enum PollResult { PollResult_NoChange = 0, PollResult_Arrived = 1, PollResult_Removed = 2 };

    explicit USBControl(PortDataCallback receiveCallback, UsbDeviceRoots roots = {},
                        ModemLines& lines = SystemModemLines());
    // Stops the reader thread (woken, then joined) and closes the box.
    ~USBControl() override;
    USBControl(const USBControl&) = delete;
    USBControl& operator=(const USBControl&) = delete;

    // Allow or forbid the search; Disable also closes the box (and does nothing while connected).
    void Enable();
    void Disable();
    // While the search is allowed, searches once: the box arrived and was opened, went away and was
    // closed, or nothing changed. After each device arrival or removal of the system.
    PollResult Poll();
    // Opens the box when it is not open and lets the reader read it; true when it is open.
    bool Open();
    bool IsOpen() const;
    void Close();

    // The RTS argument is ignored. Connect raises VantrelException 47 when the box cannot be opened.
    bool Connect(bool raiseRts) override;
    void Disconnect(bool clearRts) override;
    // Opens the box when needed; true when every byte was written.
    bool WriteCommData(const void* bytes, size_t count) override;

    // The "Usb" event ring, for the diagnostic dump.
    void Dump(FILE* file) const;

private:
    PollResult FindDevice();
    long ReadDevice(uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver);

    const UsbDeviceRoots roots;
    ModemLines& lines;
    const PortDataCallback receiveCallback;
    StringEventLog eventLog{"Usb"};
    Mutex* mutex;                         // "USBControlMutex": the device and the flags
    std::unique_ptr<SerialPort> hDevice;  // null when closed
    bool connected = false;
    bool searchingEnabled = false;
    // Set by Open, cleared by Close: a read round begun before the box went away must not read the
    // box that came back before a command opened it.
    bool reading = false;
    PortReader reader;  // "USBControlThread"
};
