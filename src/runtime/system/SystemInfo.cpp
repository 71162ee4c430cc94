/*
 * Finds out the operating system and processor speed and prints them for diagnosis. Detect fills a
 * shared state under its mutex, and GetOsVersion and Dump read it under the same one. Until Detect
 * has run, they see the initial values: an unknown system, empty texts and speed 0.
 */
#include "runtime/system/SystemInfo.h"

#include <cstring>
#include <mutex>
#include <string>
#include <sys/utsname.h>

#include "platform/ProcFiles.h"

namespace {

constexpr size_t cMaxServicePackLength = 127;

struct State {
    std::mutex mutex;
    uint8_t osVersion = OsVersion_Unknown;
    std::string servicePack;
    std::string kernelRelease;
    uint32_t processorSpeed = 0;
};

State& GetState()
{
    static State state;
    return state;
}

}  // namespace

const char* OsVersionText(uint8_t code)
{
    // The position is the system's code, so the order is fixed: 9 gives "Linux", and codes from 10
    // up fall back to the unknown entry.
    static const char* const texts[] = {"Unknown",         "Windows 95",   "Windows 98", "Windows ME",
                                        "Windows NT 3.51", "Windows NT 4", "Windows 2000", "Windows XP",
                                        "Windows 2003",    "Linux"};
    return code < std::size(texts) ? texts[code] : texts[OsVersion_Unknown];
}

void SystemInfo::Detect()
{
    utsname names{};
    // When uname fails, the system is unknown and both texts are empty, but the processor speed is
    // still read.
    bool named = uname(&names) == 0;
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.osVersion = named && strcmp(names.sysname, "Linux") == 0 ? OsVersion_Linux : OsVersion_Unknown;
    state.servicePack = named ? std::string(names.version).substr(0, cMaxServicePackLength) : "";
    state.kernelRelease = named ? names.release : "";
    state.processorSpeed = ReadCpuMhz();
}

uint8_t SystemInfo::GetOsVersion()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.osVersion;
}

void SystemInfo::Dump(FILE* file)
{
    if (!file)
        return;
    State& state = GetState();
    // Held while printing, so that all values come from one Detect. The mutex is not recursive, so
    // the fields are read directly and not through GetOsVersion.
    std::lock_guard lock(state.mutex);
    std::string osText = OsVersionText(state.osVersion);
    if (state.osVersion == OsVersion_Linux)
        osText += " " + state.kernelRelease;
    fprintf(file, "\n---- System Info ----\n\n");
    fprintf(file, "   OS Version    %s\n", osText.c_str());
    fprintf(file, "   Service Pack  %s\n", state.servicePack.c_str());
    fprintf(file, "   CPU Speed     %iMhz\n", static_cast<int>(state.processorSpeed));
    fprintf(file, "\n");
}
