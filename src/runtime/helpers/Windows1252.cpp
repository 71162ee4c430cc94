/*
 * Converts text between Windows-1252 and UTF-8 and classifies and changes the case of single
 * bytes. Both conversions go through code points, one character at a time, and share one table for
 * the bytes whose code point differs from their number. Classes and case pairs come from a second
 * table that is built at compile time, so lookups need no set-up and depend on no locale.
 */
#include "runtime/helpers/Windows1252.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9F; the five unassigned bytes keep their own number.
constexpr std::array<char32_t, 32> cHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CodePointOf(uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0) {
        return cHighControls[byte - 0x80];
    }
    return byte;
}

// The byte of a code point, or '?' when Windows-1252 has none.
char ByteOf(char32_t codePoint)
{
    // Outside 0x80 to 0x9F a byte and its code point are the same number; the rest must be
    // searched for in the table.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    for (size_t i = 0; i < cHighControls.size(); ++i) {
        if (cHighControls[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // Two bytes carry 5 and 6 bits: 0xE9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // Three bytes are enough for every code point in the table: 0x20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Decodes one UTF-8 character at text[i], advancing i; an invalid sequence yields U+FFFD and
// advances one byte, so each bad byte becomes one '?'.
char32_t NextCodePoint(std::string_view text, size_t& i)
{
    constexpr char32_t cInvalid = 0xFFFD;
    // Moves past the lead byte before any check, so each invalid return has advanced by exactly
    // one.
    const uint8_t lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    // Length counts the bytes after the lead; smallest is the lowest code point that needs that
    // many.
    size_t length;
    char32_t codePoint;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 1, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return cInvalid;
    }
    // The index is at most the text's size here, so the subtraction cannot wrap.
    if (text.size() - i < length) {
        return cInvalid;
    }
    for (size_t k = 0; k < length; ++k) {
        const uint8_t next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return cInvalid;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms such as C0 80, values above the Unicode range and surrogates.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return cInvalid;
    }
    // Only a valid sequence consumes its continuation bytes.
    i += length;
    return codePoint;
}

// A byte has one of these kinds or 0, which is why the tests for a single kind can compare with
// ==.
enum : uint8_t { Upper = 1, Lower = 2, Digit = 4 };

struct CaseTable {
    std::array<uint8_t, 256> kind{};
    std::array<uint8_t, 256> upper{};
    std::array<uint8_t, 256> lower{};

    // Every byte starts as its own upper and lower case; the pairs then overwrite only the entries
    // that change, so unpaired bytes map to themselves.
    constexpr CaseTable()
    {
        for (int b = 0; b < 256; ++b) {
            upper[b] = lower[b] = static_cast<uint8_t>(b);
        }
        for (int b = '0'; b <= '9'; ++b) {
            kind[b] = Digit;
        }
        for (int b = 'A'; b <= 'Z'; ++b) {
            Pair(b, b + 0x20);
        }
        // Stops before 0xDF, whose partner at + 0x20 would be 0xFF, the small letter of 0x9F.
        for (int b = 0xC0; b <= 0xDE; ++b) {
            if (b != 0xD7) {  // the multiplication sign
                Pair(b, b + 0x20);
            }
        }
        Pair(0x8A, 0x9A);  // S caron
        Pair(0x8C, 0x9C);  // OE
        Pair(0x8E, 0x9E);  // Z caron
        Pair(0x9F, 0xFF);  // Y diaeresis
        // Small letters with no capital in the set: f hook, the ordinals, micro, sharp s.
        for (int b : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) {
            kind[b] = Lower;
        }
    }

    // Links both directions at once; a capital keeps itself as upper case and a small letter keeps
    // itself as lower case.
    constexpr void Pair(int capital, int small)
    {
        kind[capital] = Upper;
        kind[small] = Lower;
        lower[capital] = static_cast<uint8_t>(small);
        upper[small] = static_cast<uint8_t>(capital);
    }
};

constexpr CaseTable cCases;

uint8_t KindOf(char c)
{
    // Where char is signed, bytes from 0x80 up are negative; the cast makes them valid indexes.
    return cCases.kind[static_cast<uint8_t>(c)];
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string out;
    // A lower bound only, as one byte can become up to three.
    out.reserve(text.size());
    for (char c : text) {
        AppendUtf8(out, CodePointOf(static_cast<uint8_t>(c)));
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own: decoding advances the index by at least one.
    for (size_t i = 0; i < text.size();) {
        out += ByteOf(NextCodePoint(text, i));
    }
    return out;
}

bool Windows1252IsLetter(char c)
{
    return (KindOf(c) & (Upper | Lower)) != 0;
}

bool Windows1252IsUpper(char c)
{
    return KindOf(c) == Upper;
}

bool Windows1252IsLower(char c)
{
    return KindOf(c) == Lower;
}

bool Windows1252IsDigit(char c)
{
    return KindOf(c) == Digit;
}

char Windows1252ToUpper(char c)
{
    return static_cast<char>(cCases.upper[static_cast<uint8_t>(c)]);
}

char Windows1252ToLower(char c)
{
    return static_cast<char>(cCases.lower[static_cast<uint8_t>(c)]);
}
