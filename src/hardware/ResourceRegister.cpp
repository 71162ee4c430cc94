/*
 * Keeps a list of the devices that hold ports and decides whether a newcomer may join a port
 * already held. CheckClash compares the newcomer with the holders of the same port and throws if
 * one of them refuses it. Register only appends, so a caller checks first, takes out its earlier
 * entry with Unregister and then registers. The list has no lock of its own.
 */
#include "hardware/ResourceRegister.h"

#include <algorithm>
#include <array>

#include "runtime/errors/Exceptions.h"

namespace {

struct DeviceId {
    uint8_t kind;
    int32_t subKind;
};

constexpr DeviceId cAmb20 = {ResourceKind_TimingHardware, 1};
constexpr DeviceId cHeatBoard1 = {ResourceKind_HeatBoard, 1};
constexpr DeviceId cHeatBoard2 = {ResourceKind_HeatBoard, 2};
constexpr DeviceId cStartLights = {ResourceKind_StartLights, 1};

// A rule works in one direction, from holder to newcomer, so each permitted pair stands in the
// table twice.
struct SharingRule {
    DeviceId holder;
    DeviceId partner;
};

// Who may join a port held by whom: the AMB System 20 decoder only talks, a heat board only listens
// and the start lights use the control lines alone; the AMBrc and AMBrc3 decoders share with nobody.
constexpr std::array<SharingRule, 8> cSharingRules = {{
    {cAmb20, cHeatBoard1},
    {cAmb20, cHeatBoard2},
    {cHeatBoard1, cAmb20},
    {cHeatBoard1, cStartLights},
    {cHeatBoard2, cAmb20},
    {cHeatBoard2, cStartLights},
    {cStartLights, cHeatBoard1},
    {cStartLights, cHeatBoard2},
}};

bool operator==(const DeviceId& a, const DeviceId& b) { return a.kind == b.kind && a.subKind == b.subKind; }

}  // namespace

const char* ResourceRegister::KindName(uint8_t kind) {
    switch (kind) {
        case ResourceKind_TimingHardware: return "Timing Hardware";
        case ResourceKind_HeatBoard: return "Heat Board";
        case ResourceKind_StartLights: return "Start Lights";
        default: return "another device";
    }
}

// A device of the holder's own kind replaces the holder's earlier registration.
bool ResourceRegister::MayShare(const Device& holder, uint8_t kind, int32_t subKind) {
    if (holder.kind == kind) return true;
    // An AMB System 20 {0, 1} asking for a port held by heat board 1 matches a rule; an AMBrc {0,
    // 2} matches none and clashes.
    DeviceId holderId = {holder.kind, holder.subKind};
    DeviceId newcomer = {kind, subKind};
    return std::any_of(cSharingRules.begin(), cSharingRules.end(), [&](const SharingRule& rule) {
        return rule.holder == holderId && rule.partner == newcomer;
    });
}

void ResourceRegister::CheckClash(uint8_t kind, int32_t subKind, uint8_t portType, int32_t port) const {
    for (const Device& device : devices) {
        // Several devices can hold one port, so the search goes on past a holder that agrees. With
        // an AMB System 20 and a heat board on it, start lights are refused by the decoder alone.
        if (device.portType == portType && device.port == port && !MayShare(device, kind, subKind)) {
            throw ResourceClashException(KindName(device.kind));
        }
    }
}

void ResourceRegister::Register(uint8_t kind, int32_t subKind, uint8_t portType, int32_t port) {
    if (devices.size() < cMaxDevices) devices.push_back({kind, subKind, portType, port});
}

void ResourceRegister::Unregister(uint8_t kind) {
    auto found = std::find_if(devices.begin(), devices.end(), [kind](const Device& d) { return d.kind == kind; });
    if (found != devices.end()) devices.erase(found);
}

ResourceRegister& GetResourceRegister() {
    static ResourceRegister resourceRegister;
    return resourceRegister;
}
