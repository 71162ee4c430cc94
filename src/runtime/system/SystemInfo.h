#pragma once

#include <cstdint>
#include <cstdio>

enum OsVersion : uint8_t {
    OsVersion_Unknown = 0,
    OsVersion_Windows95 = 1,
    OsVersion_Windows98 = 2,
    OsVersion_WindowsMe = 3,
    OsVersion_WindowsNt351 = 4,
    OsVersion_WindowsNt4 = 5,
    OsVersion_Windows2000 = 6,
    OsVersion_WindowsXp = 7,
    OsVersion_Windows2003 = 8,
    OsVersion_Linux = 9,
};

// "Unknown", "Windows 95", ... "Linux"; "Unknown" for a code outside the table.
const char* OsVersionText(uint8_t code);

// The operating system and processor speed, detected once at start-up.
class SystemInfo {
public:
    static void Detect();
    static uint8_t GetOsVersion();
    // "---- System Info ----": OS version (with the kernel release), service pack, CPU speed.
    static void Dump(FILE* file);
};
