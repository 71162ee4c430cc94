/*
 * Stamps and formats texts into a fixed ring, prints them oldest first, and works out the absolute
 * deadline for the ring's timed lock.
 */
#include "runtime/trace/EventLog.h"

#include <cstdarg>
#include <vector>

#include "runtime/system/Clock.h"

namespace {
constexpr int cMaxLogText = 249;
}

timespec RealtimeDeadlineAfter(int milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Both parts are below a second, so at most one second carries over: 1500 ms after 10.7 s
    // gives 1200000000 ns, hence 12 s and 200000000 ns.
    long nanoseconds = deadline.tv_nsec + (milliseconds % 1000) * 1000000L;
    deadline.tv_sec += milliseconds / 1000 + nanoseconds / 1000000000L;
    deadline.tv_nsec = nanoseconds % 1000000000L;
    return deadline;
}

StringEventLog::StringEventLog(const char* name) : name(name ? name : "") {}

void StringEventLog::Log(const char* format, ...)
{
    StringEventLogEntry entry;
    entry.time = GetTimeMs();
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(entry.text, cMaxLogText + 1, format, arguments);
    va_end(arguments);
    log.Add(entry);
}

void StringEventLog::Dump(FILE* file) const
{
    if (!file)
        return;
    fprintf(file, "\n---- %s Event Log ----\n\n", name.c_str());
    fprintf(file, "   Time        Event\n");
    // Printing from a copy leaves the ring unlocked during the file writes.
    std::vector<StringEventLogEntry> entries(log.capacity);
    // Slots not yet filled still have time 0 and are left out.
    if (log.Snapshot(entries.data(), log.capacity))
        for (const StringEventLogEntry& entry : entries)
            if (entry.time != 0)
                fprintf(file, "   %8i    %s\n", entry.time, entry.text);
    fprintf(file, "\n");
}
