/*
 * Checks the timing settings of a class: the ranges its setters accept, how the finals take their
 * length from the heat, what a lock refuses, and the 50-byte record. Most record tests start from
 * one golden byte image, patch or shorten it, and read it into a new timing to see what survives.
 * Setters throw on a value out of range, whereas a record with such a value still loads and the
 * value becomes unset or default. Changes are reported to a hook shared by all timings, so the
 * fixture clears the log and registers the hook before each test and removes it after.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/settings/ClassTiming.h"
#include "runtime/errors/Exceptions.h"
#include "support/ChangeHookLog.h"
#include "support/RecordFile.h"
#include "support/TempHome.h"

namespace {

// A bare number is read as minutes or as seconds depending on its size: in these tests 5 and 300
// both give 300 seconds. The suffixes laps and s state the unit outright.
RaceDuration Length(const char* text) { return RaceDuration::FromText(text); }

class ClassTimingTest : public ::testing::Test {
protected:
    TempHome home;  // the exceptions and the failed checks write here

    void SetUp() override
    {
        // The log is shared between tests, so entries left by an earlier one must go before the
        // hook is registered.
        gHookCalls.clear();
        ClassTiming::SetChangedCallback(RecordHookCall);
    }
    void TearDown() override { ClassTiming::SetChangedCallback(nullptr); }

    // Heat 5 minutes, gap 2 minutes, minimum lap 5 s, last lap 30 s, final A 20 laps, grid start.
    static ClassTiming Configured()
    {
        ClassTiming timing;
        // Setting the heat also gives the four unset finals 300 seconds. Final A is then replaced
        // by 20 laps, which leaves B to D at 300 as in the golden record.
        timing.SetHeatLength(Length("5"));
        timing.SetRaceGap(120);
        timing.SetMinLap(5);
        timing.SetLastLap(30);
        timing.SetFinalALength(Length("20 laps"));
        timing.SetHeatStartType(HeatStartType_Grid);
        return timing;
    }

    // The class name is handed to the write because the timing does not hold it, so a caller
    // comparing two records must pass the same name for both.
    static std::vector<uint8_t> Record(const ClassTiming& timing, const char* name)
    {
        return WrittenBytes([&](RecordOutput* f) { timing.WriteRecord(f, name); });
    }

    // Reads into a new timing, so nothing left over from earlier settings can hide a field that
    // the read fails to fill.
    static ClassTiming Read(const std::vector<uint8_t>& bytes)
    {
        ClassTiming timing;
        FilePtr file = FileHolding(bytes);
        timing.ReadRecord(file.get());
        return timing;
    }
};

// The size 46 leaves out its own four bytes, hence 50 in all. Numbers are stored low byte first,
// so 0x2C 0x01 is 300, and the fourth byte of a length is 1 for laps and 0 for seconds. The
// offsets patched by later tests are heat 25, race gap 29, minimum lap 31, last lap 32, finals 33,
// 37, 41 and 45, and start type 49.
const std::vector<uint8_t> cGolden = {
    0x2E, 0x00, 0x00, 0x00,                                      // size 46
    'T', 'o', 'u', 'r', 'i', 'n', 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // class name
    0x2C, 0x01, 0x00, 0x00,                                      // heat: 300 s
    0x78, 0x00, 0x05, 0x1E,                                      // gap 120, minimum lap 5, last lap 30
    0x14, 0x00, 0x00, 0x01,                                      // final A: 20 laps
    0x2C, 0x01, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00,  // finals B to D: 300 s
    0x01,                                                        // grid start
};

TEST_F(ClassTimingTest, RecordIsFiftyBytesAndReadsBackWhole)
{
    std::vector<uint8_t> bytes = Record(Configured(), "Touring");
    EXPECT_EQ(bytes, cGolden);
    // Configured has filled the log through its setters; once emptied, it shows that a whole read
    // reports once, with true, and not once per field.
    gHookCalls.clear();
    ClassTiming read = Read(bytes);
    EXPECT_EQ(gHookCalls, std::vector<bool>{true});
    // Writing the timing out again compares every stored field at once, including those without a
    // check of their own below.
    EXPECT_EQ(Record(read, "Touring"), cGolden);
    EXPECT_EQ(read.GetRaceGap(), 120);
    EXPECT_EQ(read.GetHeatStartType(), HeatStartType_Grid);
    EXPECT_TRUE(read.IsComplete());
}

TEST_F(ClassTimingTest, LongClassNameIsCutToTwentyCharacters)
{
    std::vector<uint8_t> bytes = Record(ClassTiming(), "A class name longer than twenty");
    ASSERT_EQ(bytes.size(), 50u);
    // The name field has 21 bytes, so 20 characters leave room for the terminating zero that this
    // conversion to a string relies on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "A class name longer ");
}

TEST_F(ClassTimingTest, OldRecordWithoutFinalsGivesThemTheHeatLength)
{
    // The surplus byte is never the start type, even when it holds a valid one.
    for (uint8_t surplus : {uint8_t{0xEE}, uint8_t{HeatStartType_Rolling}}) {
        // The first 33 bytes are the size field plus 29 bytes up to the last lap. A stated size of
        // 30 therefore leaves exactly one surplus byte, which must be consumed so that the next
        // record starts at 0x42.
        std::vector<uint8_t> bytes(cGolden.begin(), cGolden.begin() + 33);
        bytes[0] = 30;
        bytes.push_back(surplus);
        bytes.push_back(0x42);  // the next record
        FilePtr file = FileHolding(bytes);
        ClassTiming timing;
        // Starting from grid shows that the read puts the start type back to staggered when the
        // record has none, and does not just leave the old value.
        timing.SetHeatStartType(HeatStartType_Grid);
        EXPECT_EQ(timing.ReadRecord(file.get()), 30u);
        EXPECT_EQ(NextByte(file.get()), 0x42);
        for (const RaceDuration* finalLength : {&timing.GetFinalALength(), &timing.GetFinalBLength(),
                                                &timing.GetFinalCLength(), &timing.GetFinalDLength()})
            EXPECT_EQ(finalLength->GetSeconds(), 300u);
        EXPECT_EQ(timing.GetHeatStartType(), HeatStartType_Staggered) << int(surplus);
    }
}

TEST_F(ClassTimingTest, ValuesTheSettersRefuseReadAsNotSet)
{
    std::vector<uint8_t> bytes = cGolden;
    const uint8_t fourLaps[] = {0x04, 0x00, 0x00, 0x01};
    const uint8_t manyLaps[] = {0x20, 0x4E, 0x00, 0x01};  // 20000 laps
    const uint8_t unknownKind[] = {0x2C, 0x01, 0x00, 0x07};
    // Each patch breaks one field: 4 laps is too short for the heat, 20000 laps (0x4E20) too long
    // for final B, and kind 7 is unknown for final C. Finals A and D stay intact to show that a
    // bad value does not spoil the fields around it.
    std::memcpy(&bytes[25], fourLaps, 4);
    // Only the low byte changes and the high byte is already 0, so the stored gap is 44, one below
    // the smallest gap accepted.
    bytes[29] = 44;  // race gap
    bytes[31] = 61;  // minimum lap
    bytes[32] = 5;   // last lap
    std::memcpy(&bytes[37], manyLaps, 4);
    std::memcpy(&bytes[41], unknownKind, 4);
    bytes[49] = 3;   // start type
    ClassTiming timing = Read(bytes);
    EXPECT_FALSE(timing.GetHeatLength().IsSet());
    EXPECT_EQ(timing.GetRaceGap(), 0);
    EXPECT_EQ(timing.GetMinLap(), 0);
    EXPECT_EQ(timing.GetLastLap(), 0);
    EXPECT_EQ(timing.GetFinalALength().GetLaps(), 20);
    EXPECT_FALSE(timing.GetFinalBLength().IsSet());
    EXPECT_FALSE(timing.GetFinalCLength().IsSet());
    EXPECT_EQ(timing.GetFinalDLength().GetSeconds(), 300u);
    EXPECT_EQ(timing.GetHeatStartType(), HeatStartType_Staggered);
}

TEST_F(ClassTimingTest, FinalsFollowTheHeatLength)
{
    ClassTiming timing;
    timing.SetHeatLength(Length("5"));
    // The finals took 300 seconds from the first call. As none of them has been set apart, they
    // move along with the heat to 360.
    timing.SetHeatLength(Length("6"));
    for (const RaceDuration* finalLength : {&timing.GetFinalALength(), &timing.GetFinalBLength(),
                                      &timing.GetFinalCLength(), &timing.GetFinalDLength()})
        EXPECT_EQ(finalLength->GetSeconds(), 360u);

    // Once final A is set apart, only the finals not set follow.
    ClassTiming apart;
    apart.SetFinalALength(Length("8"));
    apart.SetHeatLength(Length("5"));
    EXPECT_EQ(apart.GetFinalALength().GetSeconds(), 480u);
    EXPECT_EQ(apart.GetFinalBLength().GetSeconds(), 300u);
    EXPECT_EQ(apart.GetFinalDLength().GetSeconds(), 300u);
    // By now every final has a length and final A differs from the heat, so this call changes the
    // heat alone: A stays at 480 and the others at 300.
    apart.SetHeatLength(Length("6"));
    EXPECT_EQ(apart.GetFinalALength().GetSeconds(), 480u);
    EXPECT_EQ(apart.GetFinalCLength().GetSeconds(), 300u);
    EXPECT_EQ(apart.GetHeatLength().GetSeconds(), 360u);
}

TEST_F(ClassTimingTest, SettersRefuseValuesOutOfRange)
{
    // The three setters share one signature, so a member pointer lets a single table drive them
    // all.
    struct Case {
        void (ClassTiming::*set)(int32_t);
        int32_t seconds;
        bool accepted;
    };
    // The table probes both sides of each limit: the gap takes 0 or 45 to 7200, the minimum lap 0
    // to 60, the last lap 0 or 10 to 120. The gap 65581 is 65536 + 45 and would pass as 45 if it
    // were cut to 16 bits before the range check.
    const Case cases[] = {
        {&ClassTiming::SetRaceGap, 44, false},  {&ClassTiming::SetRaceGap, 0, true},
        {&ClassTiming::SetRaceGap, 45, true},   {&ClassTiming::SetRaceGap, 7200, true},
        {&ClassTiming::SetRaceGap, 7201, false}, {&ClassTiming::SetRaceGap, 65581, false},
        {&ClassTiming::SetMinLap, 61, false},   {&ClassTiming::SetMinLap, 0, true},
        {&ClassTiming::SetMinLap, 60, true},    {&ClassTiming::SetMinLap, -1, false},
        {&ClassTiming::SetLastLap, 9, false},   {&ClassTiming::SetLastLap, 10, true},
        {&ClassTiming::SetLastLap, 120, true},  {&ClassTiming::SetLastLap, 121, false},
        {&ClassTiming::SetLastLap, 0, true},
    };
    for (const Case& c : cases) {
        ClassTiming timing;
        // Valid values other than zero are set first, so that a refused call which still cleared
        // or altered a field would show up in the record.
        timing.SetRaceGap(60);
        timing.SetMinLap(3);
        timing.SetLastLap(20);
        std::vector<uint8_t> before = Record(timing, "");
        if (c.accepted) {
            EXPECT_NO_THROW((timing.*c.set)(c.seconds)) << c.seconds;
        } else {
            EXPECT_THROW((timing.*c.set)(c.seconds), InvalidTimeException) << c.seconds;
            EXPECT_EQ(Record(timing, ""), before) << c.seconds;
        }
    }
    ClassTiming timing;
    try {
        timing.SetHeatLength(Length("4 laps"));
        ADD_FAILURE() << "4 laps accepted";
    } catch (const InvalidRaceDurationException& e) {
        // The exception type number matters as well as the class, so this case is caught by hand
        // instead of with EXPECT_THROW.
        EXPECT_EQ(e.GetType(), 45);
    }
    EXPECT_THROW(timing.SetFinalCLength(Length("29s")), InvalidRaceDurationException);
    EXPECT_FALSE(timing.GetHeatLength().IsSet());
}

TEST_F(ClassTimingTest, LockedTimingRefusesWhatWouldDisturbARace)
{
    ClassTiming timing = Configured();
    timing.Lock();
    std::vector<uint8_t> record = Record(timing, "Touring");
    // Gives true only for an exception of type 30. A change that goes through, or one refused for
    // another reason such as its range, gives false and fails the test.
    auto refused = [](auto change) {
        try {
            change();
        } catch (const VantrelException& e) {
            return e.GetType() == 30;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { timing.Reset(); }));
    EXPECT_TRUE(refused([&] { timing.SetHeatLength(Length("6")); }));
    EXPECT_TRUE(refused([&] { timing.SetFinalDLength(Length("6")); }));
    EXPECT_TRUE(refused([&] { timing.SetMinLap(6); }));
    EXPECT_TRUE(refused([&] { timing.SetLastLap(40); }));
    FilePtr file = FileHolding(record);
    EXPECT_TRUE(refused([&] { timing.ReadRecord(file.get()); }));
    // The lock must be checked before the first byte is taken; otherwise the caller would be left
    // in the middle of the record.
    EXPECT_EQ(static_cast<long>(file->GetPosition()), 0);
    // Equal values and the race gap and start type pass.
    timing.SetMinLap(5);
    timing.SetRaceGap(90);
    timing.SetHeatStartType(HeatStartType_Rolling);
    timing.Unlock();
    // The same call was refused above, so its success here shows that Unlock lifts the lock.
    timing.Reset();
    EXPECT_FALSE(timing.IsComplete());
}

TEST_F(ClassTimingTest, OnlyRealChangesAreReported)
{
    ClassTiming timing;
    EXPECT_TRUE(gHookCalls.empty());
    // Two of these five calls change something: the first gap, and the first heat length. The
    // repeated gap, the same 300 seconds written differently and the default start type must stay
    // silent.
    timing.SetRaceGap(120);
    timing.SetRaceGap(120);
    timing.SetHeatLength(Length("5"));
    timing.SetHeatLength(Length("300"));
    timing.SetHeatStartType(HeatStartType_Staggered);
    EXPECT_EQ(gHookCalls, (std::vector<bool>{false, false}));
}

TEST_F(ClassTimingTest, UnknownStartTypeFailsItsCheck)
{
    ClassTiming timing;
    // Unlike the range errors of the other setters, this does not throw: the check fails, the old
    // start type stays and nothing is reported.
    timing.SetHeatStartType(HeatStartType_Count);
    EXPECT_EQ(timing.GetHeatStartType(), HeatStartType_Staggered);
    EXPECT_TRUE(gHookCalls.empty());
}

}  // namespace
