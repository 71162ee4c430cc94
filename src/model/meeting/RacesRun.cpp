/*
 * Keeps two sets of marks as bits: for each meeting round the races that ran, and for each member
 * the rounds he raced in. Queries outside the tables answer false and changes outside them are
 * ignored, so callers need no range check. Write and Read use the same field order, and Read
 * replaces the marks only after the whole record has arrived.
 */
#include "model/meeting/RacesRun.h"

#include <algorithm>

#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"

namespace {

constexpr uint32_t Bit(uint8_t race) { return uint32_t(1) << race; }
// 20 races give 0xFFFFF, and the 15 rounds below give 0x7FFF; Read uses both to drop bits that no
// race or round owns.
constexpr uint32_t cAllRaces = (uint32_t(1) << RaceTable::cMaxNoOfRaces) - 1;
constexpr uint16_t cAllRounds = (uint16_t(1) << RacesRun::cMaxNoOfMeetingRounds) - 1;

}  // namespace

bool RacesRun::Has(uint8_t meetingRound, uint8_t race) const {
    // The range checks stand before the shift, which is undefined for a 32-bit value from 32 on.
    return meetingRound < cMaxNoOfMeetingRounds && race < RaceTable::cMaxNoOfRaces &&
           (rounds[meetingRound] & Bit(race)) != 0;
}

void RacesRun::Add(uint8_t meetingRound, uint8_t race) {
    if (meetingRound < cMaxNoOfMeetingRounds && race < RaceTable::cMaxNoOfRaces)
        rounds[meetingRound] |= Bit(race);
}

void RacesRun::Forget(uint8_t race) {
    if (race < RaceTable::cMaxNoOfRaces)
        for (uint32_t& round : rounds)
            round &= ~Bit(race);
}

void RacesRun::Reorder(const uint8_t (&order)[RaceTable::cMaxNoOfRaces]) {
    for (uint32_t& round : rounds) {
        // Bits are looked up in the untouched round and set in the copy. With only race 0 marked
        // and order 1, 0, 255, bit 0 becomes 0 and bit 1 becomes 1. Ending at 255 and passing over
        // larger indexes matches RaceTable::Reorder, so marks and races move alike.
        uint32_t moved = round;
        for (uint8_t j = 0; j < RaceTable::cMaxNoOfRaces && order[j] != RaceTable::cNone; ++j) {
            if (order[j] >= RaceTable::cMaxNoOfRaces)
                continue;
            moved = (moved & ~Bit(j)) | ((round & Bit(order[j])) != 0 ? Bit(j) : 0);
        }
        round = moved;
    }
}

void RacesRun::ForgetRoundsFrom(uint8_t first) {
    first = std::min(first, cMaxNoOfMeetingRounds);
    std::fill(rounds.begin() + first, rounds.end(), 0);
    // The bits below first stay: 3 gives binary 111, 0 gives no bits, and 15 keeps all rounds.
    const uint16_t before = static_cast<uint16_t>((1u << first) - 1);
    for (uint16_t& raced : racedRounds)
        raced &= before;
}

bool RacesRun::HasRaced(uint16_t member, uint8_t meetingRound) const {
    return member < cIndexSize && meetingRound < cMaxNoOfMeetingRounds &&
           (racedRounds[member] & (uint16_t(1) << meetingRound)) != 0;
}

void RacesRun::AddRaced(uint16_t member, uint8_t meetingRound) {
    if (member < cIndexSize && meetingRound < cMaxNoOfMeetingRounds)
        racedRounds[member] = static_cast<uint16_t>(racedRounds[member] | (1u << meetingRound));
}

void RacesRun::ForgetMember(uint16_t member) {
    if (member < cIndexSize)
        racedRounds[member] = 0;
}

bool RacesRun::HasRoundBegun(uint8_t meetingRound) const {
    if (meetingRound >= cMaxNoOfMeetingRounds)
        return false;
    const uint16_t bit = uint16_t(1u << meetingRound);
    return rounds[meetingRound] != 0 ||
           std::any_of(racedRounds.begin(), racedRounds.end(), [bit](uint16_t raced) { return (raced & bit) != 0; });
}

bool RacesRun::IsEmpty() const {
    return std::all_of(rounds.begin(), rounds.end(), [](uint32_t races) { return races == 0; }) &&
           CountMembersRaced() == 0;
}

void RacesRun::Clear() {
    rounds.fill(0);
    racedRounds.fill(0);
    read = false;
}

uint16_t RacesRun::CountMembersRaced() const {
    return static_cast<uint16_t>(std::count_if(racedRounds.begin(), racedRounds.end(), [](uint16_t r) { return r != 0; }));
}

uint32_t RacesRun::GetRecordSize() const {
    // Three members who raced give 1 + 60 + 2 + 12 = 75.
    return 1 + 4 * cMaxNoOfMeetingRounds + 2 + 4 * uint32_t(CountMembersRaced());
}

void RacesRun::Write(RecordWriter& writer) const {
    writer.U8(cMaxNoOfMeetingRounds);
    for (uint32_t races : rounds)
        writer.U32(races);
    writer.U16(CountMembersRaced());
    // Members without a round are left out by the same test that CountMembersRaced uses, so the
    // count written before matches the pairs.
    for (uint16_t member = 0; member < cIndexSize; ++member) {
        if (racedRounds[member] == 0)
            continue;
        writer.U16(member);
        writer.U16(racedRounds[member]);
    }
}

void RacesRun::Read(RecordReader& reader) {
    // Bytes past the block's last field that another program left there are not this record, and a
    // record cut short is not taken: what it leaves out cannot be told from what never ran.
    uint8_t roundCount = 0;
    if (!reader.U8(roundCount) || roundCount != cMaxNoOfMeetingRounds)
        return;
    // Filled apart from the members, so that each early return leaves the marks and the read flag
    // as they were.
    std::array<uint32_t, cMaxNoOfMeetingRounds> readRounds{};
    for (uint32_t& races : readRounds) {
        if (!reader.U32(races))
            return;
        races &= cAllRaces;
    }
    uint16_t memberCount = 0;
    if (!reader.U16(memberCount))
        return;
    std::array<uint16_t, cIndexSize> readRaced{};
    for (uint16_t i = 0; i < memberCount; ++i) {
        uint16_t member = 0;
        uint16_t raced = 0;
        if (!reader.U16(member) || !reader.U16(raced))
            return;
        // The pair has already been read when its member is dropped, so the next pair is still
        // read from its own start.
        if (member < cIndexSize)
            readRaced[member] = raced & cAllRounds;
    }
    rounds = readRounds;
    racedRounds = readRaced;
    read = true;
}
