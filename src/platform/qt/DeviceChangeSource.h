#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

// Tells of USB and tty devices coming and going with the codes of a device-change message: 0x8000
// a device arrived, 0x8004 one was removed, 7 some other change. Listens to udev; where no udev
// monitor opens, looks at the USB devices under a sysfs root every two seconds and reports 7 when
// they changed.
class DeviceChangeSource : public QObject {
public:
    using Handler = std::function<void(int eventCode)>;

    static constexpr int cFallbackIntervalMs = 2000;

    // useUdev false goes straight to the sysfs check (tests).
    DeviceChangeSource(Handler handler, std::string sysfsUsbRoot = "/sys/bus/usb/devices", bool useUdev = true);
    ~DeviceChangeSource() override;

    bool UsesUdev() const { return monitor != nullptr; }
    // The code of a udev action: "add", "remove", anything else.
    static int EventCodeOf(const char* action);
    // One look at the sysfs root, as the timer takes it.
    void CheckSysfs();

private:
    bool OpenMonitor();
    void ReadMonitor();
    std::string ListUsbDevices() const;

    Handler handler;
    std::string sysfsUsbRoot;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
    std::string lastDevices;
};
