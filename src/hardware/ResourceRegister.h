#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The race-day devices that can be given a serial port.
enum ResourceKind : uint8_t {
    ResourceKind_TimingHardware = 0,  // sub-kind: decoder type 1 AMB System 20, 2 AMBrc, 3 AMBrc3
    ResourceKind_HeatBoard = 1,       // sub-kind: board type 1 or 2
    ResourceKind_StartLights = 2,     // sub-kind: 1
};

constexpr uint8_t cPortTypeSerial = 0;

// Which device holds which port, and which devices may share a port.
class ResourceRegister {
public:
    static constexpr size_t cMaxDevices = 5;

    // Raises ResourceClashException naming the holder when port is held by a device that may
    // not share it with the new one. port: serial index 0 to 3 (-1 USB, 4 TCP/IP clash with nothing).
    void CheckClash(uint8_t kind, int32_t subKind, uint8_t portType, int32_t port) const;
    // Records the device; a registration beyond cMaxDevices is ignored.
    void Register(uint8_t kind, int32_t subKind, uint8_t portType, int32_t port);
    // Removes the first registered device of that kind.
    void Unregister(uint8_t kind);

    // The name of a kind in messages: "Timing Hardware", "Heat Board", "Start Lights", "another device".
    static const char* KindName(uint8_t kind);

private:
    struct Device {
        uint8_t kind;
        int32_t subKind;
        uint8_t portType;
        int32_t port;
    };

    static bool MayShare(const Device& holder, uint8_t kind, int32_t subKind);

    std::vector<Device> devices;  // in registration order
};

// The program's one register.
ResourceRegister& GetResourceRegister();
