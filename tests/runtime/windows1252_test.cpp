/*
 * Pins down the conversion between Windows-1252 and UTF-8, and the letter, digit and case
 * functions for single bytes. Going to UTF-8 and back must restore every byte, while UTF-8 that
 * has no Windows-1252 form turns into question marks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/helpers/Windows1252.h"

TEST(Windows1252, EveryByteSurvivesTheRoundTrip)
{
    // Includes the zero byte, so lengths must come from the string and not from a terminator, and
    // the five bytes Windows-1252 leaves undefined, such as 0x81.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252, ConvertsToAndFromUtf8)
{
    struct Case {
        const char* windows1252;
        const char* utf8;
    };
    // From 0xA0 up a byte equals its code point (0xFF is U+00FF), but 0x80 to 0x9F need a table:
    // 0x80 is U+20AC.
    for (const Case& c : std::vector<Case>{{"\x80", "\xE2\x82\xAC"},          // euro sign
                                           {"Ren\xE9", "Ren\xC3\xA9"},         // é
                                           {"\x9F", "\xC5\xB8"},               // Ÿ
                                           {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
                                           {"\xA0\xFF", "\xC2\xA0\xC3\xBF"}}) {
        EXPECT_EQ(Windows1252ToUtf8(c.windows1252), c.utf8) << c.windows1252;
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252) << c.windows1252;
    }
}

TEST(Windows1252, UnmappableAndMalformedBecomeQuestionMarks)
{
    struct Case {
        const char* utf8;
        const char* windows1252;
    };
    // A well-formed character gives one mark whatever its length, malformed input one for each bad
    // byte: the overlong pair gives two, the surrogate three. A valid byte after a broken start is
    // kept, as the A here.
    for (const Case& c : std::vector<Case>{{"a\xE4\xB8\xADz", "a?z"},        // a CJK character
                                           {"\xF0\x9F\x98\x80", "?"},       // an emoji
                                           {"\xC2\x80", "?"},               // U+0080, no byte of its own
                                           {"\xC3", "?"},                   // cut short
                                           {"\xC3" "A", "?A"},
                                           {"\xC0\xAF", "??"},              // overlong
                                           {"\xED\xA0\x80", "???"},         // a surrogate
                                           {"\xFF", "?"}}) {
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252) << c.utf8;
    }
}

TEST(Windows1252, ClassifiesWithoutTheLocale)
{
    EXPECT_TRUE(Windows1252IsUpper('\xC9'));
    EXPECT_TRUE(Windows1252IsLower('\xDF'));
    // This small letter has no capital in the code page and stays itself. The next two pairs lie
    // 16 and 96 apart, so no single offset converts case.
    EXPECT_EQ(Windows1252ToUpper('\xDF'), '\xDF');
    EXPECT_EQ(Windows1252ToUpper('\x9C'), '\x8C');
    EXPECT_EQ(Windows1252ToLower('\x9F'), '\xFF');
    // The first two are signs that sit among the accented letters, so a plain range test would
    // take them for letters.
    for (char c : {'\xD7', '\xF7', '\x80', '\xB2', '-', '\''}) {
        EXPECT_FALSE(Windows1252IsLetter(c)) << static_cast<int>(static_cast<unsigned char>(c));
    }
    EXPECT_TRUE(Windows1252IsDigit('7'));
    EXPECT_FALSE(Windows1252IsDigit('\xB2'));
}
