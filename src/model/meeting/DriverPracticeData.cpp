/*
 * Turns one transponder's passings into laps and practice figures. Each accepted lap is appended,
 * and the current run's best lap and the best run are then worked out again from the whole lap
 * list. The member's name is looked up beforehand and kept, so showing a record needs no archive
 * access.
 */
#include "model/meeting/DriverPracticeData.h"

#include <algorithm>
#include <utility>

#include "model/archive/Archive.h"
#include "runtime/trace/CheckAssertion.h"

DriverPracticeData::Member DriverPracticeData::Member::Named(int16_t number)
{
    if (number != 0 && gArchive.MemberExists(number))
        return {number, gArchive.GetMember(number).GetName()};
    return {number};
}

DriverPracticeData::DriverPracticeData(Member member, uint32_t transponder)
    : member(std::move(member)), transponder(transponder)
{
}

bool DriverPracticeData::AddPassing(int32_t time, uint8_t signalStrength, uint8_t minimumLap, uint16_t runGap,
                                    uint32_t bestRunLength)
{
    lastSignalStrength = signalStrength;
    // The lap after a refused passing is measured from it.
    int64_t lap = static_cast<int64_t>(time) - lastPassingTime;
    lastPassingTime = time;
    // The limit is turned into hundredths: 12 seconds refuses laps below 1200. A negative lap is
    // refused even at a limit of 0, so the cast below loses nothing.
    if (lap < minimumLap * 100)
        return false;
    uint32_t counted = static_cast<uint32_t>(lap);
    lapTimes.push_back(counted);
    if (bestLap == 0 || counted < bestLap)
        bestLap = counted;
    UpdateRunBestLap(runGap);
    UpdateBestRun(bestRunLength);
    return true;
}

// The current run is the laps since the last lap of runGap or longer (a pause in the pits).
void DriverPracticeData::UpdateRunBestLap(uint16_t runGap)
{
    runBestLap = 0;
    uint32_t pause = runGap * 100u;
    // Walks back from the newest lap: with a gap of 60 and laps 2000, 7000, 1900, 1850 it stops at
    // 7000 and gives 1850. If the newest lap is itself a pause, the result stays 0.
    for (auto lap = lapTimes.rbegin(); lap != lapTimes.rend() && *lap < pause; ++lap)
        if (runBestLap == 0 || *lap < runBestLap)
            runBestLap = *lap;
}

// The most laps it takes to cover bestRunLength from any start lap, and the shortest time for them.
void DriverPracticeData::UpdateBestRun(uint32_t bestRunLength)
{
    uint64_t distance = bestRunLength * 100ull;
    bestRun = BasicResult();
    for (size_t start = 0; start < lapTimes.size(); ++start) {
        uint64_t total = 0;
        uint16_t count = 0;
        // The lap that crosses the distance still counts: for 50 seconds, laps 2000, 1900, 1800
        // make 3 laps in 5700. Late starts may run out of laps before the distance.
        for (size_t i = start; i < lapTimes.size() && total < distance; ++i, ++count)
            total += lapTimes[i];
        BasicResult window(count, static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX)));
        if (window.Compare(&bestRun, BasicResult::cModeLapsAndTime) == BasicResult::cBetter)
            bestRun = window;
    }
}

std::string DriverPracticeData::GetName() const
{
    if (member.name)
        return *member.name;
    return "Tr: " + std::to_string(transponder);
}

uint32_t DriverPracticeData::GetLap(uint16_t n) const
{
    if (!CheckAssertion(n < lapTimes.size(), "lapNo < (uint16)lapTimes.size()", __FILE__, __LINE__))
        return 0;
    return lapTimes[n];
}

int DriverPracticeData::Compare(const DriverPracticeData* other) const
{
    if (!other)
        return BasicResult::cBetter;
    if (bestLap == other->bestLap)
        return BasicResult::cEqual;
    // A best lap of 0 means no lap, so it must not win as the smallest time.
    if (bestLap != 0 && (other->bestLap == 0 || bestLap < other->bestLap))
        return BasicResult::cBetter;
    return BasicResult::cWorse;
}
