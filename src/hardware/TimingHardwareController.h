#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "hardware/AMB20Interface.h"
#include "hardware/AMBrcInterface.h"
#include "hardware/AmbRc3Interface.h"
#include "hardware/Reconnector.h"
#include "hardware/TcpIpClient.h"
#include "hardware/TimerInterface.h"
#include "hardware/USBControl.h"
#include "runtime/trace/EventLog.h"

class IOPort;
class Mutex;

enum TimingHardwareControllerState : uint8_t {
    TimingHardwareControllerState_Free = 0,        // no client holds the hardware
    TimingHardwareControllerState_Reserved = 1,    // a client holds it without a decoder
    TimingHardwareControllerState_Connecting = 2,  // the protocol's Initialise is running
    TimingHardwareControllerState_Connected = 3,   // a client holds it; passings are not delivered
    TimingHardwareControllerState_Starting = 4,    // the protocol's Connect is running
    TimingHardwareControllerState_Started = 5,     // passings are delivered to the client
};

enum TimingHardwareControllerClient : uint8_t {
    TimingHardwareControllerClient_None = 0,
    TimingHardwareControllerClient_TestTransponders = 1,
    TimingHardwareControllerClient_LearnTransponders = 2,
    TimingHardwareControllerClient_Practice = 3,
    TimingHardwareControllerClient_LapCounter = 4,
};

// Decoder types and ports as the settings hold them.
enum LapCounterType : uint8_t {
    LapCounterType_None = 0,
    LapCounterType_AMB20 = 1,
    LapCounterType_AMBrc = 2,
    LapCounterType_AMBrc3 = 3,
};
constexpr uint8_t cLapCounterPortUsb = 0;     // 1 to 4 are COM1 to COM4
constexpr uint8_t cLapCounterPortTcpIp = 5;
constexpr uint8_t cLapCounterPortNone = 255;
constexpr uint16_t cAMBrc3TcpPort = 5403;

// The sound queued three times when the decoder goes away while timing runs.
constexpr uint8_t cAlertSoundKind = 9;

// How often a lost decoder link is tried again while timing runs: a serial line about once a second,
// the network decoder from a second on, doubling up to ten.
constexpr Reconnector::Delays cSerialLineRetry{1000, 1000};
constexpr Reconnector::Delays cNetworkRetry{1000, 10000};

// How long the protocols wait for their decoders, where the USB box is looked for and the decoder's
// TCP/IP port; tests set their own.
struct TimingHardwareSetup {
    AMBrcWaits ambrcWaits;
    int amb20SignOfLifeMs = AMB20Interface::cSignOfLifeWaitMs;
    int ambRc3ClockMs = CAmbRc3Interface::cClockWaitMs;
    UsbDeviceRoots usbRoots;
    uint16_t tcpIpPort = cAMBrc3TcpPort;
};

// The one owner of the decoder: selects a protocol and a port from the settings, lends the hardware
// to one client at a time, cuts the bytes the port's reader delivers into messages for the protocol
// and hands each passing to the client that holds the hardware while timing is started.
class TimingHardwareController {
public:
    static constexpr size_t cLeftOverSize = 512;
    static constexpr size_t cWorkSize = 1024;

    using SoundQueue = std::function<void(uint8_t soundKind)>;

    // Installs OnPortData as the serial ports' receive callback and writes its dump section.
    explicit TimingHardwareController(TimingHardwareSetup setup = {});
    ~TimingHardwareController();
    TimingHardwareController(const TimingHardwareController&) = delete;
    TimingHardwareController& operator=(const TimingHardwareController&) = delete;

    // The Settings screen's changes: select the hardware at once, then store the value in the settings.
    // VantrelException 16 unless free; a failed selection leaves the settings at type 0 and port 255.
    void SetLapCounterType(uint8_t type);
    void SetLapCounterPort(uint8_t port);

    // Hold and free the hardware without a decoder; 16 unless free.
    void Reserve(TimingHardwareControllerClient client);
    void Unreserve(TimingHardwareControllerClient client);
    // Take the hardware with a decoder: 15 when not configured, 16 when in use, 17 when the decoder
    // does not answer. The hit callback receives the passings between Start and Stop.
    void Connect(TimingHardwareControllerClient client, HitCallback hitCallback);
    void Disconnect(TimingHardwareControllerClient client);
    // Begin (17 when the decoder does not answer) and end the delivery of passings.
    void Start(TimingHardwareControllerClient client);
    void Stop(TimingHardwareControllerClient client);

    bool IsFree() const { return currentState == TimingHardwareControllerState_Free; }
    TimingHardwareControllerState GetState() const { return currentState; }

    // After each device arrival or removal of the system: while timing runs, reports the USB box
    // going ("!!! AMB DISCONNECTED !!!" and three alerts) and coming back ("AMB Reconnected", and the
    // decoder is told the seconds since the start).
    void Poll();
    // Whether a lost link is being tried again. A serial decoder's line or the network decoder's link
    // that drops while timing runs is reported as the USB box is, and tried again until it is back
    // ("AMB Reconnected") or timing stops.
    bool IsReconnecting() const { return reconnector.IsTrying(); }

    // Where the alerts go (the announcements); none until it is set.
    void SetSoundQueue(SoundQueue queue);

    // The controller's event log, then the USB box's, for the diagnostic dump.
    void Dump(FILE* file) const;

    // The receive callback of the ports, on their reader thread.
    void OnPortData(const uint8_t* bytes, size_t count);

private:
    // A passing decoded during one delivery, handed to the client once the delivery has let go.
    struct PendingHit {
        HitCallback callback;
        uint8_t kind;
        uint32_t transponder;
        uint32_t time;
        TransponderStatus status;
    };

    void SelectHardware(uint8_t type, uint8_t port);
    void SelectPort(uint8_t type, uint8_t port, TimerInterface* protocol);
    void DeselectHardware();
    // The Settings screen's change, with both locks held: deselects when the change is to none.
    void Reselect(bool toNone, uint8_t type, uint8_t port);
    // VantrelException 16 unless free.
    void CheckFree() const;
    TimerInterface* ProtocolFor(uint8_t type);
    // Runs the protocol's Initialise or Connect in state `during` with the lock let go, since the
    // protocol waits for its decoder, whose answer the port's reader must be free to deliver. On
    // false the state becomes `failed` and VantrelException 17 is raised.
    void RunUnlocked(bool (TimerInterface::*operation)(), TimingHardwareControllerState during,
                     TimingHardwareControllerState failed);
    void CheckState(TimingHardwareControllerState state, const char* stateCheck,
                    TimingHardwareControllerClient callingClient);
    // Cuts the buffer into messages; returns where an unfinished message begins (count in remaining),
    // or null.
    const uint8_t* ParseMessages(TimerInterface* protocol, const uint8_t* data, size_t count, size_t& remaining,
                                 std::vector<PendingHit>& hits);
    void HitOccured(uint8_t kind, uint32_t transponder, uint32_t time, TransponderStatus status,
                    std::vector<PendingHit>& hits);
    void ReportInvalidMessage(const uint8_t* bytes, size_t count, const char* reason);
    void OnTcpDisconnected();
    void OnTcpError(const char* text);
    // With the lock held, while started: the network decoder is connected again until it is back.
    void NetworkLinkLost();
    // On the serial reader's thread, once per loss of the reading port's line.
    void OnSerialLineLost();
    // With the lock held, while started: reports the loss and tries `reopen` until the link is back.
    void LinkLost(Reconnector::Delays delays, Reconnector::Attempt reopen);
    // On the reconnecting thread.
    void LinkBack(TimerInterface* protocol, uint32_t since);
    void QueueAlerts();

    StringEventLog eventLog{"TimingHardwareController"};
    // "TimingHardwareControllerMutex": the state, the client, the callback and the selection.
    Mutex* mutex;
    // The USB box's reader and the network client deliver on their own threads, which may still run
    // while the controller's members go: every delivery comes through this gate, which outlives the
    // controller. Its lock is held by a delivery from its first byte to its last message, and taken
    // before the controller's lock by every operation that may change the selection, so a selection
    // never changes under a delivery.
    struct DeliveryGate;
    std::shared_ptr<DeliveryGate> gate;
    USBControl usb;
    CTcpIpClient tcpIp;
    const uint16_t tcpIpPort;
    IOPort* currentPort = nullptr;
    AMB20Interface amb20;
    AMBrcInterface ambrc;
    CAmbRc3Interface ambRc3;
    TimerInterface* pCurrentHardware = nullptr;
    bool selectedOnce = false;
    std::atomic<TimingHardwareControllerState> currentState{TimingHardwareControllerState_Free};
    TimingHardwareControllerClient currentClient = TimingHardwareControllerClient_None;
    uint32_t startTime = 0;
    HitCallback pfHitOccured;
    SoundQueue soundQueue;
    // The start of a message whose end has not yet arrived; the delivery's alone.
    uint8_t leftOver[cLeftOverSize] = {};
    int32_t leftOverCount = 0;
    // Set when a link is opened, re-opened or lost: the next delivery drops the old link's half
    // message instead of joining it to the new link's bytes.
    std::atomic<bool> linkChanged{false};
    // Last, so that it has stopped before the parts its attempts use go.
    Reconnector reconnector{"LinkReconnect"};
};

// The program's controller, built on first use.
TimingHardwareController& GetTimingHardwareController();
