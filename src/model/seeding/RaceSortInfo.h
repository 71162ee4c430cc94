#pragma once

#include <cstdint>

#include "model/records/RecordBytes.h"

// The meeting's race-sort settings: the largest race per class group (the only part kept in the
// meeting file) and the choices of the race-sort dialog for the next sort.
class RaceSortInfo {
public:
    static constexpr uint8_t cGroupCount = 12;
    static constexpr uint8_t cDefaultRaceSize = 10;
    static constexpr uint8_t cMaxRaceSize = 100;

    RaceSortInfo();

    // Every race size back to 10; the dialog's choices stay.
    void Reset();
    // 0 for a group above 11.
    uint8_t GetRaceSize(uint8_t group) const;
    // InvalidValueException for a size of 0 or above 100, or a group above 11.
    void SetRaceSize(uint8_t group, uint8_t size);

    // The DriverOrder of each group's drivers; 9 keeps the races as they are.
    uint8_t GetSortType() const { return sortType; }
    // The MeetingPhase sorted for: 1 heats, 3 finals; 0 until first set.
    uint8_t GetSortMode() const { return sortMode; }
    bool GetConsistentRaceSizes() const { return consistentRaceSizes != 0; }
    bool GetTwoCrystalSpacing() const { return twoCrystalSpacing != 0; }
    bool GetAvoidConsecutiveClashes() const { return avoidConsecutiveClashes != 0; }
    // These five are in no file and report no change.
    void SetSortType(uint8_t type) { sortType = type; }
    void SetSortMode(uint8_t mode) { sortMode = mode; }
    void SetConsistentRaceSizes(bool on) { consistentRaceSizes = on; }
    void SetTwoCrystalSpacing(bool on) { twoCrystalSpacing = on; }
    void SetAvoidConsecutiveClashes(bool on) { avoidConsecutiveClashes = on; }

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file);

    static void SetChangedCallback(void (*callback)(bool saved));

private:
    uint8_t raceSizes[cGroupCount];
    uint8_t sortType = 0;
    uint8_t sortMode = 0;
    uint8_t consistentRaceSizes = 0;
    uint8_t twoCrystalSpacing = 0;
    uint8_t avoidConsecutiveClashes = 0;
};
