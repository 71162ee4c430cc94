/*
 * Checks the codes that device changes are reported as, from udev's action names and, without
 * udev, from a folder compared between looks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/qt/DeviceChangeSource.h"
#include "support/QtApp.h"
#include "support/TempHome.h"

using DeviceChanges = QtApp;

TEST_F(DeviceChanges, UdevActionsBecomeDeviceChangeCodes)
{
    EXPECT_EQ(DeviceChangeSource::EventCodeOf("add"), 0x8000);
    EXPECT_EQ(DeviceChangeSource::EventCodeOf("remove"), 0x8004);
    // The match is exact, so "ADD" gets the general code too.
    for (const char* other : {"change", "bind", "unbind", "move", "ADD", ""})
        EXPECT_EQ(DeviceChangeSource::EventCodeOf(other), 7) << other;
    EXPECT_EQ(DeviceChangeSource::EventCodeOf(nullptr), 7);
}

TEST_F(DeviceChanges, WithoutUdevTheUsbDevicesAreComparedEachLook)
{
    TempHome home;
    const std::filesystem::path root = home.File("usb");
    std::filesystem::create_directories(root / "usb1");
    std::vector<int> codes;
    DeviceChangeSource source([&](int code) { codes.push_back(code); }, root.string(), false);
    EXPECT_FALSE(source.UsesUdev());

    // The folder usb1 was there before the source, so it is no change. Adding 1-2 gives one 7, the
    // second look nothing, and removing it the other 7.
    source.CheckSysfs();
    EXPECT_TRUE(codes.empty()) << "nothing changed";
    std::filesystem::create_directories(root / "1-2");
    source.CheckSysfs();
    source.CheckSysfs();
    std::filesystem::remove(root / "1-2");
    source.CheckSysfs();
    EXPECT_EQ(codes, (std::vector<int>{7, 7}));
}
