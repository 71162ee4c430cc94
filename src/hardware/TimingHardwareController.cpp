/*
 * Runs the timing decoder for one client at a time, from choosing its protocol and port to handing
 * over passings. A client moves it from Free through Connected to Started and back, while Reserve
 * holds it without connecting. Port bytes come in through the delivery gate to OnPortData, which
 * cuts them into messages, has the protocol decode them and then calls the client's callback. A
 * serial or network link lost while timing goes to the reconnector, and a USB box's return is
 * noticed by Poll. Where both locks are needed, the delivery lock is taken before the controller's
 * mutex.
 */
#include "hardware/TimingHardwareController.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "hardware/CommControl.h"
#include "hardware/ResourceRegister.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/Clock.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DumpSections.h"

namespace {

constexpr size_t cReportSize = 250;

// The check of a selected protocol, in the text the dumps show.
bool CheckHardware(const TimerInterface* protocol) {
    return CheckAssertion(protocol != nullptr, "pCurrentHardware != NULL", __FILE__, __LINE__);
}

// The whole seconds since a GetTimeMs time.
int32_t SecondsSince(uint32_t startTime) {
    // The unsigned difference stays right when the millisecond count wraps: from 4294967000 to 704
    // is 1000 ms, so 1 second.
    return static_cast<int32_t>((static_cast<uint32_t>(GetTimeMs()) - startTime) / 1000);
}

// Lets go of a held lock for the life of the object (the protocol's waits for its decoder), and takes
// it again as MutexGuard does, waiting on after a time-out.
class MutexRelease {
public:
    // The caller must hold the mutex, and what it guards may have changed by the time this object
    // goes.
    explicit MutexRelease(Mutex* mutex) : mutex(mutex) { UnlockMutex(mutex); }
    ~MutexRelease() {
        while (LockMutex(mutex) == ETIMEDOUT) {
        }
    }
    MutexRelease(const MutexRelease&) = delete;
    MutexRelease& operator=(const MutexRelease&) = delete;

private:
    Mutex* mutex;
};

}  // namespace

// Stands between the ports' threads and the controller. The entries share ownership of the gate,
// so one that arrives late still finds a mutex to lock and a null controller, and does nothing.
struct TimingHardwareController::DeliveryGate {
    explicit DeliveryGate(TimingHardwareController* controller)
        : mutex(NewMutex("TimingHardwareControllerDeliveryMutex")), controller(controller) {}
    ~DeliveryGate() { DeleteMutex(mutex); }

    // Runs the entry on the controller unless it has gone.
    template <typename Entry>
    static void Pass(const std::shared_ptr<DeliveryGate>& gate, Entry entry) {
        // Held for the whole entry, so the destructor, which needs this lock to clear the pointer,
        // waits until a running entry has finished with the controller.
        MutexGuard delivery(gate->mutex);
        if (gate->controller != nullptr) entry(*gate->controller);
    }

    static PortDataCallback DataEntry(std::shared_ptr<DeliveryGate> gate) {
        return [gate](const uint8_t* bytes, size_t count) {
            Pass(gate, [&](TimingHardwareController& controller) { controller.OnPortData(bytes, count); });
        };
    }

    static CommControl::LineLostCallback LineLostEntry(std::shared_ptr<DeliveryGate> gate) {
        return [gate] { Pass(gate, [](TimingHardwareController& controller) { controller.OnSerialLineLost(); }); };
    }

    Mutex* mutex;
    TimingHardwareController* controller;  // null once the controller has gone
};

// The gate has to be initialised before usb, whose data entry is made from it; members are
// initialised in the order the class declares them, whatever the order here.
TimingHardwareController::TimingHardwareController(TimingHardwareSetup setup)
    : mutex(NewMutex("TimingHardwareControllerMutex")),
      gate(std::make_shared<DeliveryGate>(this)),
      usb(DeliveryGate::DataEntry(gate), setup.usbRoots),
      tcpIpPort(setup.tcpIpPort),
      amb20(setup.amb20SignOfLifeMs),
      ambrc(setup.ambrcWaits),
      ambRc3(setup.ambRc3ClockMs) {
    // Made first so that it is destroyed last: the destructor still unregisters the decoder's port.
    GetResourceRegister();
    GetCommControl().SetReceiveCallback(DeliveryGate::DataEntry(gate), DeliveryGate::LineLostEntry(gate));
    // This entry holds the bare controller and not the gate, so the destructor must take it out
    // again.
    SetDumpSection(DumpSection_TimingHardware, [this](FILE* file) { Dump(file); });
}

TimingHardwareController::~TimingHardwareController() {
    // The attempts use the controller's members and LinkBack uses the controller itself, so they
    // have to end before anything is taken down.
    reconnector.Cancel();
    SetDumpSection(DumpSection_TimingHardware, {});
    {
        MutexGuard delivery(gate->mutex);
        // From here on the ports' entries find no controller. It is cleared before the hardware is
        // deselected, so nothing is delivered to a controller half taken down.
        gate->controller = nullptr;
        MutexGuard guard(mutex);
        DeselectHardware();
    }
    GetCommControl().SetReceiveCallback({});
    DeleteMutex(mutex);
}

// The protocols are members and live as long as the controller. Null for an unknown type becomes
// MessageCode_HardwareNotConfigured in SelectPort.
TimerInterface* TimingHardwareController::ProtocolFor(uint8_t type) {
    switch (type) {
        case LapCounterType_AMB20: return &amb20;
        case LapCounterType_AMBrc: return &ambrc;
        case LapCounterType_AMBrc3: return &ambRc3;
        default: return nullptr;
    }
}

// Both locks must be held. With the type or the port still unset it changes nothing, so the two
// settings can be made one after the other and the second one selects the hardware.
void TimingHardwareController::SelectHardware(uint8_t type, uint8_t port) {
    if (type == LapCounterType_None || port == cLapCounterPortNone) return;
    // Checked before the old selection is given up, so that a clash leaves it working. The setting
    // counts serial ports from 1 and the register from 0: port 2 is index 1.
    GetResourceRegister().CheckClash(ResourceKind_TimingHardware, type, cPortTypeSerial, port - 1);
    DeselectHardware();
    try {
        SelectPort(type, port, ProtocolFor(type));
    } catch (const VantrelException& failure) {
        // A failed selection leaves no hardware and clears both settings. The exception then
        // passes through SetLapCounterType or SetLapCounterPort before either stores the value it
        // was given.
        currentPort = nullptr;
        pCurrentHardware = nullptr;
        gSettings.SetLapCounterPort(cLapCounterPortNone);
        gSettings.SetLapCounterType(LapCounterType_None);
        throw DecoderTypeClearedException(failure);
    }
    GetResourceRegister().Register(ResourceKind_TimingHardware, type, cPortTypeSerial, port - 1);
}

void TimingHardwareController::SelectPort(uint8_t type, uint8_t port, TimerInterface* protocol) {
    if (protocol == nullptr) throw VantrelException(MessageCode_HardwareNotConfigured);
    // USB is setting 0 (registered as -1) and would also pass the <= test for serial ports further
    // down, so it has to be ruled out first.
    if (port == cLapCounterPortUsb) {
        if (type != LapCounterType_AMBrc) throw VantrelException(MessageCode_UsbNeedsAMBrc);
        usb.Enable();
        currentPort = &usb;
    } else if (port == cLapCounterPortTcpIp) {
        if (type != LapCounterType_AMBrc3) throw VantrelException(MessageCode_TcpIpNeedsAMBrc3);
        currentPort = &tcpIp;
    } else if (port <= CommControl::cPortCount) {
        if (type == LapCounterType_AMBrc3) throw VantrelException(MessageCode_AMBrc3NeedsTcpIp);
        GetCommControl().AcquirePort(port - 1, false);
        currentPort = &GetCommControl();
    } else {
        throw VantrelException(MessageCode_InvalidPort);
    }
    // Set only once the port has been obtained, so a throw above does not leave a protocol
    // selected without one.
    pCurrentHardware = protocol;
    protocol->SetPort(currentPort);
}

// Both locks must be held. It may be called with nothing selected, as on the first selection;
// unregistering then finds no entry to remove.
void TimingHardwareController::DeselectHardware() {
    GetCommControl().CloseSelectedPort();
    usb.Disable();
    // A link still open at this point fails a check but is ended all the same, since Configure and
    // Connect refuse to work on a connected client.
    if (tcpIp.IsConnected()) {
        CheckAssertion(false, "false", __FILE__, __LINE__);
        tcpIp.Disconnect(false);
    }
    GetResourceRegister().Unregister(ResourceKind_TimingHardware);
    currentPort = nullptr;
    pCurrentHardware = nullptr;
    // The delivery lock is held: no delivery is under way, and the next one starts afresh.
    leftOverCount = 0;
}

void TimingHardwareController::SetLapCounterType(uint8_t type) {
    MutexGuard delivery(gate->mutex);
    MutexGuard guard(mutex);
    Reselect(type == LapCounterType_None, type, gSettings.GetLapCounterPort());
    // Stored last, so that a refusal because the hardware is in use or the port is taken leaves
    // the old setting in place.
    gSettings.SetLapCounterType(type);
}

void TimingHardwareController::SetLapCounterPort(uint8_t port) {
    MutexGuard delivery(gate->mutex);
    MutexGuard guard(mutex);
    Reselect(port == cLapCounterPortNone, gSettings.GetLapCounterType(), port);
    gSettings.SetLapCounterPort(port);
}

void TimingHardwareController::Reselect(bool toNone, uint8_t type, uint8_t port) {
    // Comes before any change, so a client that is connected or has a reservation does not lose
    // its port.
    CheckFree();
    if (toNone) {
        DeselectHardware();
    } else {
        SelectHardware(type, port);
    }
}

void TimingHardwareController::CheckFree() const {
    if (currentState != TimingHardwareControllerState_Free) throw VantrelException(MessageCode_HardwareInUse);
    VANTREL_CHECK(currentClient == TimingHardwareControllerClient_None);
}

// A reservation makes Connect, another Reserve and changes of type or port fail with
// MessageCode_HardwareInUse. That holds for the reserving client too, which has to unreserve
// before it connects.
void TimingHardwareController::Reserve(TimingHardwareControllerClient client) {
    MutexGuard guard(mutex);
    CheckFree();
    currentState = TimingHardwareControllerState_Reserved;
    currentClient = client;
}

void TimingHardwareController::Unreserve(TimingHardwareControllerClient client) {
    MutexGuard guard(mutex);
    CheckState(TimingHardwareControllerState_Reserved, "currentState == TimingHardwareControllerState_Reserved", client);
    currentState = TimingHardwareControllerState_Free;
    currentClient = TimingHardwareControllerClient_None;
}

// The caller passes the check's text along, so that a report names the state that caller expected.
void TimingHardwareController::CheckState(TimingHardwareControllerState state, const char* stateCheck,
                                          TimingHardwareControllerClient callingClient) {
    CheckAssertion(currentState == state, stateCheck, __FILE__, __LINE__);
    VANTREL_CHECK(currentClient == callingClient);
}

void TimingHardwareController::Connect(TimingHardwareControllerClient client, HitCallback hitCallback) {
    uint8_t type = gSettings.GetLapCounterType();
    uint8_t port = gSettings.GetLapCounterPort();
    if (type == LapCounterType_None || port == cLapCounterPortNone)
        throw VantrelException(MessageCode_HardwareNotConfigured);
    {
        // The first selection needs the delivery lock, but the rest of Connect must run without
        // it: Initialise may wait for the decoder's answer, and that answer comes through
        // OnPortData, which takes the delivery lock.
        MutexGuard delivery(gate->mutex);
        MutexGuard guard(mutex);
        if (!selectedOnce && currentState == TimingHardwareControllerState_Free) {
            SelectHardware(type, port);
            // Reached only when the selection did not throw, so after a failure the next Connect
            // tries again. Later changes are selected by the setters.
            selectedOnce = true;
        }
    }
    MutexGuard guard(mutex);
    // The mutex was free between the two blocks, so another client may have come in first.
    CheckFree();
    if (!CheckHardware(pCurrentHardware)) throw VantrelException(MessageCode_HardwareNotConfigured);
    if (currentPort == &tcpIp) {
        std::shared_ptr<DeliveryGate> entries = gate;
        // Done at every network connect, so that the address setting as it now stands is used.
        tcpIp.Configure(
            gSettings.GetLapCounterIpAddress(), tcpIpPort, DeliveryGate::DataEntry(entries),
            [entries] { DeliveryGate::Pass(entries, [](TimingHardwareController& c) { c.OnTcpDisconnected(); }); },
            [entries](const char* text) {
                DeliveryGate::Pass(entries, [text](TimingHardwareController& c) { c.OnTcpError(text); });
            });
    }
    // Bytes kept from an earlier link must not be joined to the first ones of this link. The count
    // belongs to the delivery lock, which is not held here, so a flag asks the next delivery to
    // drop them.
    linkChanged = true;
    RunUnlocked(&TimerInterface::Initialise, TimingHardwareControllerState_Connecting,
                TimingHardwareControllerState_Free);
    // Reached only when Initialise succeeded; on a failure RunUnlocked has put the state back to
    // Free and thrown, and no client is recorded.
    currentState = TimingHardwareControllerState_Connected;
    currentClient = client;
    pfHitOccured = std::move(hitCallback);
}

// The caller holds the mutex, which is let go while the protocol talks to its decoder. The passing
// state (Connecting or Starting) guards the controller meanwhile: it is not Free, so CheckFree
// turns away other clients and changes of hardware, and the protocol pointer stays valid.
void TimingHardwareController::RunUnlocked(bool (TimerInterface::*operation)(), TimingHardwareControllerState during,
                                           TimingHardwareControllerState failed) {
    TimerInterface* protocol = pCurrentHardware;
    currentState = during;
    bool succeeded;
    {
        MutexRelease release(mutex);
        succeeded = (protocol->*operation)();
    }
    if (!succeeded) {
        currentState = failed;
        throw VantrelException(MessageCode_HardwareNotConnected);
    }
}

// The protocol and the port stay selected, so the next Connect need not select them again.
void TimingHardwareController::Disconnect(TimingHardwareControllerClient client) {
    MutexGuard guard(mutex);
    CheckState(TimingHardwareControllerState_Connected, "currentState == TimingHardwareControllerState_Connected", client);
    currentState = TimingHardwareControllerState_Free;
    currentClient = TimingHardwareControllerClient_None;
    pfHitOccured = nullptr;
}

void TimingHardwareController::Start(TimingHardwareControllerClient client) {
    MutexGuard guard(mutex);
    CheckState(TimingHardwareControllerState_Connected, "currentState == TimingHardwareControllerState_Connected", client);
    if (!CheckHardware(pCurrentHardware)) throw VantrelException(MessageCode_HardwareNotConnected);
    linkChanged = true;
    RunUnlocked(&TimerInterface::Connect, TimingHardwareControllerState_Starting,
                TimingHardwareControllerState_Connected);
    currentState = TimingHardwareControllerState_Started;
    // The base for the running time sent to an AMBrc when its link returns. LinkLost copies it for
    // the reconnector's thread.
    startTime = GetTimeMs();
}

void TimingHardwareController::Stop(TimingHardwareControllerClient client) {
    MutexGuard guard(mutex);
    CheckState(TimingHardwareControllerState_Started, "currentState == TimingHardwareControllerState_Started", client);
    // The attempts take none of the controller's locks, so they end while it is held.
    reconnector.Cancel();
    // Must follow the cancel, or an attempt under way could open the link again after the decoder
    // was told to stop.
    if (CheckHardware(pCurrentHardware)) pCurrentHardware->Disconnect();
    currentState = TimingHardwareControllerState_Connected;
}

void TimingHardwareController::Poll() {
    USBControl::PollResult change = usb.Poll();
    // The box's reading starts again only with the next command, after this.
    if (change != USBControl::PollResult_NoChange)
        linkChanged = true;
    MutexGuard guard(mutex);
    if (currentState != TimingHardwareControllerState_Started) return;
    if (change == USBControl::PollResult_Arrived) {
        StatusMessageSink::ShowAmbConnection(1);
        // USB is accepted for the AMBrc alone, so the protocol is known here. Started at 10000 ms
        // and back at 75500 ms, the box is sent 65 seconds.
        ambrc.SendRunningTime(SecondsSince(startTime));
    } else if (change == USBControl::PollResult_Removed) {
        StatusMessageSink::ShowAmbConnection(0);
        QueueAlerts();
    }
}

void TimingHardwareController::OnTcpDisconnected() {
    // Set in whatever state the controller is, because the kept bytes belong to the ended
    // connection even when no race is running.
    linkChanged = true;
    MutexGuard guard(mutex);
    if (currentState != TimingHardwareControllerState_Started) return;
    eventLog.Log("TCP-IP Server (AMBrc3 box) disconnected unexpectedly");
    NetworkLinkLost();
}

void TimingHardwareController::NetworkLinkLost() {
    LinkLost(cNetworkRetry, [this](std::stop_token stop) {
        // Lets a cancel cut short the wait for a connection, which Stop would otherwise sit
        // through while holding the mutex.
        tcpIp.AbandonConnectsOn(stop);
        bool back = ambRc3.Reconnect(stop);
        // The token is taken back, or a later Connect by a client would give up at once on a stop
        // meant for these attempts.
        tcpIp.AbandonConnectsOn({});
        return back;
    });
}

// A line lost between heats is opened again by the next heat's first command.
void TimingHardwareController::OnSerialLineLost() {
    linkChanged = true;
    eventLog.Log("Serial line to the decoder lost");
    MutexGuard guard(mutex);
    if (currentState != TimingHardwareControllerState_Started) return;
    // This attempt takes no notice of the token, so a cancel returns only after the reopening has
    // finished.
    LinkLost(cSerialLineRetry, [](std::stop_token) { return GetCommControl().ReopenReadingPort(); });
}

// The mutex must be held. The protocol and the start time are copied into the callback because
// LinkBack runs on the reconnector's thread and must not take the mutex: Stop holds it while
// waiting for that thread to finish.
void TimingHardwareController::LinkLost(Reconnector::Delays delays, Reconnector::Attempt reopen) {
    // A link that an attempt opened and that dropped again is the same loss. A loss met while the
    // return is reported is a new one, shown after it.
    if (!reconnector.Begin(delays, std::move(reopen),
                           [this, protocol = pCurrentHardware, since = startTime] { LinkBack(protocol, since); })) {
        return;
    }
    StatusMessageSink::ShowAmbConnection(0);
    QueueAlerts();
}

void TimingHardwareController::LinkBack(TimerInterface* protocol, uint32_t since) {
    // The first bytes over the reopened link start afresh and are not joined to a message that the
    // loss cut off.
    linkChanged = true;
    eventLog.Log("Decoder link back");
    StatusMessageSink::ShowAmbConnection(1);
    if (protocol == &ambrc) ambrc.SendRunningTime(SecondsSince(since));
}

// The error has ended the connection's reader: while timing, the link is lost as by a disconnection,
// and the race hears of it rather than its laps stopping without a word.
void TimingHardwareController::OnTcpError(const char* text) {
    eventLog.Log("TCP-IP error: %s", text);
    linkChanged = true;
    MutexGuard guard(mutex);
    if (currentState == TimingHardwareControllerState_Started) NetworkLinkLost();
}

void TimingHardwareController::SetSoundQueue(SoundQueue queue) {
    // QueueAlerts reads the queue under the same mutex, held by its callers.
    MutexGuard guard(mutex);
    soundQueue = std::move(queue);
}

void TimingHardwareController::QueueAlerts() {
    // The queue is tested each time round because calling an empty std::function throws; without
    // one there is no sound.
    for (int i = 0; i < 3 && soundQueue; ++i) soundQueue(cAlertSoundKind);
}

// Takes none of the controller's locks, so a dump does not wait for a client's call that is under
// way.
void TimingHardwareController::Dump(FILE* file) const {
    eventLog.Dump(file);
    usb.Dump(file);
}

// Joins the unfinished tail of the last read to the new bytes, parses the whole and keeps the new
// tail. A 20-byte message arriving as 12 and 8 bytes is kept after the first call and decoded in
// the second.
void TimingHardwareController::OnPortData(const uint8_t* bytes, size_t count) {
    std::vector<PendingHit> hits;
    {
        MutexGuard delivery(gate->mutex);
        TimerInterface* protocol;
        {
            // The mutex is needed only to read the pointer. The selection cannot change during the
            // parsing, because deselecting needs the delivery lock too.
            MutexGuard guard(mutex);
            protocol = pCurrentHardware;
        }
        if (!CheckHardware(protocol)) return;
        // Reads and clears the flag in one step, so a change reported by another thread at this
        // moment is seen now or by the next delivery, not lost.
        if (linkChanged.exchange(false))
            leftOverCount = 0;
        uint8_t allData[cWorkSize] = {};
        size_t oldDataByteCnt = leftOverCount;
        if (!CheckAssertion(oldDataByteCnt <= sizeof(allData), "oldDataByteCnt <= sizeof( allData )", __FILE__,
                            __LINE__)) {
            oldDataByteCnt = 0;
        }
        memcpy(allData, leftOver, oldDataByteCnt);
        size_t allDataByteCnt = oldDataByteCnt;
        size_t newDataByteCnt = count;
        if (!CheckAssertion(newDataByteCnt + allDataByteCnt <= sizeof(allData),
                            "newDataByteCnt + allDataByteCnt <= sizeof( allData )", __FILE__, __LINE__)) {
            // Only as many new bytes are taken as the work buffer has room for after the kept
            // ones; the rest of this read is dropped.
            newDataByteCnt = sizeof(allData) - allDataByteCnt;
        }
        memcpy(allData + allDataByteCnt, bytes, newDataByteCnt);
        allDataByteCnt += newDataByteCnt;

        size_t remainingCount = 0;
        const uint8_t* remaining = ParseMessages(protocol, allData, allDataByteCnt, remainingCount, hits);
        // Cleared first, so that a tail too long to keep is reported below and then forgotten, and
        // the next read starts afresh.
        leftOverCount = 0;
        if (remaining != nullptr && remainingCount < cLeftOverSize) {
            // The tail lies in the local work buffer and has to be copied out before the function
            // returns.
            memcpy(leftOver, remaining, remainingCount);
            leftOverCount = static_cast<int32_t>(remainingCount);
        } else if (remaining != nullptr) {
            ReportInvalidMessage(remaining, remainingCount, "Buffers not big enough for data");
        }
    }
    // The client's callback runs with no lock of the controller's held.
    for (const PendingHit& hit : hits) {
        try {
            hit.callback(hit.kind, hit.transponder, hit.time, hit.status);
        } catch (const VantrelException&) {
            // A client's refusal of one passing does not stop the delivery of the next.
        }
    }
}

// Returns the start of an unfinished message, with its length in remaining, or null when nothing
// is to be kept. Every pass returns or moves position on by at least one byte, so the loop ends
// even on pure noise.
const uint8_t* TimingHardwareController::ParseMessages(TimerInterface* protocol, const uint8_t* data, size_t count,
                                                       size_t& remaining, std::vector<PendingHit>& hits) {
    HitCallback hitOccured = [this, &hits](uint8_t kind, uint32_t transponder, uint32_t time,
                                           TransponderStatus status) {
        HitOccured(kind, transponder, time, status, hits);
    };
    const size_t endMarkerLength = strlen(protocol->GetEndMarker());
    const size_t maxLength = protocol->GetMaxMessageLength();
    size_t position = 0;
    while (position < count) {
        const uint8_t* msgStart = protocol->FindStart(data + position, count - position);
        if (msgStart == nullptr) {
            ReportInvalidMessage(data + position, count - position, "No message start character");
            return nullptr;
        }
        position = msgStart - data;
        size_t rest = count - position;
        const uint8_t* msgEnd = protocol->FindEnd(msgStart, rest);
        if (msgEnd == nullptr) {
            // Within the maximum length the end may still arrive with the next read, so the bytes
            // are kept. Beyond it, no valid message can begin here.
            if (rest <= maxLength) {
                remaining = rest;
                return msgStart;
            }
            ReportInvalidMessage(msgStart, rest, "Message is longer than max length for current AMB type");
            ++position;
            continue;
        }
        VANTREL_CHECK(msgEnd > msgStart);
        // FindEnd points at the first byte of the end marker, while the protocol wants the marker
        // included. A start at 5 and a 2-byte end marker at 24 give 24 - 5 + 2 = 21 bytes, and
        // parsing goes on at 26.
        size_t length = msgEnd - msgStart + endMarkerLength;
        if (length > maxLength) {
            ReportInvalidMessage(msgStart, length, "Message is longer than max length for current AMB type");
            // Moves on one byte and not the whole length: if a message lost its end, the end found
            // belongs to a later message, whose start lies inside this stretch and is still to be
            // found.
            ++position;
            continue;
        }
        char errorText[TimerInterface::cErrorTextSize] = {};
        // The cast loses nothing, since length is by now no more than maxLength, which comes from
        // a uint16_t.
        if (protocol->HandleMessage(msgStart, static_cast<uint16_t>(length), hitOccured, errorText)) {
            position += length;
        } else {
            ReportInvalidMessage(msgStart, length, errorText);
            // A refused message is also left by one byte only, in case a good one begins within
            // it.
            ++position;
        }
    }
    return nullptr;
}

void TimingHardwareController::HitOccured(uint8_t kind, uint32_t transponder, uint32_t time,
                                          TransponderStatus status, std::vector<PendingHit>& hits) {
    MutexGuard guard(mutex);
    // Passings decoded before Start has completed or after Stop are dropped here without a report.
    if (currentState != TimingHardwareControllerState_Started) return;
    VANTREL_CHECK(currentClient != TimingHardwareControllerClient_None);
    if (CheckAssertion(pfHitOccured != nullptr, "pfHitOccured != NULL", __FILE__, __LINE__)) {
        // The callback is stored with the hit, so the delivery loop need not read pfHitOccured,
        // which a client's Disconnect clears.
        hits.push_back({pfHitOccured, kind, transponder, time, status});
    }
}

void TimingHardwareController::ReportInvalidMessage(const uint8_t* bytes, size_t count, const char* reason) {
    char text[cReportSize];
    int length = snprintf(text, sizeof(text), "Invalid message received from AMB. Error was '%s'. Data was: ", reason);
    // snprintf returns the length the full text would have had. The fixed words take 59
    // characters; a reason of 31 makes 90 and leaves 160 of the 250 for the dump, while one of 199
    // would need 258, so the text is cut and the dump left out.
    if (length >= 0 && static_cast<size_t>(length) < sizeof(text)) {
        HexDump(bytes, count, text + length, sizeof(text) - length);
    }
    // Passed as an argument and not as the format, so a percent sign in a reason is logged as it
    // stands.
    eventLog.Log("%s", text);
    CheckAssertion(false, "false", __FILE__, __LINE__, text);
    StatusMessageSink::Show("Invalid message received from AMB");
}

TimingHardwareController& GetTimingHardwareController() {
    // Built on the first call; the language makes that happen once even when several threads call
    // together.
    static TimingHardwareController controller;
    return controller;
}
