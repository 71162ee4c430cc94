#include "hardware/CommControl.h"

#include "runtime/errors/Exceptions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

namespace {

uint8_t LineBit(ModemLine line) { return static_cast<uint8_t>(1u << static_cast<int>(line)); }

}  // namespace

// The ports' lock, taken after waking the reader from its wait on a port, so that a writer or a
// closer need not sit out the reader's time-out.
class CommControl::PortsLock {
public:
    __attribute__((always_inline)) explicit PortsLock(const CommControl& owner)
        : guard((owner.reader.Wake(), owner.mutex)) {}

private:
    MutexGuard guard;
};

CommControl::CommControl()
    : mutex(NewMutex("CommControlMutex")),
      lines(&SystemModemLines()),
      reader("CommControlThread", [](const char* text) { DebugTrace("### ReadComm. Read %s", text); },
             [this](uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver) {
                 return ReadReadingPort(buffer, wake, deliver);
             }) {}

CommControl::~CommControl() {
    reader.Stop();
    {
        MutexGuard guard(mutex);
        for (auto& port : ports) port.reset();
    }
    DeleteMutex(mutex);
}

void CommControl::OpenPort(int index) {
    if (index < 0 || index >= cPortCount) throw InvalidPortException(static_cast<uint8_t>(index + 1));
    if (useCounts[index] > 0) return;
    ports[index].reset();
    std::string device = SerialPort::DevicePath(index);
    ports[index] = SerialPort::Open(device, *lines);
    raisedLines[index] = 0;
    if (!ports[index]) {
        DebugTrace("### CommControl. Cannot open COM%i (%s)", index + 1, device.c_str());
        throw InvalidPortException(static_cast<uint8_t>(index + 1));
    }
}

// The reading port is recorded only once it is open, so a failed selection leaves none behind
// for a later release to count down.
bool CommControl::SelectPort(int index) {
    if (!CheckAssertion(!connected, "!connected", __FILE__, __LINE__)) return false;
    OpenPort(index);
    readingPort = static_cast<uint8_t>(index);
    readingPortLost = false;
    return true;
}

void CommControl::AcquirePort(int index, bool openOnly) {
    PortsLock lock(*this);
    if (openOnly) {
        OpenPort(index);
    } else if (!SelectPort(index)) {
        return;
    }
    ++useCounts[index];
}

void CommControl::ReleasePort(int index) {
    PortsLock lock(*this);
    if (index < 0 || index >= cPortCount) return;
    if (--useCounts[index] > 0) return;
    useCounts[index] = 0;
    ports[index].reset();
}

void CommControl::CloseSelectedPort() {
    PortsLock lock(*this);
    if (!CheckAssertion(!connected, "!connected", __FILE__, __LINE__)) return;
    reader.SetReadingEnabled(false);
    if (readingPort != cNoPort) ReleasePort(readingPort);
    readingPort = cNoPort;
    readingPortLost = false;
}

bool CommControl::EnableReading() {
    PortsLock lock(*this);
    if (readingPort == cNoPort) return false;
    reader.SetReadingEnabled(true);
    return true;
}

bool CommControl::WriteData(const void* bytes, size_t count, int index) {
    if (!CheckAssertion(bytes != nullptr, "aDataByte != NULL", __FILE__, __LINE__) ||
        !CheckAssertion(count > 0, "dataByteCnt > 0", __FILE__, __LINE__)) {
        return false;
    }
    SerialPort::WriteResult result;
    {
        PortsLock lock(*this);
        // A write to the decoder's port takes a lost line up again and starts the reading of its answers.
        if (index == readingPort && ReopenIfLost()) EnableReading();
        if (!IsOpen(index)) return false;
        result = ports[index]->Write(bytes, count, cWriteTimeoutMs);
    }
    if (result == SerialPort::WriteResult::Refused) DebugTrace("### WriteCommData. WriteFile FAILED (COM)");
    if (result == SerialPort::WriteResult::TimedOut) {
        DebugTrace("### WriteCommData. GetOverlappedResult FAILED (COM)");
    }
    bool written = result == SerialPort::WriteResult::Written;
    DebugTrace(written ? "### WriteCommData. Wrote" : "### WriteCommData. FAILED to write");
    return written;
}

bool CommControl::IsOpen(int index) const { return index >= 0 && index < cPortCount && ports[index]; }

bool CommControl::ChangeLine(int index, ModemLine line, bool raised) {
    PortsLock lock(*this);
    if (!IsOpen(index)) throw InvalidPortException(static_cast<uint8_t>(index + 1));
    RecordLine(index, line, raised);
    return ports[index]->SetLine(line, raised);
}

void CommControl::RecordLine(int index, ModemLine line, bool raised) {
    raisedLines[index] = raised ? raisedLines[index] | LineBit(line) : raisedLines[index] & ~LineBit(line);
}

// With the lock held. The device is looked up again: an adapter plugged back may stand elsewhere.
bool CommControl::ReopenIfLost() {
    if (readingPortLost) {
        std::unique_ptr<SerialPort> port = SerialPort::Open(SerialPort::DevicePath(readingPort), *lines);
        if (!port) return false;
        for (ModemLine line : {ModemLine::Dtr, ModemLine::Rts}) {
            if (raisedLines[readingPort] & LineBit(line)) port->SetLine(line, true);
        }
        ports[readingPort] = std::move(port);
        readingPortLost = false;
        DebugTrace("### CommControl. COM%i open again", readingPort + 1);
    }
    return IsOpen(readingPort);
}

bool CommControl::ReopenReadingPort() {
    PortsLock lock(*this);
    return ReopenIfLost();
}

bool CommControl::SetRts(int index) { return ChangeLine(index, ModemLine::Rts, true); }
bool CommControl::ClearRts(int index) { return ChangeLine(index, ModemLine::Rts, false); }
bool CommControl::SetDtr(int index) { return ChangeLine(index, ModemLine::Dtr, true); }
bool CommControl::ClearDtr(int index) { return ChangeLine(index, ModemLine::Dtr, false); }

void CommControl::SetReceiveCallback(PortDataCallback callback, LineLostCallback lineLost) {
    {
        PortsLock lock(*this);
        receiveCallback = std::move(callback);
        lineLostCallback = std::move(lineLost);
    }
    reader.WaitForDelivery();
}

void CommControl::SetModemLines(ModemLines& modemLines) {
    PortsLock lock(*this);
    lines = &modemLines;
}

bool CommControl::Connect(bool raiseRts) {
    PortsLock lock(*this);
    if (!CheckAssertion(!connected, "!connected", __FILE__, __LINE__)) return false;
    if (!ReopenIfLost()) throw InvalidPortException(static_cast<uint8_t>(readingPort + 1));
    if (raiseRts) SetRts(readingPort);
    connected = EnableReading();
    return connected;
}

// The reading goes on until the reading port is closed. A reading port closed under the decoder
// still ends the connection, so that the port can be deselected afterwards.
void CommControl::Disconnect(bool clearRts) {
    PortsLock lock(*this);
    if (!connected) return;
    connected = false;
    if (!clearRts) return;
    if (IsOpen(readingPort)) {
        ClearRts(readingPort);
    } else {
        RecordLine(readingPort, ModemLine::Rts, false);  // a lost port comes back with RTS low
    }
}

bool CommControl::WriteCommData(const void* bytes, size_t count) {
    int index;
    {
        PortsLock lock(*this);
        index = readingPort;
    }
    return WriteData(bytes, count, index);
}

long CommControl::ReadReadingPort(uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver) {
    LineLostCallback lost;
    long count;
    {
        MutexGuard guard(mutex);
        if (!IsOpen(readingPort)) return 0;
        count = ports[readingPort]->Read(buffer, cReadSize, cReadWaitMs, wake);
        if (count > 0) deliver = receiveCallback;
        if (count < 0) {
            // Closed at once, so that an adapter plugged back in gets its device name again.
            ports[readingPort].reset();
            readingPortLost = true;
            DebugTrace("### ReadComm. COM%i lost", readingPort + 1);
            lost = lineLostCallback;
        }
    }
    // Outside the lock, which the controller's lock comes before.
    if (lost) lost();
    return count;
}

CommControl& GetCommControl() {
    static CommControl commControl;
    return commControl;
}
