#pragma once

#include <cstddef>
#include <cstdint>

// Numbers are written and read in the "C" form whatever the process locale. Results that do not fit
// their type are refused with InvalidValueException ("number") before any narrowing.

// The number of count decimal digit characters; any other character (the terminator too) raises
// InvalidValueException ("number", the character's code).
int32_t ParseDigits(const char* text, int count);

// The leading decimal number of a text as C's strtol reads it (spaces, a sign, digits), in 64 bits:
// its value (saturated), whether it overflowed, and the first character after it (text itself when
// there is no number). Null reads as no number.
struct LeadingNumber {
    int64_t value;
    bool overflow;
    const char* end;
};
LeadingNumber ReadLeadingNumber(const char* text);

// The leading decimal number of a text as C's strtol reads it (spaces, a sign, digits); 0 when there
// is none or text is null; saturated at the 64-bit limits.
int64_t TextToLong(const char* text);

// The value as "%*i" with the width.
void FormatInt(char* buffer, size_t size, int64_t value, int width);

// A scaled integer as a decimal number: value / 10^power, rounded to single precision, written with
// at least power characters and decimals decimals: (1234, 2, 2) "12.34", (1234, 2, 1) "12.3",
// (-325, 2, 2) "-3.25".
void FormatFixed(char* buffer, size_t size, int32_t value, int power, int decimals);

// A decimal text as a scaled integer with decimals decimals: "12.3" with 2 gives 1230, "12.345" 1234,
// "7" 700; extra decimals are cut, not rounded. Null gives 0. Raises InvalidValueException
// ("number", the text) when the result does not fit in 32 bits.
int32_t ParseFixed(const char* text, int decimals);

// x * 10^decimals truncated toward zero; InvalidValueException when it does not fit in 32 bits.
int32_t DoubleToFixed(double x, int decimals);

// floor(x + 0.5); InvalidValueException when it does not fit in 32 bits.
int32_t RoundToInt(double x);

// hours * u * 3600 + minutes * u * 60 + seconds * u + fraction, u the units per second;
// InvalidValueException ("time") when it does not fit in 32 bits.
int32_t HmsToUnits(int32_t hours, int32_t minutes, int32_t seconds, int32_t fraction, int32_t unitsPerSecond);
