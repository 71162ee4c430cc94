#pragma once

#include <string>

#include "platform/UsbDeviceSearch.h"

// The system's list of USB devices laid out as sysfs lays it, with a /dev folder beside it, in a
// temporary folder removed when it goes.
class FakeUsbTree {
public:
    // How the device's driver shows its tty: usb-serial as <iface>/ttyUSB0, cdc-acm as <iface>/tty/ttyACM0.
    enum class Driver { UsbSerial, Acm };

    FakeUsbTree();
    ~FakeUsbTree();
    FakeUsbTree(const FakeUsbTree&) = delete;
    FakeUsbTree& operator=(const FakeUsbTree&) = delete;

    UsbDeviceRoots Roots() const { return {root + "/sys", root + "/dev"}; }

    // Plugs in device name ("1-2") with the product description. With a node ("ttyUSB0") its driver
    // exposes that tty on interface 1.0, and /dev/<node> points at target (a pseudo-terminal).
    void Plug(const std::string& name, const std::string& product, const std::string& node = "",
              const std::string& target = "", Driver driver = Driver::UsbSerial);
    // Removes the device and its node.
    void Unplug(const std::string& name, const std::string& node = "");

private:
    std::string root;
};
