#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/meeting/BasicResult.h"
#include "model/records/ChangeNotifier.h"
#include "model/records/RecordBytes.h"
#include "model/seeding/RoundPoints.h"

struct DriverFilter;

// One booking of an archive member into the meeting: race and car slot of the current round,
// crystal and transponder, the result of each of the 15 meeting rounds, and the round points and
// tie marks of the last ordering.
class Driver {
public:
    static constexpr uint8_t cNone = 255;
    static constexpr uint8_t cMaxNoOfMeetingRounds = 15;
    static constexpr uint8_t cMaxNoOfRaces = 20;

    // A driver reports its changes, and those of its round results, only once the meeting holds it.
    Driver();
    // Stored as given, without checks or notification (booking).
    Driver(uint16_t memberNo, bool paid, uint8_t race, uint8_t carNo, uint8_t crystal, uint32_t transponder);

    // Code 30 for a change while locked.
    void SetMemberNo(uint16_t memberNo);
    void SetCarNo(uint8_t carNo);
    // Code 30 for a change while locked; 20 or more is stored as none.
    void SetRace(uint8_t race);
    void SetPaid(bool paid);
    void SetExcludeFromFinalsSort(bool exclude);
    void SetTransponder(uint32_t transponder);
    void SetCrystal(uint8_t crystal);
    // Confirms the current crystal.
    void RememberCrystal();
    // A suggested crystal becomes the current one, and the suggestion is cleared.
    void AcceptSuggestedCrystal();
    // Copies time, laps, best lap and lap times into the round; a round above 14 is ignored.
    void SetRoundResult(const UnknownResult& result, uint8_t round);

    // Set directly by the crystal allocation, the result prediction and the orderings.
    void SetVisited(uint8_t mark) { visited = mark; }
    uint8_t GetVisited() const { return visited; }
    void SetSuggestedCrystal(uint8_t crystal) { suggestedCrystal = crystal; }
    uint8_t GetSuggestedCrystal() const { return suggestedCrystal; }
    void SetClassPosition(int16_t position) { classPosition = position; }
    void Lock() { locked = 1; }
    void Unlock() { locked = 0; }
    bool IsLocked() const { return locked != 0; }

    uint16_t GetMemberNumber() const { return memberNo; }
    bool GetPaid() const { return paid != 0; }
    uint8_t GetRace() const { return race; }
    uint8_t GetCarNo() const { return carNo; }
    uint8_t GetCrystal() const { return crystal; }
    uint8_t GetConfirmedCrystal() const { return confirmedCrystal; }
    uint32_t GetTransponder() const { return transponder; }
    bool GetExcludeFromFinalsSort() const { return excludeFromFinalsSort != 0; }
    int16_t GetClassPosition() const { return classPosition; }
    bool GetImproved() const { return improved != 0; }
    uint16_t GetCountedPoints() const { return roundPoints.GetCountedTotal(); }
    const RoundPoints& GetRoundPoints() const { return roundPoints; }
    const BasicResult& GetTieBreakResult() const { return tieBreakResult; }
    // InvalidValueException ("round number", round + 1) for a round of 15 or more.
    const RaceResult& GetRoundResult(uint8_t round) const;
    RaceResult& GetRoundResult(uint8_t round);
    uint16_t GetDrawNo(uint8_t round) const;
    void SetDrawNo(uint8_t round, uint16_t drawNo);

    // From the driver's archive member; UnknownMemberException when it is not in the archive.
    uint8_t GetArchiveClass() const;
    uint8_t GetArchiveFormula() const;
    uint8_t GetArchiveMemberType() const;
    // 0 for final A; none when the race is none or no final.
    uint8_t GetFinalLetterIndex() const;
    // Index + 1, or "" for none; "Paid" or "Unpaid".
    std::string GetRaceText() const;
    std::string GetCarNoText() const;
    const char* GetPaidText() const;
    // A crystal was confirmed and the current one differs.
    bool IsCrystalChanged() const;

    // Over rounds first..last: the best round (an equal round keeps the earlier), its result, its
    // best lap in mode 2, and whether any round holds laps.
    uint8_t GetBestRound(uint8_t mode, uint8_t first, uint8_t last) const;
    const RaceResult& GetBestResult(uint8_t mode, uint8_t first, uint8_t last) const;
    uint32_t GetFastestLap(uint8_t first, uint8_t last) const;
    bool HasResultInRange(uint8_t first, uint8_t last) const;
    // Sums of laps and times (best lap 0): all rounds, the n best rounds on points (then result),
    // and the best round on points.
    BasicResult GetTotalResult(uint8_t first, uint8_t last) const;
    BasicResult GetCountingRoundsTotal(uint8_t first, uint8_t last, uint8_t n) const;
    BasicResult GetBestPointsRoundResult(uint8_t first, uint8_t last) const;
    // Improved: the best round of 0..round in the mode is that round.
    void UpdateImproved(uint8_t round, uint8_t mode);

    void AddRoundPoints(uint8_t points) { roundPoints.AddPoints(points); }
    void ClearRoundPoints() { roundPoints.Clear(); }
    void CalculatePoints(uint8_t countingRounds, ComparePointsFunction compare) {
        roundPoints.Calculate(countingRounds, compare);
    }
    void GetRoundPointsList(std::vector<uint16_t>& list) const { roundPoints.CopyPoints(list); }

    // A filter that asks nothing of the member needs no archive lookup.
    bool Matches(const DriverFilter& filter) const;
    // 1 this driver first, 0 the other first, 2 equal after both tie-breaks (both then share a draw
    // in each round of the range), 3 this driver has no final (key 4). A null other gives 1.
    uint8_t Compare(Driver* other, uint8_t key, uint8_t tieBreak1, uint8_t tieBreak2, uint8_t first, uint8_t last,
                    uint8_t n);
    uint8_t CompareTieBreak(Driver* other, uint8_t tieBreak, uint8_t first, uint8_t last, uint8_t n);
    void ShareDraw(Driver* other, uint8_t first, uint8_t last);
    void ClearTieData(uint8_t first, uint8_t last);
    void SetTieBreakResult(const BasicResult& result) { tieBreakResult = result; }
    static void ResetTieDrawCounter();

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    // Code 30 while locked. Gives the size value read.
    uint32_t ReadRecord(RecordInput* file);
    // Passes over a driver record as ReadRecord takes it, for a load's kind check; gives its size value.
    static uint32_t PassRecord(RecordInput* file);

    // The meeting marks each driver it takes into its list; copies start unheld.
    void Hold();
    // Back to a driver as just built and unheld, its rounds keeping the room their lap times took,
    // for the meeting to read the next file into the drivers it last cleared.
    void Renew();

    static void SetChangedCallback(void (*callback)(bool saved));
    static void ResumeNotifications();
    // The meeting tells a race's final letter index (255 for none); without it no race is a final.
    static void SetFinalLetterSource(uint8_t (*source)(uint8_t race));

private:
    static void OnResultChanged(bool saved);
    template <class T>
    void Change(T& field, T value);
    template <class T>
    void ChangeUnlocked(T& field, T value);
    void NotifyChanged() const;
    void NotifySaved() const;
    uint8_t CompareKey(Driver* other, uint8_t key, uint8_t first, uint8_t last) const;
    uint8_t CompareSortedPoints(const Driver* other, uint8_t from, uint8_t to) const;
    uint8_t CompareTieResults(Driver* other, const BasicResult& mine, const BasicResult& theirs);
    uint8_t LastRound(uint8_t last) const;

    uint16_t memberNo = 0;
    uint8_t paid = 0;
    uint8_t race = cNone;
    uint8_t carNo = cNone;
    uint8_t crystal = cNone;
    uint8_t confirmedCrystal = cNone;
    RoundResult rounds[cMaxNoOfMeetingRounds];
    uint8_t excludeFromFinalsSort = 0;
    uint32_t transponder = 0;
    uint8_t visited = 0;
    uint8_t suggestedCrystal = cNone;
    int16_t classPosition = -1;
    RoundPoints roundPoints;
    BasicResult tieBreakResult;
    // 16 bits, so that many tied groups in one ordering stay apart; they are in no file.
    uint16_t drawNo[cMaxNoOfMeetingRounds] = {};
    uint8_t improved = 0;
    uint8_t locked = 0;
    HeldFlag held;
};
