/*
 * Converts between numbers and decimal text, and between floating-point or clock values and scaled
 * 32-bit integers. Text is read through one 64-bit scanner that saturates and reports overflow;
 * the scaled parser first rewrites its input as plain digits and hands them to that scanner.
 * Results are computed in a wider type and checked against the 32-bit range before they are
 * narrowed.
 */
#include "runtime/helpers/NumberFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "runtime/errors/Exceptions.h"

namespace {

bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// A NaN fails both comparisons, so it is refused along with values out of range.
bool FitsInt32(double value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

std::string DoubleText(double x)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

LeadingNumber ReadLeadingNumber(const char* text)
{
    LeadingNumber number{0, false, text};
    if (text == nullptr) {
        return number;
    }
    const char* p = text;
    while (IsCSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // A sign with no digit after it is no number: end still points at the start of the text, not
    // past the sign.
    if (*p < '0' || *p > '9') {
        return number;
    }
    // The negative range reaches one further, to a magnitude of 2^63.
    const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t{std::numeric_limits<int64_t>::max()};
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests the next step without performing it. For the positive limit 9223372036854775807
        // and digit 8, the bound is 922337203685477579, so a magnitude of 922337203685477580
        // overflows. Once set to the limit, the magnitude fails this test for every later digit
        // and stays there, while the loop goes on so that end passes the whole number.
        if (magnitude > (limit - digit) / 10) {
            number.overflow = true;
            magnitude = limit;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become the smallest int64_t without
    // signed overflow.
    number.value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    number.end = p;
    return number;
}

int32_t ParseDigits(const char* text, int count)
{
    if (text == nullptr) {
        throw InvalidValueException("number", 0);
    }
    int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            throw InvalidValueException("number", static_cast<int32_t>(static_cast<uint8_t>(c)));
        }
        value = value * 10 + (c - '0');
        // Checked after each digit, so the next multiplication starts from a 32-bit value and
        // cannot overflow 64 bits however large count is.
        if (!FitsInt32(value)) {
            throw InvalidValueException("number", std::string(text, static_cast<size_t>(count)).c_str());
        }
    }
    return static_cast<int32_t>(value);
}

int64_t TextToLong(const char* text)
{
    return ReadLeadingNumber(text).value;
}

void FormatInt(char* buffer, size_t size, int64_t value, int width)
{
    std::snprintf(buffer, size, "%*lld", width, static_cast<long long>(value));
}

void FormatFixed(char* buffer, size_t size, int32_t value, int power, int decimals)
{
    constexpr int cMaxDecimals = 20;
    power = std::max(power, 0);
    decimals = std::clamp(decimals, 0, cMaxDecimals);
    // The power is both the divisor's exponent and, below, the minimum width: (1234, 6, 2) gives
    // "0.00" padded with two spaces in front.
    const float scaled = static_cast<float>(value / std::pow(10.0, power));
    char digits[64];
    // to_chars writes no terminator, so one byte is held back for it.
    const auto result = std::to_chars(digits, digits + sizeof digits - 1, static_cast<double>(scaled),
                                      std::chars_format::fixed, decimals);
    *result.ptr = '\0';
    std::snprintf(buffer, size, "%*s", power, digits);
}

int32_t ParseFixed(const char* text, int decimals)
{
    if (text == nullptr) {
        return 0;
    }
    const std::string_view whole(text);
    const size_t point = whole.rfind('.');
    const size_t wanted = static_cast<size_t>(std::max(decimals, 0));
    std::string digits(whole.substr(0, point));
    if (point != std::string_view::npos) {
        digits += whole.substr(point + 1, wanted);
    }
    const size_t integerLength = point == std::string_view::npos ? whole.size() : point;
    // Pads the kept decimals to the wanted count: "12.3" with 2 becomes "123" and needs 2 + 2 - 3
    // = 1 zero. Joining the parts as text keeps the sign for "-0.5", which is read as "-050" and
    // gives -50.
    digits.append(integerLength + wanted - digits.size(), '0');
    const LeadingNumber number = ReadLeadingNumber(digits.c_str());
    if (number.overflow || !FitsInt32(number.value)) {
        throw InvalidValueException("number", text);
    }
    return static_cast<int32_t>(number.value);
}

int32_t DoubleToFixed(double x, int decimals)
{
    const double scaled = std::trunc(x * std::pow(10.0, decimals));
    if (!FitsInt32(scaled)) {
        throw InvalidValueException("number", DoubleText(x).c_str());
    }
    return static_cast<int32_t>(scaled);
}

int32_t RoundToInt(double x)
{
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(x + 0.5);
    if (!FitsInt32(rounded)) {
        throw InvalidValueException("number", DoubleText(x).c_str());
    }
    return static_cast<int32_t>(rounded);
}

int32_t HmsToUnits(int32_t hours, int32_t minutes, int32_t seconds, int32_t fraction, int32_t unitsPerSecond)
{
    // 128 bits hold any product of these 32-bit factors.
    __extension__ using Wide = __int128;
    const Wide units = unitsPerSecond;
    // In each product the wide factor comes second, so the multiplication is already in 128 bits.
    // With 100 units, 1:02:03 and fraction 4 give 360000 + 12000 + 300 + 4 = 372304.
    const Wide total = hours * units * 3600 + minutes * units * 60 + seconds * units + fraction;
    if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max()) {
        char text[64];
        std::snprintf(text, sizeof text, "%i:%02i:%02i", hours, minutes, seconds);
        throw InvalidValueException("time", text);
    }
    return static_cast<int32_t>(total);
}
