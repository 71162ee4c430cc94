#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/meeting/BasicResult.h"

// One transponder's free practice: its laps, best lap, best lap of the current run and best run.
// Times are in hundredths of a second.
class DriverPracticeData {
public:
    DriverPracticeData(int16_t memberNumber, uint32_t transponder);

    // True when the passing counted as a lap. minimumLap, runGap (a lap that long is a pause in
    // the pits) and bestRunLength are in seconds.
    bool AddPassing(int32_t time, uint8_t signalStrength, uint8_t minimumLap, uint16_t runGap,
                    uint32_t bestRunLength);

    // The archive member's name, else "Tr: %i" with the transponder.
    std::string GetName() const;
    // n must be below GetLapCount; past it the check fails and 0 is returned.
    uint32_t GetLap(uint16_t n) const;
    uint32_t GetLastLap() const { return lapTimes.empty() ? 0 : lapTimes.back(); }
    uint16_t GetLapCount() const { return static_cast<uint16_t>(lapTimes.size()); }
    uint32_t GetBestLap() const { return bestLap; }
    uint32_t GetBestRunLap() const { return runBestLap; }
    uint32_t GetTransponder() const { return transponder; }
    uint8_t GetLastPassingByte() const { return lastSignalStrength; }
    int16_t GetMemberNo() const { return memberNumber; }
    void SetMemberNo(int16_t number) { memberNumber = number; }

    // "%2i / %1.2f" and "%2i / %i" of the best run.
    std::string FormatBestRun() const { return bestRun.GetResultText(); }
    std::string FormatBestRunWhole() const { return bestRun.GetResultTextWholeSeconds(); }

    // Ranking by best lap: BasicResult::cBetter when this one ranks first; no lap ranks last.
    int Compare(const DriverPracticeData* other) const;

private:
    void UpdateRunBestLap(uint16_t runGap);
    void UpdateBestRun(uint32_t bestRunLength);

    int16_t memberNumber;
    uint32_t transponder;
    uint8_t lastSignalStrength = 0;
    int32_t lastPassingTime = 0;
    uint32_t bestLap = 0;
    std::vector<uint32_t> lapTimes;
    uint32_t runBestLap = 0;
    BasicResult bestRun;
};
