/*
 * Turns device changes into handler calls from the event loop. The constructor tries a udev
 * monitor first; without one it takes a first listing and starts a timer. With udev, a socket
 * notifier runs ReadMonitor, which sends one code for each waiting event. On the timer, CheckSysfs
 * compares a new listing with lastDevices and sends a single code however many devices differ.
 */
#include "platform/qt/DeviceChangeSource.h"

#include <libudev.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <QSocketNotifier>
#include <QTimer>

#include "runtime/trace/DebugTrace.h"

DeviceChangeSource::DeviceChangeSource(Handler handler, std::string sysfsUsbRoot, bool useUdev)
    : handler(std::move(handler)), sysfsUsbRoot(std::move(sysfsUsbRoot))
{
    if (useUdev && OpenMonitor())
        return;
    DebugTrace("Device changes: no udev monitor, looking at %s every %i ms", this->sysfsUsbRoot.c_str(),
               cFallbackIntervalMs);
    // Taken before the timer starts, so devices already present are not reported as a change.
    lastDevices = ListUsbDevices();
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &DeviceChangeSource::CheckSysfs);
    timer->start(cFallbackIntervalMs);
}

DeviceChangeSource::~DeviceChangeSource()
{
    // Deleted by hand, because QObject would delete this child only after the monitor and its
    // descriptor are gone.
    delete notifier;
    if (monitor)
        udev_monitor_unref(monitor);
    if (context)
        udev_unref(context);
}

int DeviceChangeSource::EventCodeOf(const char* action)
{
    if (action && strcmp(action, "add") == 0)
        return 0x8000;
    if (action && strcmp(action, "remove") == 0)
        return 0x8004;
    return 7;
}

bool DeviceChangeSource::OpenMonitor()
{
    context = udev_new();
    if (context)
        monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor)
            udev_monitor_unref(monitor);
        // Null makes UsesUdev answer false and keeps the destructor from releasing the monitor
        // twice; the context is left for the destructor.
        monitor = nullptr;
        return false;
    }
    notifier = new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &DeviceChangeSource::ReadMonitor);
    return true;
}

void DeviceChangeSource::ReadMonitor()
{
    while (udev_device* device = udev_monitor_receive_device(monitor)) {
        const int code = EventCodeOf(udev_device_get_action(device));
        // Released only after the code is worked out, since the action text belongs to the device.
        udev_device_unref(device);
        handler(code);
    }
}

void DeviceChangeSource::CheckSysfs()
{
    std::string devices = ListUsbDevices();
    if (devices == lastDevices)
        return;
    lastDevices = std::move(devices);
    handler(7);
}

// The names of the devices under the root, sorted, one a line.
std::string DeviceChangeSource::ListUsbDevices() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sysfsUsbRoot, error))
        names.push_back(entry.path().filename().string());
    // A folder lists its entries in no fixed order; unsorted, a mere reordering would look like a
    // change.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += name + "\n";
    return list;
}
