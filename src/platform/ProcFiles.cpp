/*
 * Turns the text of /proc files into processor times, a clock rate and memory figures. Each call
 * opens and parses its file afresh. ReadMemoryStatus goes through ReadKilobyteLines twice, for the
 * system's memory and for the process's own size, and adds the limit from getrlimit.
 */
#include "platform/ProcFiles.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sys/resource.h>

namespace {

// The user address space of a 64-bit Linux process when no limit is set.
constexpr uint64_t cUserAddressSpace = uint64_t{1} << 47;

// The value in kB of each "<key>: <value> kB" line the table names, in bytes.
struct KeyedValue {
    const char* key;
    uint64_t* bytes;
};

void ReadKilobyteLines(const char* path, std::initializer_list<KeyedValue> wanted)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return;
    char line[256];
    while (fgets(line, sizeof line, file)) {
        for (const KeyedValue& value : wanted) {
            size_t keyLength = strlen(value.key);
            unsigned long long kilobytes;
            // The colon test keeps a key from matching a longer name that begins with it. A key
            // that is not found leaves its target as it was.
            if (strncmp(line, value.key, keyLength) == 0 && line[keyLength] == ':' &&
                sscanf(line + keyLength + 1, "%llu", &kilobytes) == 1)
                *value.bytes = kilobytes * 1024u;
        }
    }
    fclose(file);
}

}  // namespace

bool ReadCpuTimes(CpuTimes& times, const char* path)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return false;
    unsigned long long user, nice, system, idle, ioWait, irq, softIrq, steal;
    int fields = fscanf(file, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &ioWait,
                        &irq, &softIrq, &steal);
    fclose(file);
    // With fewer than eight counters, times is left untouched.
    if (fields != 8)
        return false;
    times.idle = idle + ioWait;
    // The guest counters after steal are not added, because the kernel already includes them in
    // user and nice.
    times.total = user + nice + system + idle + ioWait + irq + softIrq + steal;
    return true;
}

uint32_t ReadCpuMhz(const char* path)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return 0;
    char line[256];
    double mhz = 0;
    while (fgets(line, sizeof line, file)) {
        const char* colon = strchr(line, ':');
        if (strncmp(line, "cpu MHz", 7) == 0 && colon && sscanf(colon + 1, "%lf", &mhz) == 1)
            break;
    }
    fclose(file);
    return mhz > 0 ? static_cast<uint32_t>(mhz) : 0;
}

MemoryStatus ReadMemoryStatus(const char* meminfoPath, const char* statusPath)
{
    MemoryStatus status;
    ReadKilobyteLines(meminfoPath, {{"MemTotal", &status.physicalTotal},
                                    {"MemAvailable", &status.physicalFree},
                                    {"SwapTotal", &status.swapTotal},
                                    {"SwapFree", &status.swapFree}});
    // Guards the division when the total could not be read. With 16000 in total and 4000 free, the
    // load is 12000 * 100 / 16000 = 75.
    if (status.physicalTotal > 0)
        status.memoryLoad =
            static_cast<int>((status.physicalTotal - status.physicalFree) * 100 / status.physicalTotal);

    rlimit limit{};
    bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    status.addressTotal = limited ? static_cast<uint64_t>(limit.rlim_cur) : cUserAddressSpace;
    uint64_t used = 0;
    ReadKilobyteLines(statusPath, {{"VmSize", &used}});
    // The size can exceed a limit that was lowered later; the unsigned subtraction would then
    // wrap, so 0 is given.
    status.addressFree = used < status.addressTotal ? status.addressTotal - used : 0;
    return status;
}
