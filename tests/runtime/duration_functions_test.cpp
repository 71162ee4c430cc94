/*
 * Checks durations in both directions: FormatDuration turns seconds into clock or compact text,
 * and ParseDuration reads typed text back into seconds. A round trip ties the two together, and
 * the last test covers numbers too large for the 32-bit result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/Functions.h"
#include "support/TempHome.h"

namespace {

// The buffer starts with a known text, so a call that writes nothing can be recognised. A size
// above 64 would claim more room than there is.
std::string Duration(int32_t seconds, int width, bool compact, size_t size = 64)
{
    char buffer[64] = "untouched";
    FormatDuration(buffer, size, seconds, width, compact);
    return buffer;
}

std::string RefusalText(const char* text, uint32_t secondsFrom, uint32_t hoursBelow)
{
    try {
        ParseDuration(text, secondsFrom, hoursBelow);
    } catch (const InvalidValueException& e) {
        return e.GetText();
    }
    // Reached only when nothing was thrown, so a missing refusal shows up as a readable difference
    // in text.
    return "not refused";
}

}  // namespace

TEST(FormatDuration, NormalAndCompactForms)
{
    struct Case {
        int32_t seconds;
        int width;
        bool compact;
        const char* text;
    };
    // The compact form leaves out parts that are zero, so 3605 is "1h5s", and never goes beyond
    // hours, so 86400 is "24h". A width of 2 pads each number with a space: 65 gives " 1m 5s".
    for (const Case& c : std::vector<Case>{
             {3725, 2, false, "1:02:05"}, {125, 2, false, "02:05"}, {59, 2, false, "00:59"},
             {3600, 2, false, "1:00:00"}, {0, 2, false, "00:00"}, {3725, 0, true, "1h2m5s"},
             {3600, 0, true, "1h"}, {90, 0, true, "1m30s"}, {0, 0, true, "0s"}, {3605, 0, true, "1h5s"},
             {65, 2, true, " 1m 5s"}, {-90, 0, true, "-1m30s"}, {-125, 2, false, "-02:05"},
             {86400, 0, true, "24h"}}) {
        EXPECT_EQ(Duration(c.seconds, c.width, c.compact), c.text) << c.seconds << " width " << c.width;
    }
}

TEST(FormatDuration, StaysWithinTheBuffer)
{
    // Four bytes hold three characters and the terminating null.
    EXPECT_EQ(Duration(3725, 2, false, 4), "1:0");
    EXPECT_EQ(Duration(3725, 2, false, 0), "untouched");
}

TEST(ParseDuration, MarkersAndBareNumbers)
{
    struct Case {
        const char* text;
        uint32_t secondsFrom;
        uint32_t hoursBelow;
        int32_t seconds;
    };
    // With 240 and 4, a bare number below 4 is hours, one from 240 on is seconds, and one between
    // is minutes: "2" gives 7200, "240" gives 240 and "10" gives 600. After a marker, a bare
    // number takes the next smaller unit, as in "1h30". Units out of order give 0.
    for (const Case& c : std::vector<Case>{
             {"1h30m", 240, 4, 5400}, {"2m30", 240, 4, 150}, {"45s", 240, 4, 45}, {"10", 240, 4, 600},
             {"10", 0, 0, 10}, {"2", 240, 4, 7200}, {"240", 240, 4, 240}, {"30m1h", 240, 4, 0},
             {"5s2m", 240, 4, 0}, {"", 240, 4, 0}, {"1h", 240, 4, 3600}, {"1h30", 240, 4, 5400},
             {"1h30s", 240, 4, 3630}, {"1h 5m", 240, 4, 3900}, {"1h2m5s", 240, 4, 3725},
             {"1H30M", 240, 4, 5400}, {"30S", 240, 4, 30}, {"abc", 240, 4, 0}}) {
        EXPECT_EQ(ParseDuration(c.text, c.secondsFrom, c.hoursBelow), c.seconds) << c.text;
    }
    EXPECT_EQ(ParseDuration(nullptr, 240, 4), 0);
}

TEST(ParseDuration, ReadsBackEveryCompactText)
{
    // 90061 is 25h1m1s, so hours beyond a day must survive too; width 2 adds the padding spaces
    // that the parser has to skip.
    for (int32_t seconds : {0, 1, 59, 60, 61, 3599, 3600, 3601, 5400, 86400, 90061}) {
        for (int width : {0, 2}) {
            EXPECT_EQ(ParseDuration(Duration(seconds, width, true).c_str(), 0, 0), seconds)
                << Duration(seconds, width, true);
        }
    }
}

TEST(ParseDuration, RefusesWhatDoesNotFitBeforeNarrowing)
{
    TempHome home;  // the exceptions open the debug trace here
    // 4294967326 is 2^32 + 30 and would pass as 30 if cut to 32 bits first. Likewise 596524 hours
    // is 2147486400 seconds, just over the largest value, 2147483647, which is still accepted
    // below.
    EXPECT_EQ(RefusalText("4294967326", 0, 0), "4294967326 is not a valid time.");
    EXPECT_EQ(RefusalText("4294967326s", 0, 0), "4294967326s is not a valid time.");
    EXPECT_EQ(RefusalText("596524h", 0, 0), "596524h is not a valid time.");
    EXPECT_EQ(RefusalText("99999999999999999999m", 0, 0), "99999999999999999999m is not a valid time.");
    EXPECT_EQ(RefusalText("-5", 0, 0), "-5 is not a valid time.");
    EXPECT_EQ(ParseDuration("2147483647", 0, 0), 2147483647);
}
