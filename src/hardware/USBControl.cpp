/*
 * Finds the decoder's USB box, opens it as a serial port and shares it between a reader thread and
 * the callers that write commands. Poll opens a box that has arrived and closes one that has gone;
 * Open, which Connect and WriteCommData go through, also lets the reader read it. One mutex covers
 * the device and the flags, and because methods call each other while holding it, its owner must
 * be able to take it again.
 */
#include "hardware/USBControl.h"

#include <utility>

#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

USBControl::USBControl(PortDataCallback receiveCallback, UsbDeviceRoots roots, ModemLines& lines)
    : roots(std::move(roots)),
      lines(lines),
      receiveCallback(std::move(receiveCallback)),
      mutex(NewMutex("USBControlMutex")),
      reader("USBControlThread", [](const char* text) { DebugTrace("### USB::MonitorPort. Read '%s'", text); },
             [this](uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver) {
                 return ReadDevice(buffer, wake, deliver);
             }) {}

USBControl::~USBControl() {
    // Stopped before the lock is taken: ReadDevice needs the same mutex, so joining the thread
    // with it held would never end.
    reader.Stop();
    {
        MutexGuard guard(mutex);
        hDevice.reset();
    }
    DeleteMutex(mutex);
}

void USBControl::Enable() {
    MutexGuard guard(mutex);
    searchingEnabled = true;
}

void USBControl::Disable() {
    MutexGuard guard(mutex);
    if (!CheckAssertion(!connected, "!connected", __FILE__, __LINE__)) return;
    searchingEnabled = false;
    Close();
}

USBControl::PollResult USBControl::Poll() {
    MutexGuard guard(mutex);
    return searchingEnabled ? FindDevice() : PollResult_NoChange;
}

// Opening does not start the reading: the AMBrc protocol's next command does, through Open.
USBControl::PollResult USBControl::FindDevice() {
    // Present and closed opens the box, absent and open closes it, and the other two pairs change
    // nothing. A box that is present but cannot be opened also reports no change, and the next
    // search tries it again.
    const bool wasOpen = hDevice != nullptr;
    const std::string node = FindUsbSerialDevice(cDescription, roots);
    if (!node.empty() && !wasOpen) {
        hDevice = SerialPort::Open(node, lines);
        return hDevice ? PollResult_Arrived : PollResult_NoChange;
    }
    if (node.empty() && wasOpen) {
        Close();
        return PollResult_Removed;
    }
    return PollResult_NoChange;
}

bool USBControl::Open() {
    MutexGuard guard(mutex);
    // A box that is already open is not searched for, so its removal shows at the next Poll, not
    // here.
    if (!hDevice) FindDevice();
    reading = hDevice != nullptr;
    if (reading) reader.SetReadingEnabled(true);
    return reading;
}

bool USBControl::IsOpen() const {
    MutexGuard guard(mutex);
    return hDevice != nullptr;
}

void USBControl::Close() {
    MutexGuard guard(mutex);
    reader.SetReadingEnabled(false);
    reading = false;
    // ReadDevice holds the mutex during its read, so the port cannot go while a read is using it.
    hDevice.reset();
}

bool USBControl::Connect(bool) {
    MutexGuard guard(mutex);
    if (!CheckAssertion(!connected, "!connected", __FILE__, __LINE__)) return false;
    // After a failure the flag is false again, so Connect may be repeated after the exception.
    connected = Open();
    if (!connected) throw VantrelException(MessageCode_UsbNotOpened);
    return true;
}

// The reading goes on: the box is closed only when it goes away or the USB port is deselected.
void USBControl::Disconnect(bool) {
    MutexGuard guard(mutex);
    connected = false;
}

bool USBControl::WriteCommData(const void* bytes, size_t count) {
    if (!CheckAssertion(bytes != nullptr, "aDataByte != NULL", __FILE__, __LINE__) ||
        !CheckAssertion(count > 0, "dataByteCnt > 0", __FILE__, __LINE__)) {
        return false;
    }
    // Held from Open to the end of the write, so that Poll or Close cannot take the port away in
    // between.
    MutexGuard guard(mutex);
    if (!Open()) {
        eventLog.Log("WriteCommData: Driver is not open");
        return false;
    }
    SerialPort::WriteResult result = hDevice->Write(bytes, count, cWriteTimeoutMs);
    if (result == SerialPort::WriteResult::Refused) eventLog.Log("WriteCommData: WriteFile failed");
    if (result == SerialPort::WriteResult::TimedOut) eventLog.Log("WriteCommData: GetOverlappedResult failed");
    return result == SerialPort::WriteResult::Written;
}

void USBControl::Dump(FILE* file) const { eventLog.Dump(file); }

// A box that failed or went away reads as nothing until the next Poll closes it.
long USBControl::ReadDevice(uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver) {
    MutexGuard guard(mutex);
    if (!hDevice) {
        eventLog.Log("MonitorPort; hDevice is NULL");
        return 0;
    }
    if (!reading) return 0;
    // The lock is held while Read waits, so writes, Poll and Close may have to wait for it too.
    long count = hDevice->Read(buffer, cReadSize, cReadWaitMs, wake);
    // The callback is handed out, not called, so it does not run under this method's lock.
    if (count > 0) deliver = receiveCallback;
    return count;
}
