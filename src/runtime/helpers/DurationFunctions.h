#pragma once

#include <cstddef>
#include <cstdint>

// A duration in seconds as text. Normal form: "[h:]mm:ss" with minutes and seconds zero-padded to
// width (3725 s, width 2: "1:02:05"; 125 s: "02:05"). Compact form: "[Nh][Nm][Ns]" with fields
// space-padded to width and zero parts left out (width 0: 3725 "1h2m5s", 3600 "1h", 90 "1m30s",
// 0 "0s"). A negative duration is written as "-" and its magnitude.
void FormatDuration(char* buffer, size_t size, int32_t seconds, int width, bool compact);

// A duration text as seconds: with the markers h, m and s (either case; "1h30m" 5400, "2m30" 150,
// "45s" 45; markers out of order give 0), or a bare number n that is seconds when n >= secondsFrom,
// hours when n < hoursBelow and minutes otherwise. An empty or null text gives 0. A negative
// number, or a duration beyond 32 bits, raises InvalidValueException ("time", the text).
int32_t ParseDuration(const char* text, uint32_t secondsFrom, uint32_t hoursBelow);
