/*
 * Checks which devices may share a serial port in the resource register, and what the refusal
 * says. Register enters a holder, and ClashText asks on behalf of a newcomer and turns the
 * exception into text that can be compared. Asking enters nothing, so a test can put several
 * questions to the same register. The later tests cover several holders of one port, removal by
 * kind and the limit on entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/ResourceRegister.h"
#include "runtime/errors/Exceptions.h"

namespace {

// One entry as the tests write it. The port counts from 0, so COM1 is 0, and the port type is left
// out because both helpers always pass the serial one.
struct Device {
    uint8_t kind;
    int32_t subKind;
    int32_t port;
};

constexpr Device cAmb20OnCom1 = {ResourceKind_TimingHardware, 1, 0};
constexpr Device cAmbRcOnCom2 = {ResourceKind_TimingHardware, 2, 1};

// The clash text, or "" when the newcomer may take the port.
std::string ClashText(const ResourceRegister& resources, Device newcomer) {
    // Only a clash becomes text; any other exception passes through and fails the test.
    try {
        resources.CheckClash(newcomer.kind, newcomer.subKind, cPortTypeSerial, newcomer.port);
        return "";
    } catch (const ResourceClashException& clash) {
        return clash.GetText();
    }
}

void Register(ResourceRegister& resources, Device device) {
    resources.Register(device.kind, device.subKind, cPortTypeSerial, device.port);
}

TEST(ResourceRegister, SharesAPortOnlyBetweenDevicesThatUseItsPartsApart) {
    const std::string byDecoder = "This port is already in use by the Timing Hardware.";
    const std::string byBoard = "This port is already in use by the Heat Board.";
    const std::string byLights = "This port is already in use by the Start Lights.";
    const std::string byOther = "This port is already in use by the another device.";
    // The order of the pair matters, because the text names the holder: decoder 2 and a heat board
    // clash both ways, but the text is byDecoder or byBoard depending on who came first.
    struct Case {
        Device holder;
        Device newcomer;
        std::string text;
    };
    const std::vector<Case> cases = {
        {cAmb20OnCom1, {ResourceKind_HeatBoard, 1, 0}, ""},
        {cAmb20OnCom1, {ResourceKind_HeatBoard, 2, 0}, ""},
        {cAmb20OnCom1, {ResourceKind_StartLights, 1, 0}, byDecoder},
        {cAmbRcOnCom2, {ResourceKind_HeatBoard, 1, 1}, byDecoder},
        {cAmbRcOnCom2, {ResourceKind_HeatBoard, 2, 1}, byDecoder},
        {cAmbRcOnCom2, {ResourceKind_StartLights, 1, 1}, byDecoder},
        {{ResourceKind_TimingHardware, 3, 2}, {ResourceKind_StartLights, 1, 2}, byDecoder},
        // A new decoder type replaces the decoder's own registration.
        {cAmb20OnCom1, {ResourceKind_TimingHardware, 2, 0}, ""},
        {cAmbRcOnCom2, {ResourceKind_TimingHardware, 1, 1}, ""},
        {{ResourceKind_HeatBoard, 1, 2}, {ResourceKind_StartLights, 1, 2}, ""},
        {{ResourceKind_HeatBoard, 2, 2}, {ResourceKind_TimingHardware, 1, 2}, ""},
        {{ResourceKind_HeatBoard, 1, 2}, {ResourceKind_TimingHardware, 2, 2}, byBoard},
        {{ResourceKind_StartLights, 1, 3}, {ResourceKind_HeatBoard, 2, 3}, ""},
        {{ResourceKind_StartLights, 1, 3}, {ResourceKind_TimingHardware, 1, 3}, byLights},
        {{7, 1, 0}, {ResourceKind_HeatBoard, 1, 0}, byOther},
        // Devices on different ports, and the USB (-1) and TCP/IP (4) choices, never clash.
        {cAmbRcOnCom2, {ResourceKind_StartLights, 1, 0}, ""},
        {{ResourceKind_TimingHardware, 2, -1}, {ResourceKind_StartLights, 1, 0}, ""},
        {{ResourceKind_TimingHardware, 3, 4}, {ResourceKind_HeatBoard, 1, 3}, ""},
    };
    for (const Case& c : cases) {
        // A new register for each row, so that no earlier holder can cause or hide a clash.
        ResourceRegister resources;
        Register(resources, c.holder);
        EXPECT_EQ(ClashText(resources, c.newcomer), c.text)
            << int(c.holder.kind) << "/" << c.holder.subKind << " then " << int(c.newcomer.kind) << "/"
            << c.newcomer.subKind << " on " << c.newcomer.port;
    }
}

TEST(ResourceRegister, ChecksEveryHolderOfThePort) {
    ResourceRegister resources;
    Register(resources, {ResourceKind_HeatBoard, 1, 0});
    Register(resources, cAmb20OnCom1);
    // The heat board alone would let the start lights in, as the table above shows, so the refusal
    // proves that the check goes on past the first holder.
    EXPECT_EQ(ClashText(resources, {ResourceKind_StartLights, 1, 0}),
              "This port is already in use by the Timing Hardware.");
}

TEST(ResourceRegister, UnregisterRemovesTheFirstDeviceOfItsKind) {
    ResourceRegister resources;
    Register(resources, cAmbRcOnCom2);
    Register(resources, {ResourceKind_HeatBoard, 1, 0});
    Register(resources, {ResourceKind_TimingHardware, 2, 3});
    // Two decoders are entered, on ports 1 and 3. Only the earlier entry goes, so port 1 becomes
    // free while port 3 stays taken.
    resources.Unregister(ResourceKind_TimingHardware);
    EXPECT_EQ(ClashText(resources, {ResourceKind_StartLights, 1, 1}), "");
    EXPECT_NE(ClashText(resources, {ResourceKind_StartLights, 1, 3}), "");
    EXPECT_EQ(ClashText(resources, {ResourceKind_StartLights, 1, 0}), "");
    // No start lights were entered, so this must leave the remaining entries alone.
    resources.Unregister(ResourceKind_StartLights);
    EXPECT_NE(ClashText(resources, {ResourceKind_StartLights, 1, 3}), "");
}

TEST(ResourceRegister, IgnoresASixthDevice) {
    ResourceRegister resources;
    // Fills all five places, on ports 0 to 4. The decoder that follows is dropped without an
    // exception, so port 5 still looks free.
    for (int32_t port = 0; port < 5; ++port) Register(resources, {ResourceKind_HeatBoard, 1, port});
    Register(resources, {ResourceKind_TimingHardware, 2, 5});
    EXPECT_EQ(ClashText(resources, {ResourceKind_StartLights, 1, 5}), "");
    resources.Unregister(ResourceKind_HeatBoard);
    // The same registration succeeds once a place is free, which shows that the full register, not
    // port 5, was the reason.
    Register(resources, {ResourceKind_TimingHardware, 2, 5});
    EXPECT_NE(ClashText(resources, {ResourceKind_StartLights, 1, 5}), "");
}

}  // namespace
