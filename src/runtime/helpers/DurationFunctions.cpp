/*
 * Turns a count of seconds into clock or letter-marked text and back. Writing splits the magnitude
 * into hours, minutes and seconds, appends the parts to one string and copies that into the
 * caller's buffer at the end. Reading locates the three markers first and then reads a number from
 * the start of each part. The numbers pass through one reader that holds the input, so a refusal
 * can quote the whole text. Sums stay in 64 bits until the final range check.
 */
#include "runtime/helpers/DurationFunctions.h"

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/helpers/TextFunctions.h"

namespace {

// The format must take an int width, a long long and a string, in that order; a field longer than
// 47 characters is cut.
void AppendField(std::string& text, const char* format, int width, int64_t value, const char* mark)
{
    char field[48];
    std::snprintf(field, sizeof field, format, width, static_cast<long long>(value), mark);
    text += field;
}

// Reads the numbers of one duration text, each refused when negative or beyond 32 bits.
class DurationReader {
public:
    explicit DurationReader(const char* text) : text(text) {}

    int64_t NumberAt(size_t position) const
    {
        const LeadingNumber number = ReadLeadingNumber(text + position);
        if (number.overflow || number.value < 0 || number.value > std::numeric_limits<int32_t>::max()) {
            Refuse();
        }
        return number.value;
    }

    [[noreturn]] void Refuse() const { throw InvalidValueException("time", text); }

private:
    const char* text;
};

// An absent marker is in order with any other.
bool InOrder(size_t first, size_t second)
{
    return first == std::string_view::npos || second == std::string_view::npos || first < second;
}

}  // namespace

void FormatDuration(char* buffer, size_t size, int32_t seconds, int width, bool compact)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    std::string text = seconds < 0 ? "-" : "";
    // Widened before the sign changes, because -2147483648 has no positive counterpart in 32 bits.
    const int64_t magnitude = seconds < 0 ? -int64_t{seconds} : int64_t{seconds};
    const int64_t h = magnitude / 3600;
    const int64_t m = (magnitude / 60) % 60;
    const int64_t s = magnitude % 60;
    const char* fieldFormat = compact ? "%*lld%s" : "%0*lld%s";
    if (h > 0) {
        AppendField(text, "%*lld%s", 0, h, compact ? "h" : ":");
    }
    if (!compact || m != 0) {
        AppendField(text, fieldFormat, width, m, compact ? "m" : ":");
    }
    // Compact text for 0 seconds would be empty without the last test; it gives "0s".
    if (!compact || s != 0 || (h == 0 && m == 0)) {
        AppendField(text, fieldFormat, width, s, compact ? "s" : "");
    }
    SafeStrCopy(buffer, text.c_str(), size);
}

int32_t ParseDuration(const char* text, uint32_t secondsFrom, uint32_t hoursBelow)
{
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    const std::string_view view(text);
    const size_t hourMark = view.find_first_of("hH");
    const size_t minuteMark = view.find_first_of("mM");
    const size_t secondMark = view.find_first_of("sS");
    constexpr size_t none = std::string_view::npos;
    // All three pairs are compared because the middle marker may be absent: "1s2h" fails only on
    // hours against seconds.
    if (!InOrder(hourMark, minuteMark) || !InOrder(hourMark, secondMark) || !InOrder(minuteMark, secondMark)) {
        return 0;
    }
    const DurationReader reader(text);
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    if (hourMark == none && minuteMark == none && secondMark == none) {
        const int64_t n = reader.NumberAt(0);
        // Seconds are tested first and so win where the two ranges overlap. With secondsFrom 60
        // and hoursBelow 10, 90 is 90 s, 5 is 5 h and 30 is 30 min.
        if (n >= secondsFrom) {
            seconds = n;
        } else if (n < hoursBelow) {
            hours = n;
        } else {
            minutes = n;
        }
    } else {
        size_t position = 0;
        if (hourMark != none) {
            hours = reader.NumberAt(0);
            position = hourMark + 1;
        }
        // Without a later marker the number after the hours is minutes, so "1h30" gives 5400; in
        // "1h" the read meets the terminator and gives 0. "1h5s" skips this step and reads its 5
        // as seconds.
        if (minuteMark != none || secondMark == none) {
            minutes = reader.NumberAt(position);
            if (minuteMark != none) {
                position = minuteMark + 1;
            }
        }
        if (minuteMark != none || secondMark != none) {
            seconds = reader.NumberAt(position);
        }
    }
    // Each number is at most 2147483647, so the hour product stays below 8e12 and cannot overflow
    // 64 bits before the check.
    const int64_t total = hours * 3600 + minutes * 60 + seconds;
    if (total > std::numeric_limits<int32_t>::max()) {
        reader.Refuse();
    }
    return static_cast<int32_t>(total);
}
