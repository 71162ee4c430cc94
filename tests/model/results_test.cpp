/*
 * Checks results made of laps and a time in hundredths of a second: ranking, arithmetic, texts,
 * the list of lap times, change reports and the file block. The tests on RaceResult share a
 * fixture that records the class-wide change callback. A RaceResult reports only once Hold has
 * been called, so the tests that expect reports call it first. The block tests save, compare with
 * a byte table and load again; UnknownResult puts a small block of its own before the same race
 * block.
 */
#include <gtest/gtest.h>

#include "model/meeting/BasicResult.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/system/Clock.h"
#include "support/ChangeHookLog.h"
#include "support/CommaLocale.h"
#include "support/FileContents.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

class ResultsTest : public ::testing::Test {
protected:
    TempHome home;  // the exceptions and the failed checks write here

    void SetUp() override
    {
        gHookCalls.clear();
        RaceResult::SetChangeCallback(RecordHookCall);
    }
    void TearDown() override { RaceResult::SetChangeCallback(nullptr); }
};

// Only the list of lap times is filled here; tests set the lap count, total and best lap
// themselves where they matter.
RaceResult WithLaps(std::initializer_list<uint32_t> laps)
{
    RaceResult result;
    for (uint32_t lap : laps)
        result.AddLapTime(lap);
    return result;
}

TEST(BasicResult, CompareRanksByLapsAndTimeOrByBestLap)
{
    struct Case {
        BasicResult a, b;
        uint8_t mode;
        int expected;
    };
    // Values are laps, time and best lap. Mode 0 goes by laps, then by time; mode 2 goes by best
    // lap, so 2400 beats 2500 although it has fewer laps. A time or best lap of 0 stands for none
    // and loses to a real one.
    const Case cases[] = {
        {{10, 0}, {10, 9000}, 0, BasicResult::cWorse},
        {{10, 9000}, {10, 0}, 0, BasicResult::cBetter},
        {{10, 9100}, {10, 9000}, 0, BasicResult::cWorse},
        {{11, 9900}, {10, 9000}, 0, BasicResult::cBetter},
        {{9, 100}, {10, 9000}, 0, BasicResult::cWorse},
        {{10, 9000}, {10, 9000}, 0, BasicResult::cEqual},
        {{0, 0}, {0, 0}, 0, BasicResult::cEqual},
        {{10, 9000, 0}, {10, 9000, 0}, 2, BasicResult::cEqual},
        {{10, 9000, 0}, {1, 100, 2500}, 2, BasicResult::cWorse},
        {{1, 100, 2500}, {10, 9000, 0}, 2, BasicResult::cBetter},
        {{1, 100, 2400}, {10, 9000, 2500}, 2, BasicResult::cBetter},
        {{1, 100, 2600}, {1, 100, 2500}, 2, BasicResult::cWorse},
        {{1, 100, 2600}, {10, 9000, 2600}, 1, BasicResult::cWorse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Compare(&c.b, c.mode), c.expected)
            << c.a.GetResultText() << " " << c.a.GetBestLap() << " vs " << c.b.GetResultText() << " mode " << int(c.mode);
    // Even an empty result beats a missing one.
    EXPECT_EQ(BasicResult().Compare(nullptr, 0), BasicResult::cBetter);
}

TEST(BasicResult, ArithmeticAndTexts)
{
    BasicResult r(5, 12345, 2000);
    // Removing stops at 0, while adding wraps at 16 bits: 65535 + 2 = 65537 becomes 1.
    r.RemoveLaps(7);
    EXPECT_EQ(r.GetLaps(), 0);
    r.AddLaps(65535);
    r.AddLaps(2);
    EXPECT_EQ(r.GetLaps(), 1);
    r.AddTime(1000);
    EXPECT_EQ(r.GetTime(), 13345u);
    // 3 + 65535 wraps to 2. The sum carries no best lap, although both parts have one.
    BasicResult sum = BasicResult(3, 100, 50) + BasicResult(65535, 200, 40);
    EXPECT_EQ(sum.GetLaps(), 2);
    EXPECT_EQ(sum.GetTime(), 300u);
    EXPECT_EQ(sum.GetBestLap(), 0u);

    // The lap count is padded to two places. Whole seconds are cut, not rounded: 300.99 shows as
    // 300.
    EXPECT_EQ(BasicResult(5, 12345).GetResultText(), " 5 / 123.45");
    EXPECT_EQ(BasicResult(12, 30099).GetResultTextWholeSeconds(), "12 / 300");
    EXPECT_TRUE(BasicResult().IsEmpty());
}

// Result texts keep their point whatever locale the user-interface library switched to.
TEST_F(ResultsTest, TextsKeepThePointUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma can be had";
    EXPECT_EQ(BasicResult(5, 12345).GetResultText(), " 5 / 123.45");
    RaceResult result;
    result.SetTime(12345);
    result.SetLaps(10);
    EXPECT_EQ(result.GetAverageLapText(), "12.34");
}

TEST(BasicResult, PredictionFromAnAverageLap)
{
    struct Case {
        float average;
        uint32_t duration;
        uint16_t laps;
        uint32_t time;
    };
    // Laps are rounded up to fill the duration: 30000 / 2600 is about 11.5, so 12 laps and 12 x
    // 2600 = 31200. For 2333.5 it is 13 laps and 30335.5, cut to 30335. An average of 0 predicts
    // no laps instead of dividing by it.
    const Case cases[] = {{2500, 30000, 12, 30000}, {2600, 30000, 12, 31200}, {0, 30000, 0, 0}, {2333.5f, 30000, 13, 30335}};
    for (const Case& c : cases) {
        BasicResult r(99, 99, 99);
        r.SetFromAverageLap(c.average, c.duration, 2100);
        EXPECT_EQ(r.GetLaps(), c.laps) << c.average;
        EXPECT_EQ(r.GetTime(), c.time) << c.average;
        EXPECT_EQ(r.GetBestLap(), 2100u);
    }
}

TEST_F(ResultsTest, SettersReportOnlyRealChanges)
{
    RaceResult result;
    result.SetLaps(9);
    result.SetLaps(0);
    EXPECT_TRUE(gHookCalls.empty()) << "a result the meeting does not hold";
    result.Hold();
    result.SetLaps(0);
    result.SetTime(0);
    result.SetBestLap(0);
    EXPECT_TRUE(gHookCalls.empty());
    result.SetLaps(4);
    result.SetLaps(4);
    EXPECT_EQ(gHookCalls, std::vector<bool>{false});
    // Through the base, the overrides still notify.
    BasicResult& base = result;
    base.SetTime(500);
    EXPECT_EQ(gHookCalls, (std::vector<bool>{false, false}));
    base.RemoveLaps(1);
    EXPECT_EQ(result.GetLaps(), 3);
    // How many reports RemoveLaps makes is left open; it has to make at least one.
    EXPECT_GT(gHookCalls.size(), 2u);
}

TEST_F(ResultsTest, RemoveFastestLapDocksTheBestLap)
{
    RaceResult three = WithLaps({0, 500, 400});
    three.SetBestLap(400);
    // The lap of 0 is not taken as the fastest: 400 goes, and the best of the rest is 500, not 0.
    three.RemoveFastestLap();
    EXPECT_EQ(three.GetLapTimes(), (std::vector<uint32_t>{0, 500}));
    EXPECT_EQ(three.GetBestLap(), 500u);

    RaceResult one = WithLaps({700});
    one.SetBestLap(700);
    one.RemoveFastestLap();
    EXPECT_EQ(one.GetLapCount(), 0);
    EXPECT_EQ(one.GetBestLap(), 0u);

    gHookCalls.clear();
    one.RemoveFastestLap();
    EXPECT_TRUE(gHookCalls.empty());
}

TEST_F(ResultsTest, FinishingTimeIsLimited)
{
    RaceResult result;
    // 86520 seconds, 24 hours and 2 minutes, is the highest time accepted. One hundredth more is
    // refused, and a refusal leaves the stored time as it was.
    result.SetFinishingTime("86520.00");
    EXPECT_EQ(result.GetTime(), 8652000u);
    for (const char* text : {"86520.01", "99999999999.00", "-1.00"}) {
        EXPECT_THROW(result.SetFinishingTime(text), InvalidValueException) << text;
        EXPECT_EQ(result.GetTime(), 8652000u) << text;
    }
    try {
        result.SetFinishingTime("99999999999.00");
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(e.GetText(), "99999999999.00 is not a valid finishing time.");
    }
}

TEST_F(ResultsTest, AverageLapText)
{
    RaceResult result;
    EXPECT_EQ(result.GetAverageLapText(), "0.00");
    result.SetTime(12345);
    // There are no laps to divide by yet, so the text stays at zero although a time is set.
    EXPECT_EQ(result.GetAverageLapText(), "0.00");
    result.SetLaps(10);
    // 12345 / 10 is 1234.5 hundredths; the half is dropped.
    EXPECT_EQ(result.GetAverageLapText(), "12.34");
}

TEST_F(ResultsTest, LapTimePastTheCountFailsItsCheck)
{
    // A fixed clock gives the dump file a name known beforehand. The source is shared by the
    // program, so it is put back below before the dump is checked.
    SetLocalTimeSource([] { return LocalTime{2026, 3, 7, 9, 5, 4, 0}; });
    RaceResult result = WithLaps({4000});
    EXPECT_EQ(result.GetLapTime(0), 4000u);
    // One lap is stored, so index 1 fails the check; the call leaves a dump and still returns 0.
    EXPECT_EQ(result.GetLapTime(1), 0u);
    std::vector<uint8_t> dump = FileBytes(home.File("dump.20260307.090504.0.dmp"));
    SetLocalTimeSource({});
    EXPECT_EQ(std::string(dump.begin(), dump.end()).rfind("Assertion: lapNo < (uint16)lapTimes.size().\n", 0), 0u);
}

// The size leaves out its own four bytes, so the whole block takes 28. Tests restate the size by
// changing byte 0 alone, which works as long as it stays below 256.
const std::vector<uint8_t> cRaceBlock = {
    0x18, 0x00, 0x00, 0x00,  // size 12 + 4 x 3
    0x39, 0x30, 0x00, 0x00,  // time 12345
    0xC4, 0x09, 0x00, 0x00,  // best lap 2500
    0x03, 0x00, 0x03, 0x00,  // laps, lap-time count
    0xA0, 0x0F, 0x00, 0x00, 0x68, 0x10, 0x00, 0x00, 0x31, 0x10, 0x00, 0x00,  // 4000, 4200, 4145
};

template <class Result> void Fill(Result& result)
{
    // The three laps add up to 12345, the time set below. The best lap of 2500 is none of them, so
    // it has to be stored and read as it is, not worked out from the list.
    for (uint32_t lap : {4000u, 4200u, 4145u})
        result.AddLapTime(lap);
    result.SetLaps(3);
    result.SetTime(12345);
    result.SetBestLap(2500);
}

TEST_F(ResultsTest, BlocksAreByteExactAndReadBack)
{
    RaceResult race;
    Fill(race);
    EXPECT_EQ(race.GetBlockSize(), 24u);
    EXPECT_EQ(WrittenBytes([&](RecordOutput* f) { race.Save(f); }), cRaceBlock);

    UnknownResult unknown(1234567, 3, 7);
    unknown.Hold();
    Fill(unknown);
    // Size 6 counts the transponder 1234567, which is 0x12D687, and one byte each for race and
    // round. The race block that follows has its own size and is not counted.
    std::vector<uint8_t> expected = {0x06, 0x00, 0x00, 0x00, 0x87, 0xD6, 0x12, 0x00, 0x03, 0x07};
    expected.insert(expected.end(), cRaceBlock.begin(), cRaceBlock.end());
    gHookCalls.clear();
    std::vector<uint8_t> written = WrittenBytes([&](RecordOutput* f) { unknown.Save(f); });
    EXPECT_EQ(written, expected);
    EXPECT_EQ(gHookCalls, std::vector<bool>{true});

    UnknownResult read;
    read.Hold();
    FilePtr file = FileHolding(written);
    gHookCalls.clear();
    read.Load(file.get());
    // Loading fills every value of a held result and still reports a single saved and no changes.
    EXPECT_EQ(gHookCalls, std::vector<bool>{true});
    EXPECT_EQ(read.GetTransponder(), 1234567u);
    EXPECT_EQ(read.GetRace(), 3);
    EXPECT_EQ(read.GetRound(), 7);
    EXPECT_EQ(read.GetLaps(), 3);
    EXPECT_EQ(read.GetTime(), 12345u);
    EXPECT_EQ(read.GetBestLap(), 2500u);
    EXPECT_EQ(read.GetLapTimes(), (std::vector<uint32_t>{4000, 4200, 4145}));
}

TEST_F(ResultsTest, ShortBlockKeepsTheRestAndLongBlockIsSkipped)
{
    std::vector<uint8_t> shortBlock(cRaceBlock.begin(), cRaceBlock.begin() + 12);
    // 8 covers only the time and the best lap, so laps and lap times keep what they had.
    shortBlock[0] = 8;
    RaceResult result = WithLaps({100});
    result.SetLaps(9);
    result.Load(FileHolding(shortBlock).get());
    EXPECT_EQ(result.GetTime(), 12345u);
    EXPECT_EQ(result.GetBestLap(), 2500u);
    EXPECT_EQ(result.GetLaps(), 9);
    EXPECT_EQ(result.GetLapCount(), 1);

    // Three lap times counted, the size holding two and a half: the two whole ones are read.
    std::vector<uint8_t> cutLaps = cRaceBlock;
    cutLaps[0] = 12 + 4 * 2 + 2;
    RaceResult cut;
    cut.Load(FileHolding(cutLaps).get());
    EXPECT_EQ(cut.GetLapTimes(), (std::vector<uint32_t>{4000, 4200}));

    std::vector<uint8_t> longBlock = cRaceBlock;
    // 30 is the real 24 and six surplus bytes, which must be skipped to reach 0x42.
    longBlock[0] = 30;
    longBlock.insert(longBlock.end(), {1, 2, 3, 4, 5, 6, 0x42});
    FilePtr file = FileHolding(longBlock);
    RaceResult read;
    read.Load(file.get());
    EXPECT_EQ(read.GetLapCount(), 3);
    EXPECT_EQ(NextByte(file.get()), 0x42);
}

TEST_F(ResultsTest, FailedReadsAndWritesRaiseMeetingFileErrors)
{
    RaceResult result;
    // 20 bytes end after the first of the three lap times, while the size still promises 24 bytes
    // behind it.
    std::vector<uint8_t> truncated(cRaceBlock.begin(), cRaceBlock.begin() + 20);
    try {
        result.Load(FileHolding(truncated).get());
        ADD_FAILURE() << "truncated block loaded";
    } catch (const FileLoadException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_Meeting);
        EXPECT_STREQ(e.GetFileName(), "");
    }
    EXPECT_THROW(result.Save(nullptr), FileSaveException);
    EXPECT_THROW(result.Load(nullptr), FileLoadException);
}

}  // namespace
