/*
 * Checks the text helpers against exact expected bytes: bounded copying, capitalising words in
 * Windows-1252, hex dumps and the clock's time and date texts. The buffer tests probe the sizes
 * around each limit, where one character more or less changes the result. The time cases replace
 * the time source the clock functions read, so that test ends by clearing it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/helpers/Functions.h"
#include "runtime/system/Clock.h"

namespace {

struct Rewrite {
    const char* text;
    const char* result;
};

}  // namespace

TEST(SafeStrCopy, CutsToTheFieldAndTerminates)
{
    const std::string twentyFive(25, 'a');
    const std::string twenty(20, 'b');
    // Room for 20 characters and the terminator: 25 letters are cut to 20, while 20 letters fit
    // whole.
    char field[21];
    SafeStrCopy(field, twentyFive.c_str(), sizeof field);
    EXPECT_EQ(std::string(field), twentyFive.substr(0, 20));
    SafeStrCopy(field, twenty.c_str(), sizeof field);
    EXPECT_EQ(std::string(field), twenty);

    char wide[30];
    // A size of 0 means no limit: all 25 characters arrive, so the caller must know that they fit.
    // A size of 1 holds the terminator alone.
    SafeStrCopy(wide, twentyFive.c_str(), 0);
    EXPECT_EQ(std::string(wide), twentyFive);
    SafeStrCopy(wide, "x", 1);
    EXPECT_STREQ(wide, "");
    SafeStrCopy(wide, nullptr, sizeof wide);
    EXPECT_STREQ(wide, "");
    SafeStrCopy(nullptr, "x", 1);
}

TEST(CapitaliseWords, WordsAndSeparators)
{
    // A word that begins with a small letter gets a capital and has its rest lowered (jOHN to
    // John); one that begins with a capital is kept (McDonald, JOHN). A hyphen parts words, an
    // apostrophe or a leading digit does not.
    for (const Rewrite& c : std::vector<Rewrite>{
             {"john smith", "John Smith"}, {"o'neil", "O'neil"}, {"x-ray", "X-Ray"}, {"JOHN", "JOHN"},
             {"McDonald", "McDonald"}, {"jOHN", "John"}, {"a", "A"}, {"2nd heat", "2nd Heat"}, {"", ""},
             {"  --  ", "  --  "}}) {
        EXPECT_EQ(CapitaliseWords(c.text), c.result) << c.text;
    }
}

TEST(CapitaliseWords, Windows1252LettersBelongToTheirWords)
{
    // Some literals are split after an escape because \x takes every hex digit that follows: the a
    // of "afr" would be read as part of it.
    for (const Rewrite& c : std::vector<Rewrite>{
             {"m\xFCller", "M\xFCller"},                  // müller
             {"\xE9lodie ren\xC9", "\xC9lodie Ren\xE9"},    // élodie renÉ
             {"\x9A" "afr\xE1nek", "\x8A" "afr\xE1nek"},     // šafránek
             {"\xFF", "\x9F"},                             // ÿ
             {"stra\xDF" "e", "Stra\xDF" "e"},             // straße
             {"\xC6THEL", "\xC6THEL"},                     // ÆTHEL
             {"a\xD7" "b", "A\xD7" "B"}}) {                // the multiplication sign parts words
        EXPECT_EQ(CapitaliseWords(c.text), c.result) << c.text;
    }
}

TEST(CapitaliseWords, KeepsTheWholeTextPastFortyWords)
{
    std::string text;
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        text += "ab ";
        expected += "Ab ";
    }
    EXPECT_EQ(CapitaliseWords(text), expected);
}

TEST(HexDump, WritesOnlyWholeItemsThatFit)
{
    const uint8_t bytes[] = {0x01, 0xAB, 0xFF};
    struct Case {
        size_t size;
        const char* text;
    };
    // An item takes five characters and the text one terminator, so n items need 5n + 1: 16 holds
    // three, 15 only two, 5 none.
    for (const Case& c : std::vector<Case>{{32, "0x01 0xAB 0xFF "}, {16, "0x01 0xAB 0xFF "}, {15, "0x01 0xAB "}, {11, "0x01 0xAB "}, {10, "0x01 "},
                                           {6, "0x01 "}, {5, ""}, {1, ""}}) {
        char buffer[32];
        // The fill shows a write beyond the given size: everything from there on must still be Z.
        std::memset(buffer, 'Z', sizeof buffer);
        HexDump(bytes, sizeof bytes, buffer, c.size);
        EXPECT_STREQ(buffer, c.text) << c.size;
        EXPECT_EQ(std::string(buffer + c.size, sizeof buffer - c.size), std::string(sizeof buffer - c.size, 'Z'))
            << "written past " << c.size;
    }
    char untouched[] = "Z";
    HexDump(bytes, sizeof bytes, untouched, 0);
    EXPECT_STREQ(untouched, "Z");
}

TEST(CurrentTimeText, FixedEnglishForms)
{
    struct Case {
        LocalTime time;
        const char* timeText;
        const char* dateText;
    };
    // Midnight and noon both read 12, and the day is padded to two digits while the hour is not.
    for (const Case& c : std::vector<Case>{{{2026, 3, 5, 15, 7, 0, 0}, "3:07 PM", "05 Mar 2026"},
                                           {{2026, 12, 31, 0, 0, 59, 0}, "12:00 AM", "31 Dec 2026"},
                                           {{2027, 1, 1, 12, 30, 0, 0}, "12:30 PM", "01 Jan 2027"},
                                           {{2027, 6, 10, 11, 59, 0, 0}, "11:59 AM", "10 Jun 2027"}}) {
        // The time is captured by value because the source stays set after this pass of the loop.
        SetLocalTimeSource([time = c.time] { return time; });
        char buffer[32];
        CurrentTimeText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.timeText);
        CurrentDateText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.dateText);
    }
    SetLocalTimeSource({});
}
