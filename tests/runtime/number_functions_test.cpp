/*
 * Checks the conversions between numbers and text, mainly through tables of inputs and expected
 * results. Fixed-point values are integers with an implied number of decimals, so 1234 with two
 * decimals stands for 12.34. The tests cover both directions, and also what happens at the limits:
 * short buffers cut the text, TextToLong clamps, and the other conversions throw
 * InvalidValueException. Where the message matters, the exception is caught and its text compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/Functions.h"
#include "support/CommaLocale.h"
#include "support/TempHome.h"

namespace {

// A smaller size lets a test see the text cut short; it must not exceed the 64 bytes of the
// buffer.
std::string Fixed(int32_t value, int power, int decimals, size_t size = 64)
{
    char buffer[64];
    FormatFixed(buffer, size, value, power, decimals);
    return buffer;
}

std::string ExceptionText(const VantrelException& e)
{
    return e.GetText();
}

}  // namespace

TEST(FormatFixed, ScaledIntegersAsDecimals)
{
    struct Case {
        int32_t value;
        int power;
        int decimals;
        const char* text;
    };
    // Surplus decimals are cut, not rounded, and -1 keeps its sign although its whole part is 0.
    // The value 7 with three implied decimals is 0.007, whose whole part prints as 0 behind two
    // blanks.
    for (const Case& c : std::vector<Case>{{1234, 2, 2, "12.34"}, {1234, 2, 1, "12.3"}, {325, 2, 2, "3.25"},
                                           {-325, 2, 2, "-3.25"}, {-1, 2, 2, "-0.01"}, {5, 2, 2, "0.05"},
                                           {0, 2, 2, "0.00"}, {991, 1, 1, "99.1"}, {7, 0, 0, "7"},
                                           {7, 3, 0, "  0"}, {8652000, 2, 2, "86520.00"}}) {
        EXPECT_EQ(Fixed(c.value, c.power, c.decimals), c.text) << c.value;
    }
    // Three bytes hold two characters and the terminator.
    EXPECT_EQ(Fixed(1234, 2, 2, 3), "12");
}

TEST(FormatFixed, KeepsThePointUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.IsActive()) {
        GTEST_SKIP() << "no locale with a decimal comma can be had";
    }
    // A conversion that followed the locale would write "12,34" here, and in the next line would
    // stop reading at the point and give 1200.
    EXPECT_EQ(Fixed(1234, 2, 2), "12.34");
    EXPECT_EQ(ParseFixed("12.34", 2), 1234);
}

TEST(ParseFixed, DecimalTextsAsScaledIntegers)
{
    struct Case {
        const char* text;
        int decimals;
        int32_t value;
    };
    // Missing decimals are filled with zeros and surplus ones dropped: "7" becomes 700 and
    // "12.345" becomes 1234. Text without a number gives 0 and no exception. The last entry is
    // exactly the largest 32-bit value.
    for (const Case& c : std::vector<Case>{{"12.3", 2, 1230}, {"12.345", 2, 1234}, {"7", 2, 700}, {".5", 2, 50},
                                           {"-1.5", 2, -150}, {"99.1", 1, 991}, {"99", 1, 990}, {"12.3", 0, 12},
                                           {"", 2, 0}, {"abc", 2, 0}, {"21474836.47", 2, 2147483647}}) {
        EXPECT_EQ(ParseFixed(c.text, c.decimals), c.value) << c.text;
    }
    EXPECT_EQ(ParseFixed(nullptr, 2), 0);
}

TEST(ParseFixed, RefusesWhatDoesNotFitIn32Bits)
{
    TempHome home;  // the exceptions open the debug trace here
    // The first text scales to 4294967326, which would wrap round to a harmless-looking 30 in 32
    // bits. The next two lie one past the largest and the smallest value, and the last does not
    // even fit in 64 bits.
    for (const char* text : {"42949673.26", "21474836.48", "-21474836.49", "99999999999999999999"}) {
        try {
            ParseFixed(text, 2);
            // Reached only when nothing was thrown; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << text << " was not refused";
        } catch (const InvalidValueException& e) {
            EXPECT_EQ(ExceptionText(e), std::string(text) + " is not a valid number.");
        }
    }
}

TEST(ParseDigits, DigitsOnly)
{
    TempHome home;  // the exceptions open the debug trace here
    EXPECT_EQ(ParseDigits("42", 2), 42);
    // A leading zero does not switch to octal, and in the next line the count ends the reading
    // before the text does.
    EXPECT_EQ(ParseDigits("0712", 4), 712);
    EXPECT_EQ(ParseDigits("123", 2), 12);
    struct Case {
        const char* text;
        int count;
        const char* message;
    };
    // The message gives the code of the offending character: 120 for x, 0 for the terminator met
    // too early, and 233 rather than a negative number for a byte above 127. When the digits are
    // fine but the value is too large, it gives the value.
    for (const Case& c : std::vector<Case>{{"4x", 2, "120 is not a valid number."},
                                           {"4", 2, "0 is not a valid number."},
                                           {"\xE9", 1, "233 is not a valid number."},
                                           {"9999999999", 10, "9999999999 is not a valid number."}}) {
        try {
            ParseDigits(c.text, c.count);
            ADD_FAILURE() << c.text << " was not refused";
        } catch (const InvalidValueException& e) {
            EXPECT_EQ(ExceptionText(e), c.message);
        }
    }
}

TEST(TextToLong, LeadingNumberAsCReadsIt)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    // Blanks may stand before the sign but not between sign and digits, so "- 5" gives 0. Values
    // beyond 64 bits are clamped to the nearest limit.
    for (const Case& c : std::vector<Case>{{"  -12abc", -12}, {"+7", 7}, {"abc", 0}, {"", 0}, {"- 5", 0},
                                           {"4294967326", 4294967326},
                                           {"99999999999999999999", std::numeric_limits<int64_t>::max()},
                                           {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
                                           {"-9223372036854775808", std::numeric_limits<int64_t>::min()}}) {
        EXPECT_EQ(TextToLong(c.text), c.value) << c.text;
    }
    EXPECT_EQ(TextToLong(nullptr), 0);
    // The flag tells a clamped result from a text that really names the largest value, since both
    // give the same number.
    EXPECT_TRUE(ReadLeadingNumber("99999999999999999999").overflow);
    EXPECT_FALSE(ReadLeadingNumber("9223372036854775807").overflow);
}

TEST(FormatInt, WidthAndBounds)
{
    char buffer[8];
    FormatInt(buffer, sizeof buffer, 42, 5);
    EXPECT_STREQ(buffer, "   42");
    FormatInt(buffer, sizeof buffer, -7, 0);
    EXPECT_STREQ(buffer, "-7");
    // Told of four bytes, it may write three digits and the terminator, although the buffer is
    // larger.
    FormatInt(buffer, 4, 123456, 0);
    EXPECT_STREQ(buffer, "123");
}

TEST(Conversions, RoundingTruncationAndUnits)
{
    TempHome home;  // the exceptions open the debug trace here
    // DoubleToFixed cuts towards zero: 123.9 becomes 123 and -123.9 becomes -123. RoundToInt below
    // rounds to the nearest, with halves going up, so -2.5 becomes -2.
    EXPECT_EQ(DoubleToFixed(1.239, 2), 123);
    EXPECT_EQ(DoubleToFixed(-1.239, 2), -123);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(-2.6), -3);
    // 1:02:03 is 3723 seconds; times 100 units plus 45 makes 372345.
    EXPECT_EQ(HmsToUnits(1, 2, 3, 45, 100), 372345);
    EXPECT_THROW(RoundToInt(1e10), InvalidValueException);
    EXPECT_THROW(RoundToInt(std::nan("")), InvalidValueException);
    EXPECT_THROW(DoubleToFixed(3e7, 2), InvalidValueException);
    try {
        // 3,600,000 seconds times 1000 is 3.6 billion, above the 32-bit limit of 2147483647.
        HmsToUnits(1000, 0, 0, 0, 1000);
        ADD_FAILURE() << "1000 hours in thousandths fit";
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(ExceptionText(e), "1000:00:00 is not a valid time.");
    }
    // The full product is about 1.7e22, which overflows even 64 bits, so a range check made only
    // after such a multiplication could miss it.
    EXPECT_THROW(HmsToUnits(2147483647, 0, 0, 0, 2147483647), InvalidValueException);
}
