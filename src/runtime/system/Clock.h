#pragma once

#include <cstdint>
#include <functional>

// The millisecond clock of traces, logs, dumps and passings: monotonic, wrapping after 2^32 ms.
int32_t GetTimeMs();

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};

// The wall clock in local time (month and day from 1).
LocalTime GetLocalTime();

// Tests put their own clocks in place; an empty function restores the real one.
void SetTimeMsSource(std::function<int32_t()> source);
void SetLocalTimeSource(std::function<LocalTime()> source);
