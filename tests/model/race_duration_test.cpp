/*
 * Checks a race length that is either a number of laps or a time: reading it from text, comparing
 * it, quoting it in an exception and storing it as four bytes. Parsing and validity are separate
 * steps, so a length such as 4 laps is still parsed and shown, and IsValid then refuses it. The
 * file test writes two lengths and reads the same bytes back through a sized record.
 */
#include <gtest/gtest.h>

#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/settings/RaceDuration.h"
#include "runtime/errors/Exceptions.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

struct ParseCase {
    const char* text;
    bool byLaps;
    uint32_t value;
    const char* shown;
    bool valid;
};

TEST(RaceDuration, ParsesLapsAndTimes)
{
    // A bare number is taken by its size: 3 becomes three hours, 5 five minutes and 300 seconds.
    // GetLaps stops at 65535, while the text keeps the larger count.
    const ParseCase cases[] = {
        {"20 laps", true, 20, "20 laps", true},
        {"20L", true, 20, "20 laps", true},
        {"l20", true, 0, "0 laps", true},
        {"5", false, 300, "5m", true},
        {"3", false, 10800, "3h", true},
        {"300", false, 300, "5m", true},
        {"1h30m", false, 5400, "1h30m", true},
        {"4 laps", true, 4, "4 laps", false},
        {"15000 laps", true, 15000, "15000 laps", true},
        {"15001 laps", true, 15001, "15001 laps", false},
        {"29s", false, 29, "29s", false},
        {"86400", false, 86400, "24h", true},
        {"86401", false, 86401, "24h1s", false},
        // Too large for 16 bits: invalid, not wrapped to 20 laps.
        {"65556 laps", true, 65535, "65556 laps", false},
        {"99999999999999999999 laps", true, 65535, "9223372036854775807 laps", false},
        {"-5 laps", true, 0, "-5 laps", false},
    };
    for (const ParseCase& c : cases) {
        RaceDuration d = RaceDuration::FromText(c.text);
        EXPECT_EQ(d.IsByLaps(), c.byLaps) << c.text;
        EXPECT_EQ(c.byLaps ? d.GetLaps() : d.GetSeconds(), c.value) << c.text;
        EXPECT_EQ(d.GetText(), c.shown) << c.text;
        EXPECT_EQ(d.IsValid(), c.valid) << c.text;
    }
}

TEST(RaceDuration, RefusesATimeBeyond32Bits)
{
    TempHome home;  // the exceptions open the debug trace here
    EXPECT_THROW(RaceDuration::FromText("99999999999h"), InvalidValueException);
}

TEST(RaceDuration, DiffersByKindAndWholeValue)
{
    // 65556 is 65536 + 20, so comparing only the low 16 bits would make it equal to 20 laps.
    RaceDuration laps20, seconds20, laps65556 = RaceDuration::FromText("65556 laps");
    laps20.SetLaps(20);
    seconds20.SetSeconds(20);
    EXPECT_TRUE(laps20.Differs(seconds20));
    EXPECT_TRUE(laps20.Differs(laps65556));
    EXPECT_FALSE(laps20.Differs(RaceDuration::FromText("20L")));
    EXPECT_FALSE(RaceDuration().IsSet());
    EXPECT_TRUE(RaceDuration().IsValid());
}

TEST(RaceDuration, ExceptionTextIsTheLengthsOwn)
{
    TempHome home;  // the exceptions open the debug trace here
    EXPECT_EQ(InvalidRaceDurationException(RaceDuration::FromText("4 laps")).GetText(),
              "4 laps is not a valid race duration.");
    // The RaceDuration is a temporary that ends with this statement, so the text must not depend
    // on it afterwards.
    InvalidRaceDurationException e(RaceDuration::FromText("29s"));
    EXPECT_EQ(e.GetText(), "29s is not a valid race duration.");
    EXPECT_EQ(e.GetType(), 45);
}

TEST(RaceDuration, FileFormIsThreeValueBytesAndTheKind)
{
    RaceDuration big, laps;
    // Three bytes hold at most 16777215, so this time is stored as that limit instead of losing
    // its high bits.
    big.SetSeconds(20000000);
    laps.SetLaps(15000);
    std::vector<uint8_t> bytes = WrittenBytes([&](RecordOutput* f) {
        RecordWriter writer(f, FileKind_Meeting);
        big.WriteRecord(writer);
        laps.WriteRecord(writer);
    });
    // 15000 is 0x3A98, low byte first. The last byte is 0 for a time and 1 for laps.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0x98, 0x3A, 0x00, 0x01}));

    // Framed with a size of 8: both read back, the kind byte included.
    bytes.insert(bytes.begin(), {8, 0, 0, 0});
    FilePtr file = FileHolding(bytes);
    RecordReader reader(file.get(), FileKind_Meeting);
    RaceDuration first, second;
    ASSERT_TRUE(first.ReadRecord(reader));
    ASSERT_TRUE(second.ReadRecord(reader));
    EXPECT_FALSE(first.IsByLaps());
    EXPECT_EQ(first.GetSeconds(), 16777215u);
    EXPECT_TRUE(second.IsByLaps());
    EXPECT_EQ(second.GetLaps(), 15000);
    // Two lengths use up the size of 8, so a third read returns false instead of raising.
    EXPECT_FALSE(second.ReadRecord(reader));
}

}  // namespace
