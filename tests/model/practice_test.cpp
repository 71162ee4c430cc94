/*
 * Feeds transponder passings to a driver's practice record and checks the laps, runs, ranking and
 * name that come out. Passing times are in hundredths of a second from the start of practice
 * timing, while the minimum lap, the pause that ends a run and the best-run distance are in whole
 * seconds. Pass reports which passings counted; the getters and Laps then show what the record
 * made of them.
 */
#include <gtest/gtest.h>

#include "model/archive/Archive.h"
#include "model/archive/ArchiveMember.h"
#include "model/meeting/DriverPracticeData.h"
#include "support/TempHome.h"

namespace {

constexpr uint16_t cRunGap = 120;
constexpr uint32_t cBestRun = 300;

// Passings at the given times; gives which of them counted.
std::vector<bool> Pass(DriverPracticeData& data, std::initializer_list<int32_t> times, uint8_t minimumLap = 5,
                       uint32_t bestRun = cBestRun)
{
    std::vector<bool> counted;
    for (int32_t time : times)
        counted.push_back(data.AddPassing(time, 80, minimumLap, cRunGap, bestRun));
    return counted;
}

std::vector<uint32_t> Laps(const DriverPracticeData& data)
{
    std::vector<uint32_t> laps;
    for (uint16_t i = 0; i < data.GetLapCount(); ++i)
        laps.push_back(data.GetLap(i));
    return laps;
}

TEST(DriverPracticeData, RefusedPassingStartsTheNextLap)
{
    DriverPracticeData data(0, 1234);
    // The minimum lap is 5 seconds, or 500: 2300 comes only 300 after 2000 and is refused, yet the
    // next lap is measured from it, 4000 - 2300 = 1700.
    EXPECT_EQ(Pass(data, {2000, 2300, 4000}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Laps(data), (std::vector<uint32_t>{2000, 1700}));
    EXPECT_EQ(data.GetBestLap(), 1700u);
    EXPECT_EQ(data.GetLastLap(), 1700u);
    EXPECT_EQ(data.GetLastPassingByte(), 80);

    // The first passing counts from the start of practice timing, when long enough.
    DriverPracticeData early(0, 99);
    // 400 is under the minimum of 500, so it makes no lap but still starts one: 2900 - 400 = 2500.
    EXPECT_EQ(Pass(early, {400, 2900}), (std::vector<bool>{false, true}));
    EXPECT_EQ(Laps(early), std::vector<uint32_t>{2500});
}

TEST(DriverPracticeData, PauseInThePitsStartsANewRun)
{
    DriverPracticeData data(0, 1);
    // 20900 comes 15000 after 5900, more than the gap of 120 seconds, or 12000. The passing counts
    // but opens a new run, whose best is 0 until its first lap.
    const struct {
        int32_t time;
        uint32_t runBest;
    } steps[] = {{3000, 3000}, {5900, 2900}, {20900, 0}, {24000, 3100}, {27050, 3050}};
    for (const auto& step : steps) {
        EXPECT_TRUE(data.AddPassing(step.time, 50, 5, cRunGap, cBestRun));
        EXPECT_EQ(data.GetBestRunLap(), step.runBest) << step.time;
    }
    EXPECT_EQ(data.GetBestLap(), 2900u);
}

TEST(DriverPracticeData, BestRunIsTheMostLapsOverTheDistanceInTheLeastTime)
{
    DriverPracticeData data(0, 1);
    // The laps are 2500, 2400, 2600 and 2300, the distance 60 seconds. Three laps cover it from
    // either of the first two starts, in 75.00 or 73.00, so the later start wins.
    Pass(data, {2500, 4900, 7500, 9800}, 5, 60);
    EXPECT_EQ(data.FormatBestRun(), " 3 / 73.00");
    EXPECT_EQ(data.FormatBestRunWhole(), " 3 / 73");

    // Before the distance is covered: all laps from the best start.
    DriverPracticeData young(0, 2);
    Pass(young, {2500, 4900});
    EXPECT_EQ(young.FormatBestRun(), " 2 / 49.00");
    EXPECT_EQ(DriverPracticeData(0, 3).FormatBestRun(), " 0 / 0.00");
}

TEST(DriverPracticeData, CompareRanksByBestLapWithNoLapLast)
{
    DriverPracticeData none(0, 1), otherNone(0, 2), fast(0, 3), slow(0, 4);
    Pass(fast, {2000});
    Pass(slow, {2500});
    // Two records without laps are equal, and a null opponent ranks below a record with a lap.
    const struct {
        const DriverPracticeData* a;
        const DriverPracticeData* b;
        int expected;
    } cases[] = {
        {&none, &otherNone, BasicResult::cEqual}, {&fast, &none, BasicResult::cBetter},
        {&none, &fast, BasicResult::cWorse},      {&fast, &slow, BasicResult::cBetter},
        {&slow, &fast, BasicResult::cWorse},      {&slow, nullptr, BasicResult::cBetter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a->Compare(c.b), c.expected) << c.a->GetTransponder() << " vs " << (c.b ? c.b->GetTransponder() : 0);
}

TEST(DriverPracticeData, NameIsTheMembersOrTheTransponder)
{
    TempHome home;
    gArchive.New();
    gArchive.AddMember(ArchiveMember(12, "Jane Driver", 0, 0, 0, {}, 0, 0, 0, 0), true);
    EXPECT_EQ(DriverPracticeData(DriverPracticeData::Member::Named(12), 555).GetName(), "Jane Driver");
    // Number 13 is not in the archive, so the name falls back to the transponder.
    EXPECT_EQ(DriverPracticeData(DriverPracticeData::Member::Named(13), 556).GetName(), "Tr: 556");
    DriverPracticeData unknown(0, 4021);
    EXPECT_EQ(unknown.GetName(), "Tr: 4021");
    unknown.SetMember(DriverPracticeData::Member::Named(12));
    // The name is the one looked up: a later rename reaches the record only through a new look.
    gArchive.GetMember(12).SetName("Jane Racer");
    EXPECT_EQ(unknown.GetName(), "Jane Driver");
    EXPECT_EQ(unknown.GetMemberNo(), 12);
}

TEST(DriverPracticeData, LapPastTheCountFailsItsCheck)
{
    TempHome home;
    DriverPracticeData data(0, 1);
    // No lap is stored, so index 0 is already past the count and gives 0.
    EXPECT_EQ(data.GetLap(0), 0u);
    EXPECT_EQ(data.GetLastLap(), 0u);
}

}  // namespace
