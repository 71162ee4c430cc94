#pragma once

#include <array>
#include <cstdint>

#include "model/meeting/RaceTable.h"

class RecordReader;
class RecordWriter;

// What has run of each meeting round (the qualifying rounds, then the final legs):
// - the heats: a race of the table is marked once its end, or the operator's Stop, stored its
//   results there, whatever its cars did; the mark stays with the heat through a reorder, and goes
//   when the heat is emptied or the heats are made anew;
// - the drivers: a member raced in a round once he sat in a heat of it whose end stored results; it
//   stays with him through moves and re-sorts, and goes when he is unbooked.
// The meeting file keeps both after the meeting block's last field; a file without them is recalled
// from its results (Meeting::RecallRacesRun).
class RacesRun {
public:
    static constexpr uint8_t cMaxNoOfMeetingRounds = 15;
    static constexpr uint16_t cIndexSize = 4096;

    bool Has(uint8_t meetingRound, uint8_t race) const;
    void Add(uint8_t meetingRound, uint8_t race);
    // The race was emptied: whatever is placed there later is another heat, in every round.
    void Forget(uint8_t race);
    // Race j is now the old race order[j], until 255; each race takes its marks along.
    void Reorder(const uint8_t (&order)[RaceTable::cMaxNoOfRaces]);
    // The heats were made anew: no race is marked; who raced stays.
    void ClearRaces() { rounds.fill(0); }
    // Nothing ran in the meeting rounds from `first` on: no heat is marked there, and nobody raced.
    void ForgetRoundsFrom(uint8_t first);

    bool HasRaced(uint16_t member, uint8_t meetingRound) const;
    void AddRaced(uint16_t member, uint8_t meetingRound);
    // The member was unbooked: booked again, he is a new entry.
    void ForgetMember(uint16_t member);

    // A heat of the round has run there, or a member still booked raced in it; results typed in
    // for a round begin nothing.
    bool HasRoundBegun(uint8_t meetingRound) const;
    // Nothing marked, nobody raced.
    bool IsEmpty() const;
    // A new meeting: nothing run, and no record read.
    void Clear();

    // The record as the meeting file holds it: the count of rounds, one 32-bit set of races for each
    // (bit r for race r), then the count of members who raced, each as his member number and a
    // 16-bit set of rounds (bit m for meeting round m).
    uint32_t GetRecordSize() const;
    void Write(RecordWriter& writer) const;
    // Reads the record when the block holds it whole; races and members past the tables are dropped.
    void Read(RecordReader& reader);
    // The meeting file read held the whole record.
    bool WasRead() const { return read; }

private:
    uint16_t CountMembersRaced() const;

    std::array<uint32_t, cMaxNoOfMeetingRounds> rounds{};
    std::array<uint16_t, cIndexSize> racedRounds{};
    bool read = false;
};
