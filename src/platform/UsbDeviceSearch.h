#pragma once

#include <string>

// Where the USB devices are listed and where their device nodes live; tests lay a tree of their own.
struct UsbDeviceRoots {
    std::string sysfs = "/sys/bus/usb/devices";
    std::string dev = "/dev";
};

// The serial device node of the first present USB device whose product description (at most 1000
// bytes) contains the text, e.g. "/dev/ttyUSB0"; empty when there is none. The node is the tty that
// the device's driver exposes on one of its interfaces (<iface>/ttyUSB0 or <iface>/tty/ttyACM0).
// The first device whose description matches ends the search, found or not.
std::string FindUsbSerialDevice(const char* descriptionPart, const UsbDeviceRoots& roots = {});
