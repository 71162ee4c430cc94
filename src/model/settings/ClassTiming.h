#pragma once

#include <cstdint>

#include "model/records/RecordBytes.h"
#include "model/settings/RaceDuration.h"

enum HeatStartType : uint8_t {
    HeatStartType_Staggered = 0,
    HeatStartType_Grid = 1,
    HeatStartType_Rolling = 2,
    HeatStartType_Count = 3,
};

// The race settings of one archive class in a meeting: gaps, lap limits, race lengths, start type.
class ClassTiming {
public:
    static constexpr uint32_t cRecordSize = 46;
    static constexpr int cClassNameSize = 21;
    static constexpr int32_t cMinRaceGap = 45;
    static constexpr int32_t cMaxRaceGap = 7200;
    static constexpr int32_t cMaxMinLap = 60;
    static constexpr int32_t cMinLastLap = 10;
    static constexpr int32_t cMaxLastLap = 120;

    ClassTiming();

    // Every setter but SetRaceGap and SetHeatStartType refuses with code 30 while locked.
    void Reset();
    // The finals follow: all four when they all equal the old heat length, else those not set.
    void SetHeatLength(const RaceDuration& length);
    void SetFinalALength(const RaceDuration& length);
    void SetFinalBLength(const RaceDuration& length);
    void SetFinalCLength(const RaceDuration& length);
    void SetFinalDLength(const RaceDuration& length);
    void SetRaceGap(int32_t seconds);
    void SetMinLap(int32_t seconds);
    void SetLastLap(int32_t seconds);
    void SetHeatStartType(uint8_t type);

    const RaceDuration& GetHeatLength() const { return heatLength; }
    const RaceDuration& GetFinalALength() const { return finalALength; }
    const RaceDuration& GetFinalBLength() const { return finalBLength; }
    const RaceDuration& GetFinalCLength() const { return finalCLength; }
    // Finals D and later.
    const RaceDuration& GetFinalDLength() const { return finalDLength; }
    uint16_t GetRaceGap() const { return raceGap; }
    uint8_t GetMinLap() const { return minimumLap; }
    uint8_t GetLastLap() const { return lastLapAllowance; }
    uint8_t GetHeatStartType() const { return heatStartType; }

    bool IsComplete() const;
    void Lock() { locked = 1; }
    void Unlock() { locked = 0; }
    bool IsLocked() const { return locked != 0; }

    uint32_t GetRecordSize() const { return cRecordSize; }
    // The class name is the archive's; it is written for readers of the file and ignored when read.
    void WriteRecord(RecordOutput* file, const char* className) const;
    uint32_t ReadRecord(RecordInput* file);

    // The change hook of all class timings: false after a change, true after a write or read.
    static void SetChangedCallback(void (*callback)(bool saved));

private:
    void SetFinalLength(RaceDuration& target, const RaceDuration& length);
    void SetLapLimit(uint8_t& limit, int32_t seconds, bool (*isValid)(int32_t));
    void RefuseWhileLocked() const;

    uint16_t raceGap = 0;
    uint8_t minimumLap = 0;
    uint8_t lastLapAllowance = 0;
    RaceDuration heatLength;
    RaceDuration finalALength;
    RaceDuration finalBLength;
    RaceDuration finalCLength;
    RaceDuration finalDLength;
    uint8_t heatStartType = HeatStartType_Staggered;
    uint8_t locked = 0;
};
