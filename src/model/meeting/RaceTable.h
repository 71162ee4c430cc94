#pragma once

#include <cstdint>

#include "model/records/ChangeNotifier.h"
#include "model/meeting/Race.h"
#include "model/records/RecordBytes.h"

class Driver;

// The 20 races of the current round in running order, the race count (1 + the highest race with a
// car) and the running race.
class RaceTable {
public:
    static constexpr uint8_t cMaxNoOfRaces = 20;
    static constexpr uint8_t cNone = 255;

    RaceTable();

    uint8_t GetRaceCount() const { return raceCount; }
    // A copy; InvalidValueException ("race number", race) for 20 and above.
    Race GetRace(uint8_t race) const;
    // The race itself; InvalidRaceException (20) for 20 and above.
    Race& GetRaceRecord(uint8_t race);
    const Race& GetRaceRecord(uint8_t race) const;
    // InvalidRaceException (20) for a race above 19, then Race::GetMember.
    int16_t GetMember(uint8_t race, uint8_t slot) const;
    // The race after, wrapping to 0, and the race before, wrapping to the last race.
    uint8_t NextRace(uint8_t race) const;
    uint8_t PrevRace(uint8_t race) const;

    // Every race cleared (code 30 when one runs), count 0; notifies.
    void Clear();
    // The race running, its drivers and members locked; 20 and above only records the index.
    void SetCurrentRace(uint8_t race);
    void ClearCurrentRace();
    bool HasCurrentRace() const { return currentRace != cNone; }
    uint8_t GetCurrentRace() const { return currentRace; }

    // Places a driver at its race and slot without notifying (loading a meeting file).
    void AddDriver(const Driver& driver);
    // Places a driver, its race taking the group of its class and a free final letter; notifies.
    void AddDriverSetClass(const Driver& driver);
    // Empties the slot; a race left without cars is cleared and the count recounted; notifies.
    // Gives the member that was there (0 none); out-of-range races and slots give 0.
    int16_t RemoveDriver(uint8_t race, uint8_t slot);
    uint8_t CountRaces() const;
    // The lowest letter index of 0..19 that no race of the group uses; 255 when all are used.
    uint8_t GetFreeFinalLetter(uint8_t group) const;
    // Race j takes old race order[j] until 255 or 20 entries; its drivers are told their new race.
    // Code 30 while a race runs.
    void Reorder(const uint8_t (&order)[cMaxNoOfRaces]);

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    // Races beyond 20 are read and dropped; gives the size value read.
    uint32_t ReadRecord(RecordInput* file);
    // Passes over the block as ReadRecord takes it, for a load's kind check.
    static uint32_t PassRecord(RecordInput* file);

    // The change hook of the table (and of its races): false after a change, true after a write or read.
    static void SetChangedCallback(ChangeHook callback);

private:
    static void OnRaceChanged(bool saved);
    void NotifyChanged() const;
    void NotifySaved() const;

    uint8_t raceCount = 0;
    Race races[cMaxNoOfRaces];
    uint8_t currentRace = cNone;
};
