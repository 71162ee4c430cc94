#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/meeting/BasicResult.h"

// One transponder's free practice: its laps, best lap, best lap of the current run and best run.
// Times are in hundredths of a second.
class DriverPracticeData {
public:
    // Whom a record is shown as: the member's number (0 for none) and its archive name, absent when
    // the archive has no such member. Looked up where the archive is owned, so that the decoder's
    // and the display's threads never read the archive.
    struct Member {
        Member(int16_t number = 0, std::optional<std::string> name = std::nullopt)
            : number(number), name(std::move(name)) {}
        // The archive's member of that number; on the thread that owns the archive.
        static Member Named(int16_t number);

        int16_t number;
        std::optional<std::string> name;
    };

    DriverPracticeData(Member member, uint32_t transponder);

    // True when the passing counted as a lap. minimumLap, runGap (a lap that long is a pause in
    // the pits) and bestRunLength are in seconds.
    bool AddPassing(int32_t time, uint8_t signalStrength, uint8_t minimumLap, uint16_t runGap,
                    uint32_t bestRunLength);

    // The member's name, else "Tr: %i" with the transponder.
    std::string GetName() const;
    // n must be below GetLapCount; past it the check fails and 0 is returned.
    uint32_t GetLap(uint16_t n) const;
    uint32_t GetLastLap() const { return lapTimes.empty() ? 0 : lapTimes.back(); }
    uint16_t GetLapCount() const { return static_cast<uint16_t>(lapTimes.size()); }
    uint32_t GetBestLap() const { return bestLap; }
    uint32_t GetBestRunLap() const { return runBestLap; }
    uint32_t GetTransponder() const { return transponder; }
    uint8_t GetLastPassingByte() const { return lastSignalStrength; }
    int16_t GetMemberNo() const { return member.number; }
    void SetMember(Member newMember) { member = std::move(newMember); }

    // "%2i / %1.2f" and "%2i / %i" of the best run.
    std::string FormatBestRun() const { return bestRun.GetResultText(); }
    std::string FormatBestRunWhole() const { return bestRun.GetResultTextWholeSeconds(); }

    // Ranking by best lap: BasicResult::cBetter when this one ranks first; no lap ranks last.
    int Compare(const DriverPracticeData* other) const;

private:
    void UpdateRunBestLap(uint16_t runGap);
    void UpdateBestRun(uint32_t bestRunLength);

    Member member;
    uint32_t transponder;
    uint8_t lastSignalStrength = 0;
    int32_t lastPassingTime = 0;
    uint32_t bestLap = 0;
    std::vector<uint32_t> lapTimes;
    uint32_t runBestLap = 0;
    BasicResult bestRun;
};
