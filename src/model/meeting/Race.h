#pragma once

#include <cstdint>
#include <vector>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordBytes.h"

class Driver;

// What a race needs of a lap chart to fill it; the chart itself (kind, axis, lines) lives with the
// output, which hands one in.
class LapChartSink {
public:
    virtual ~LapChartSink() = default;
    // 1 running totals, 2 and 255 each lap's own time, anything else no values.
    virtual uint8_t GetKind() const = 0;
    // 0: y is the car's place on that lap; 1: y is its value; anything else: 0.
    virtual uint8_t GetAxisSetting() const = 0;
    virtual void AddPoint(int16_t lineId, const char* lineName, int32_t x, int32_t y) = 0;
};

// One race of the current round: a heat, or a final with its letter. Slot s holds car number s + 1.
// While it runs its layout cannot change (code 30).
class Race {
public:
    static constexpr uint8_t cMaxNoOfCars = 100;
    static constexpr uint8_t cNone = 255;
    static constexpr uint32_t cRecordSize = 2;

    Race();

    // Code 30 while running; no group, no letter, every slot empty; notifies.
    void Clear();
    bool IsRunning() const { return running != 0; }

    uint8_t GetClassGroup() const { return classGroup; }
    uint8_t GetFinalLetterIndex() const { return finalLetter; }
    // 'A' for index 0, '?' for none.
    char GetFinalLetter() const;
    // Code 30 while running; store and notify even when unchanged.
    void SetClassGroup(uint8_t group);
    void SetFinalLetter(uint8_t letterIndex);

    // InvalidValueException ("car number", slot + 1) for slot 100 and above; 0 is empty.
    int16_t GetMember(uint8_t slot) const;
    // Code 30 while running; a slot below 100 is emptied (no notification).
    void ClearSlot(uint8_t slot);
    // Code 30 while running; the driver's member goes into its car slot when that is below 100.
    void AddDriver(const Driver& driver);
    // AddDriver; a race without a group then takes the group of the member's class, and notifies.
    void AddDriverSetClass(const Driver& driver);

    uint8_t GetCarCount() const;
    // 255 when empty.
    uint8_t GetHighestUsedSlot() const;
    // The booked drivers of the occupied slots in slot order; members not booked are skipped.
    void GetDrivers(std::vector<Driver*>& drivers) const;

    // Running, with the drivers and archive members of its slots locked; lookup failures skipped.
    void SetRunning();
    void SetStopped();

    // The lap chart of the race in that meeting round.
    void BuildGraph(LapChartSink& graph, uint8_t meetingRound) const;

    uint32_t GetRecordSize() const { return cRecordSize; }
    void WriteRecord(RecordOutput* file) const;
    // Code 30 while running; gives the size value read.
    uint32_t ReadRecord(RecordInput* file);

    // The change hook of all races: false after a change, true after a write or read.
    static void SetChangedCallback(ChangeHook callback);

private:
    void RefuseWhileRunning() const;
    template <class Action>
    void ForEachBookedDriver(Action&& action) const;

    uint8_t classGroup = cNone;
    uint8_t finalLetter = cNone;
    int16_t members[cMaxNoOfCars] = {};
    uint8_t running = 0;
};
