#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>

#include "timing/devices/DeviceQueue.h"
#include "timing/devices/DeviceWait.h"

class CommControl;
class NamedThread;
class ResourceRegister;

// Start lights on a serial port's DTR and RTS lines: light A is DTR alone, lights A and B both lines.
// Sequences are numbered like the announcements (SoundKind) and run one after another on
// "LightsControlThread"; no data is ever sent.
class LightsControl {
public:
    static constexpr uint8_t cNoPort = 255;
    static constexpr uint8_t cTypeNone = 0;
    static constexpr uint8_t cTypeStandard = 1;

    // The program's ports and register (taken at the first opening) unless a test gives its own;
    // both must outlive the lights.
    LightsControl() = default;
    LightsControl(CommControl& ports, ResourceRegister& resources);
    // Stops the thread; the port is left to the ports' own end.
    ~LightsControl();
    LightsControl(const LightsControl&) = delete;
    LightsControl& operator=(const LightsControl&) = delete;

    // At start-up: opens the lights with the type and port of the settings when the type is not 0.
    void ApplySettings();
    // From the settings screen. A port held by another device raises ResourceClashException; a port
    // that cannot be opened raises InvalidPortException and sets the settings to no lights.
    void SetType(uint8_t type);
    void SetPort(uint8_t port);
    uint8_t GetType() const { return type; }
    uint8_t GetPort() const { return port; }

    // Queues a sequence while the lights are open; a request beyond the 100 waiting ones is dropped.
    void PostEvent(uint8_t sequence, int32_t argument);

private:
    struct Request {
        uint8_t sequence;
        int32_t argument;
    };
    // A line function failed: the port was closed meanwhile.
    struct LinesLost {};

    void Open(uint8_t newType, uint8_t newPort);
    void Close();
    void Run(std::stop_token stop);
    void RunSequence(const Request& request, std::stop_token stop);
    void DropPending();

    void Flash(void (LightsControl::*lamps)(), int milliseconds, std::stop_token stop);
    void Off();
    void LightA();
    void LightsAB();
    void Line(bool (CommControl::*change)(int));
    CommControl& Ports();
    ResourceRegister& Resources();

    CommControl* ports = nullptr;
    ResourceRegister* resources = nullptr;
    std::atomic<uint8_t> type{cTypeNone};
    std::atomic<uint8_t> port{cNoPort};
    DeviceQueue<Request> queue{"LightsControlMutex"};
    DeviceWait abort;
    NamedThread* thread = nullptr;  // made by the first opening, kept for the run
};

extern LightsControl gLightsControl;
