/*
 * Copies, capitalises and formats short texts. Capitalising splits the text into tokens,
 * separators included, and joins them again in order, so the result has the length of the input.
 * Letter classes and case changes come from the Windows-1252 functions, while the time and date
 * texts start from the local clock.
 */
#include "runtime/helpers/TextFunctions.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/helpers/Windows1252.h"
#include "runtime/system/Clock.h"

void SafeStrCopy(char* destination, const char* source, size_t size)
{
    if (destination == nullptr || source == nullptr) {
        return;
    }
    // Looks at no more than size - 1 characters of the source when there is a limit.
    const size_t length = size == 0 ? std::strlen(source) : strnlen(source, size - 1);
    // memmove allows the two texts to overlap.
    std::memmove(destination, source, length);
    destination[length] = '\0';
}

namespace {

bool IsWordCharacter(char c)
{
    return Windows1252IsLetter(c) || Windows1252IsDigit(c) || c == '\'';
}

// Runs of word characters, and every other character on its own.
std::vector<std::string_view> SplitTokens(std::string_view text)
{
    // The tokens are views into text, which must outlive them.
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start + 1;
        if (IsWordCharacter(text[start])) {
            while (end < text.size() && IsWordCharacter(text[end])) {
                ++end;
            }
        }
        tokens.push_back(text.substr(start, end - start));
        start = end;
    }
    return tokens;
}

// Takes a token of at least one character. "JOHN" has no small letter and "McDonald" starts with a
// capital and a small one, so both stay; "jOHN" is rewritten as "John".
bool NeedsCapitalising(std::string_view token)
{
    if (!IsWordCharacter(token[0])) {
        return false;
    }
    bool hasLower = false;
    for (char c : token) {
        hasLower = hasLower || Windows1252IsLower(c);
    }
    const bool capitalised = token.size() > 1 && Windows1252IsUpper(token[0]) && Windows1252IsLower(token[1]);
    return hasLower && (token.size() == 1 || !capitalised);
}

}  // namespace

std::string CapitaliseWords(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::string_view token : SplitTokens(text)) {
        if (!NeedsCapitalising(token)) {
            result += token;
            continue;
        }
        result += Windows1252ToUpper(token[0]);
        for (size_t i = 1; i < token.size(); ++i) {
            result += Windows1252ToLower(token[i]);
        }
    }
    return result;
}

void HexDump(const uint8_t* bytes, size_t count, char* buffer, size_t size)
{
    constexpr size_t cItemLength = 5;  // "0x%02X "
    if (buffer == nullptr || size == 0) {
        return;
    }
    size_t used = 0;
    buffer[0] = '\0';
    // The strict comparison leaves room for the terminator: a size of 11 holds two items, a size
    // of 10 only one.
    for (size_t i = 0; i < count && used + cItemLength < size; ++i) {
        std::snprintf(buffer + used, size - used, "0x%02X ", bytes[i]);
        used += cItemLength;
    }
}

void CurrentTimeText(char* buffer, size_t size)
{
    const LocalTime now = GetLocalTime();
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
    std::snprintf(buffer, size, "%i:%02i %s", hour12, now.minute, now.hour < 12 ? "AM" : "PM");
}

void CurrentDateText(char* buffer, size_t size)
{
    static constexpr const char* cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const LocalTime now = GetLocalTime();
    const char* month = now.month >= 1 && now.month <= 12 ? cMonths[now.month - 1] : "???";
    std::snprintf(buffer, size, "%02i %s %04i", now.day, month, now.year);
}
