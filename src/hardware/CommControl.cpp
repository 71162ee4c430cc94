#include "hardware/CommControl.h"

#include "runtime/CheckAssertion.h"
#include "runtime/DebugTrace.h"
#include "runtime/Exceptions.h"
#include "runtime/Mutex.h"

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
        if (!IsOpen(index)) return false;
        // A write to the decoder's port starts the reading of its answers.
        if (index == readingPort) EnableReading();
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
    return ports[index]->SetLine(line, raised);
}

bool CommControl::SetRts(int index) { return ChangeLine(index, ModemLine::Rts, true); }
bool CommControl::ClearRts(int index) { return ChangeLine(index, ModemLine::Rts, false); }
bool CommControl::SetDtr(int index) { return ChangeLine(index, ModemLine::Dtr, true); }
bool CommControl::ClearDtr(int index) { return ChangeLine(index, ModemLine::Dtr, false); }

void CommControl::SetReceiveCallback(PortDataCallback callback) {
    {
        PortsLock lock(*this);
        receiveCallback = std::move(callback);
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
    if (!IsOpen(readingPort)) throw InvalidPortException(static_cast<uint8_t>(readingPort + 1));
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
    if (clearRts && IsOpen(readingPort)) ClearRts(readingPort);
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
    MutexGuard guard(mutex);
    if (!IsOpen(readingPort)) return 0;
    long count = ports[readingPort]->Read(buffer, cReadSize, cReadWaitMs, wake);
    if (count > 0) deliver = receiveCallback;
    return count;
}

CommControl& GetCommControl() {
    static CommControl commControl;
    return commControl;
}
