#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records/ArchiveState.h"
#include "model/meeting/BasicResult.h"
#include "model/meeting/ClassGroup.h"
#include "model/settings/ClassTiming.h"
#include "model/meeting/Driver.h"
#include "model/meeting/DriverFilter.h"
#include "model/seeding/DriverSorter.h"
#include "model/settings/RaceDuration.h"
#include "model/seeding/RaceSeeding.h"
#include "model/seeding/RaceSortInfo.h"
#include "model/meeting/RaceTable.h"
#include "model/meeting/RacesRun.h"
#include "model/records/SpareBlocks.h"

class Mutex;

enum MeetingPhase : uint8_t {
    MeetingPhase_Qualifying = 1,
    MeetingPhase_Finals = 3,
};

enum QualifyingType : uint8_t {
    QualifyingType_FastestTime = 0,
    QualifyingType_Points = 1,
    QualifyingType_FastestLap = 2,
};

// The race meeting being run: details, rounds and phase, per-class race settings, booked drivers,
// the races of the current round, results of unbooked transponders, class groups and race-sort
// settings. One instance, gMeeting. It takes no lock of its own: while a race runs, changes that
// would disturb it are refused with code 30 through the locks on the race, its drivers and
// members, its class timing and the archive.
//
// Defined in Meeting.cpp (life cycle, listeners, drivers, unknown results), MeetingDetails.cpp
// (details), MeetingRaces.cpp (classes, groups, races, rounds and the race timer's operations),
// MeetingTitles.cpp (titles and texts) and, with the seeding, RaceSeeding.cpp.
class Meeting {
public:
    static constexpr uint8_t cMaxNoOfMeetingRounds = 15;
    static constexpr uint8_t cMaxNoOfClassGroups = 12;
    static constexpr uint8_t cMaxNoOfClasses = 12;
    static constexpr uint8_t cMaxNoOfRaces = RaceTable::cMaxNoOfRaces;
    static constexpr uint8_t cMaxNoOfTracks = 30;
    static constexpr uint8_t cMaxInterRoundGap = 60;
    static constexpr uint16_t cIndexSize = 4096;
    static constexpr uint16_t cNotBooked = 0xFFFF;
    static constexpr uint8_t cNone = 255;
    static constexpr int cDateSize = 11;
    static constexpr int cDescriptionSize = 65;
    static constexpr int cFileNameSize = 1025;

    using Listener = std::function<void()>;
    using Action = std::function<void()>;
    // What an operator's change brought the meeting to, told once the change is made (SetReachedCallback).
    struct Reached {
        // The round of the phase that the change ended, every heat of it run: its standings are made.
        std::optional<uint8_t> round;
        // The phase ended with the change, with its round or at the round now next: the finals sort is
        // offered, or the meeting is over.
        bool phaseEnded = false;
        // The finals whose overall result over the legs is due (TakeOverallFinalsDue).
        uint32_t overallFinals = 0;
    };
    using ReachedCallback = std::function<void(const Reached& reached)>;

    Meeting();
    ~Meeting();
    Meeting(const Meeting&) = delete;
    Meeting& operator=(const Meeting&) = delete;

    // ---- life cycle, state and listeners
    // Empties the meeting to no meeting open; the archive and championship paths stay when asked.
    void Reset(bool keepFiles);
    // Code 30 while a race runs; asks to save when modified; unless keepFiles closes the
    // championship and the archive; then Reset.
    void Close(bool keepFiles);
    // An empty meeting, open and modified; the listeners are told.
    void New(bool keepFiles);
    bool IsLoaded() const { return state.IsLoaded(); }
    bool IsModified() const { return state.IsModified(); }
    uint8_t GetSaveState() const { return state.Get(); }
    void SetModified() { state.MarkModified(); }
    void SetSaved() { state.MarkSaved(); }
    // Off while the race timer stores a race's results, so the screens are told once.
    void SetNotificationsOn(bool on) { state.SetNotificationsOn(on); }
    // The parts' change hook: a change marks the meeting modified; a write or read is ignored.
    static void OnPartChanged(bool saved);

    static void SetSaveStateCallback(StateChangedCallback callback) { callbacks.stateChanged = callback; }
    static void SetAskSaveCallback(SaveQueryCallback callback) { callbacks.saveQuery = callback; }
    // Closes the championship (asking to save when modified) when the meeting closes its files;
    // installed by the championship.
    static void SetCloseChampionshipCallback(Action action);
    void SetSortFinalsCallback(Action action) { pfSortFinalsNow = std::move(action); }
    void SetUpdatePointsCallback(Action action) { pfUpdatePointsNow = std::move(action); }
    const Action& GetSortFinalsCallback() const { return pfSortFinalsNow; }
    const Action& GetUpdatePointsCallback() const { return pfUpdatePointsNow; }
    // Called once the operator's change is made when it ended a round or a phase, or made finals' overall
    // results due: with the round of the phase that ended when a change to the races (a move, a cleared
    // place, an unbooking, a result given, a re-sort) left it nothing to run and the meeting moved on;
    // with no round when a change of the rounds ended the phase at the round now next, whose rounds before
    // made their standings as each ended, or ended the meeting (no final rounds left once qualifying is
    // over); with the finals whose overall result the change found due. Told while a race runs too, with
    // the finals' results alone. A heat's end and a load move on without it.
    void SetReachedCallback(ReachedCallback callback) { pfReached = std::move(callback); }
    void AddListener(Listener listener);
    // Every listener in registration order (after a load, a new meeting, an import, a sort, a reorder,
    // and a move, a cleared place, an unbooking or a change of the rounds that changed the next race or its
    // drivers, or left none or one again past the phase's end).
    void NotifyListeners() const;

    // ---- details; every setter stores only a changed value, and then marks the meeting modified
    void SetDate(const char* text);
    void SetDescription(const char* text);
    // Null does nothing; over 1024 characters raises code 23.
    void SetArchiveFileName(const char* path);
    void SetChampionshipFileName(const char* path);
    // The meeting file's path, read and set under "MeetingFileMutex"; a null or equal path is
    // ignored, one over 1024 characters raises code 23.
    std::string GetFileName() const;
    bool HasFileName() const { return !GetFileName().empty(); }
    void SetFileName(const char* path);
    // InvalidValueException ("Track Number") outside 0..29.
    void SetTrackNumber(int track);
    // InvalidValueException ("Inter-Round Gap") above 60 minutes.
    void SetInterRoundGap(uint8_t minutes);
    // Rules type 2 with more than one final round sets the finals tie-breaks 2 and 6.
    void SetRulesType(uint8_t type);
    void SetQualifyingType(uint8_t type);
    void SetFinalTieBreak1(uint8_t tieBreak);
    void SetFinalTieBreak2(uint8_t tieBreak);
    // More than 15 rounds in all: TooManyRoundsException; after the finals were sorted: code 31;
    // fewer rounds than the running round: InvalidValueException; fewer qualifying rounds than one in
    // which a heat has run: RoundBegunException naming the last such round. Also sets the counting rounds.
    // A lowering taken drops the results of the rounds cut off, which the first final legs would read;
    // one to the round now next ends the phase, which is told, as a change to the races tells it.
    void SetQualifyingRounds(uint8_t rounds);
    // As the qualifying rounds, the legs of the finals: fewer than a leg in which a final has run are
    // refused with LegBegunException; lowered to the leg now next, or to none once qualifying is over,
    // the meeting ends, which is told; lowered to the leg under way, the overall results of its finals
    // run so far fall due, told even while a race runs.
    void SetFinalRounds(uint8_t rounds);
    // InvalidValueException ("number of rounds") above the rounds of the phase.
    void SetQualifyingRoundsToCount(uint8_t rounds);
    void SetFinalRoundsToCount(uint8_t rounds);

    const char* GetDate() const { return date; }
    const char* GetDescription() const { return description; }
    const char* GetArchiveFileName() const { return archiveFileName; }
    const char* GetChampionshipFileName() const { return championshipFileName; }
    bool HasArchiveFile() const { return archiveFileName[0] != 0; }
    bool HasChampionshipFile() const { return championshipFileName[0] != 0; }
    uint8_t GetTrackNumber() const { return trackNumber; }
    uint8_t GetInterRoundGap() const { return interRoundGap; }
    uint8_t GetRulesType() const { return rulesType; }
    uint8_t GetQualifyingType() const { return qualifyingType; }
    uint8_t GetQualifyingRounds() const { return qualifyingRounds; }
    uint8_t GetFinalRounds() const { return finalRounds; }
    uint8_t GetQualifyingRoundsToCount() const { return qualifyingRoundsToCount; }
    uint8_t GetFinalRoundsToCount() const { return finalRoundsToCount; }
    // The stored finals tie-breaks; the ones in force are GetFinalTieBreak1/2 (seeding).
    uint8_t GetStoredFinalTieBreak1() const { return finalTieBreak1; }
    uint8_t GetStoredFinalTieBreak2() const { return finalTieBreak2; }
    uint8_t GetReservedByte() const { return reservedByte; }
    uint8_t GetPhase() const { return phase; }
    uint8_t GetCurrentRace() const { return currentRace; }
    uint8_t GetCurrentRound() const { return currentRound; }
    uint8_t GetRunningRace() const { return runningRace; }
    bool IsRaceRunning() const { return runningRace != cNone; }

    // ---- classes, groups and races
    // InvalidValueException ("class", class + 1) above 11.
    ClassTiming& GetClassTiming(uint8_t classIndex);
    // InvalidValueException ("class group", group + 1) above 11.
    ClassGroup& GetClassGroup(uint8_t group);
    // The first group holding the class; none fails a check and raises InvalidValueException.
    uint8_t GetClassGroupOfClass(uint8_t classIndex) const;
    // The 12 group indices by ascending running order, equal orders by index.
    void GetClassRunningOrder(std::vector<uint8_t>& groups) const;
    // "???????????????" for 255; a combined group's display name, else the archive's class name.
    std::string GetClassGroupName(uint8_t group) const;
    // InvalidValueException ("race", race + 1) above 19.
    Race& GetRace(uint8_t race);
    Race& GetCurrentRaceRecord() { return GetRace(currentRace); }
    uint8_t GetRaceClassGroup(uint8_t race);
    int16_t GetRaceMember(uint8_t race, uint8_t slot) const { return raceTable.GetMember(race, slot); }
    uint8_t GetNoOfRaces() const { return raceTable.GetRaceCount(); }
    RaceTable& GetRaceTable() { return raceTable; }
    uint8_t GetRaceSize(uint8_t group) const { return raceSortInfo.GetRaceSize(group); }
    RaceSortInfo& GetRaceSortInfo() { return raceSortInfo; }
    // Race 255: every booked driver in booking order; 0..19: the race's drivers in slot order.
    void GetRaceDrivers(std::vector<Driver*>& drivers, uint8_t race) const;
    // Drivers placed in a race whose current crystal is that one, race by race, slot by slot.
    void GetCrystalDrivers(std::vector<Driver*>& drivers, uint8_t crystal) const;
    // Every driver's race and slot none, and the race table cleared: nothing has run in it, and no
    // final's overall result is made.
    void ClearRaces();

    // ---- drivers
    // Books a copy of the record and places it in its race (with a crystal) as MoveDriverToRace
    // does: a driver who held the place is left booked without one. A booking refused, the place's
    // refusals among them, books nothing.
    Driver& AddDriver(const Driver& record);
    // Code 30 while its race runs.
    void RemoveDriver(uint16_t member);
    bool IsDriverBooked(uint16_t member) const;
    // UnknownMemberException above 4095, then as GetBookedDriver.
    Driver& GetDriver(uint16_t member);
    // Code 5 when not booked.
    Driver& GetBookedDriver(uint16_t member);
    const Driver& GetBookedDriver(uint16_t member) const;
    uint16_t GetNoOfDrivers() const { return static_cast<uint16_t>(drivers.size()); }
    Driver& GetDriverByIndex(uint16_t index);
    uint16_t CountDriversInClass(uint8_t classIndex) const;
    // By the archive member's transponder or the meeting transponder; 0 when none.
    uint16_t FindMemberByTransponder(uint32_t transponder) const;
    // A crystal that is none or not the member's own is replaced by the allocation's choice.
    uint8_t RefreshDriverCrystal(uint16_t member);
    // CrystalBlockedException, or CrystalInUseException naming who has it in the driver's race.
    void SetDriverCrystal(uint16_t member, uint8_t crystal);
    // A driver placed in a race with no crystal though the member has one to use: the allocation
    // could not keep it apart from the crystals of its race.
    static bool IsLeftWithoutCrystal(const Driver& driver);
    // Every such driver, race by race, slot by slot.
    void GetDriversLeftWithoutCrystal(std::vector<Driver*>& drivers) const;
    // Moves the unknown results of that transponder in the driver's race into its rounds; an empty
    // one is taken off the list and leaves the driver's result as it was. A next race to run left with
    // only drivers who raced gives way, as after a move.
    void AssignUnknownResults(uint16_t member, uint32_t transponder);
    void GetUnknownResults(uint8_t race, std::vector<UnknownResult*>& results) const;
    UnknownResult& FindOrAddUnknownResult(uint32_t transponder, uint8_t race, uint8_t round);
    // One car's result of the race just run, into the current meeting round: the member's round
    // result, or for member 0 the transponder's unknown result (listed though it made no lap). A car
    // that made a lap replaces what is held there; one that made none leaves it as it was.
    void StoreRaceResult(uint16_t member, uint32_t transponder, uint8_t race, const RaceResult& result);
    uint16_t GetNoOfUnknownResults() const { return static_cast<uint16_t>(unknownResults.size()); }

    // ---- seeding and driver orderings, defined with the seeding (RaceSeeding.cpp); order is a DriverOrder
    uint8_t GetSortState();
    // New heats in a round begun that leave nobody to race in it end the round, which is told. A sort
    // that would find no driver to place is refused before anything changes.
    void SortRaces();
    uint8_t CalculateRaces(uint8_t group, uint8_t raceSize, bool consistent, uint8_t order, uint8_t phase,
                           std::vector<Driver*>& groupDrivers, uint8_t (&sizes)[cMaxNoOfRaces]);
    void GenerateRaces(uint8_t group, uint8_t raceSize, uint8_t order, bool consistent);
    uint16_t GetSortedClassGroupDrivers(uint8_t group, uint8_t order, uint8_t phase, std::vector<Driver*>& list);
    void GetClassGroupDrivers(uint8_t group, uint8_t order, std::vector<Driver*>& list);
    DriverSorter MakeDriverSorter(uint8_t order, uint8_t race, uint8_t round);
    // A null memberTypes keeps every member type.
    void SortDrivers(uint8_t order, std::vector<Driver*>& list, uint8_t race, uint8_t round, const ClassSet& classes,
                     uint8_t formula = DriverFilter::cAny,
                     const std::array<uint8_t, DriverFilter::cMemberTypeCount>* memberTypes = nullptr);
    void GetSortedDrivers(uint8_t order, std::vector<Driver*>& list, uint8_t race, uint8_t round, uint8_t archiveClass,
                          uint8_t formula = DriverFilter::cAny,
                          const std::array<uint8_t, DriverFilter::cMemberTypeCount>* memberTypes = nullptr);
    void ListDrivers(uint8_t order, std::vector<Driver*>& list, uint8_t race, uint8_t round, uint8_t archiveClass,
                     uint8_t formula = DriverFilter::cAny);
    // Refused before anything changes: code 30 for a place or a driver of the running race, and the class
    // of a member seated in a race that would take its group from him with no group to give (a damaged file).
    // A move, a cleared place and an unbooking (RemoveDriver) that empty a race forget what ran there;
    // when they, or results given (AssignUnknownResults), leave the next race to run with nothing to
    // run, the next race to run takes its turn, and a round so ended is told (SetReachedCallback).
    void MoveDriverToRace(uint8_t race, uint8_t slot, uint16_t member, CarPosition& previous, bool allocateCrystal);
    void ClearRaceSlot(uint8_t race, uint8_t slot);
    // The races take the order given (RaceTable::Reorder), except that the races already run in this
    // round keep their places; the current race becomes the first of the new order still to run. An
    // order that moves no race changes nothing. Code 30 while a race runs.
    void ReorderRaces(const uint8_t (&order)[cMaxNoOfRaces]);
    void RememberDriverCrystals();
    void GetStartOrder(uint8_t (&order)[Race::cMaxNoOfCars], uint8_t (&slotToPosition)[Race::cMaxNoOfCars]);
    uint8_t GetQualifyingTieBreak1() const;
    uint8_t GetQualifyingTieBreak2() const;
    uint8_t GetFinalTieBreak1() const;
    uint8_t GetFinalTieBreak2() const;

    // ---- rounds and the race timer
    uint8_t GetRoundsInPhase() const;
    // The current round lies past the rounds of the phase: nothing is left to run in it.
    bool IsPhaseOver() const { return currentRound >= GetRoundsInPhase(); }
    // InvalidRoundException, then InvalidRaceException.
    void CheckCurrentRaceAndRound() const;
    void CheckRaceAndRound(uint8_t race, uint8_t round) const;
    void SetCurrentRaceAndRound(uint8_t race, uint8_t round);
    // InvalidRaceException (race count) when not below the race count.
    void SetCurrentRace(uint8_t race);
    // The next round, beginning with its first race not yet run; a round whose races have all run
    // (the race select ran them) is passed over.
    void NextRound();
    void StartFinals();
    // Index into a driver's round results: the qualifying rounds first, then the final legs.
    uint8_t GetCurrentMeetingRound() const;
    // A driver raced in a meeting round when he holds a result of it, or sat in a heat of it whose end
    // stored results, whatever his car did.
    bool HasDriverRacedInRound(const Driver& driver, uint8_t meetingRound) const;
    // The race has run in the current round: its end stored its results there, or it has drivers and
    // each of them raced in the round, which leaves nobody to race in it. False for an empty race and
    // once the phase's rounds are over.
    bool HasRaceRunInRound(uint8_t race) const;
    // The same of a round of the current phase, counted from 0; false past the phase's rounds.
    bool HasRaceRunInRound(uint8_t race, uint8_t round) const;
    bool HasAnyRaceRunInRound() const;
    // The finals through the last leg in force, of several, bit r for race r: those that have run there
    // (HasRaceRunInRound), and once it is over every final with drivers; none outside the finals or with
    // one leg. Each one's overall result over its legs falls due once it is among them, whatever brought
    // it there, and is made once (TakeOverallFinalsDue):
    // - a heat's end in that leg runs its final; one run there again falls due anew;
    // - final rounds cut to the leg under way bring the finals run in it so far, cut to the leg now next
    //   every final; raised, they leave none until the new last leg runs them;
    // - a move, a cleared place, an unbooking, results given or typed in may leave a final of that leg
    //   with only drivers who raced there, which brings it, as does a driver placed into an empty final
    //   once the leg is over; an emptied final leaves them;
    // - a re-sort makes the finals anew, bringing each whose drivers all raced in the leg; a reorder moves
    //   none of them.
    uint32_t GetFinalsThroughLastLeg() const;
    // The finals whose overall result falls due, for the automatic output to make: those through the last
    // leg in force whose result has not been made since they joined them, and the final `runAnew` whose
    // end ran it there again; from then on they count as made. At a heat's end, and once an operator's
    // change is made (SetReachedCallback).
    uint32_t TakeOverallFinalsDue(uint8_t runAnew = cNone);
    // A race of the table with drivers that has not run in the current round; an empty race has
    // nothing to run.
    bool IsRaceToRun(uint8_t race) const;
    // The first race from `from` on that is to run; none when no race is.
    uint8_t GetFirstRaceToRun(uint8_t from) const;
    // After the current race: the next race to run, else the first one before it; none when the
    // round has none left.
    uint8_t GetNextRaceToRun() const;
    // The next race to run becomes the current race; with none left, the next round begins.
    void MoveToNextRaceToRun();
    // The current race's end stored its results: it ran in the round, and each of its drivers raced.
    void SetCurrentRaceRun();
    // After a load of a file that does not keep what has run: the races before the current race that
    // hold a result of the round ran in it, and their drivers raced.
    void RecallRacesRun();
    uint16_t GetCurrentRaceGap();
    // EmptyRaceException for a race with no drivers; code 40 when the race's class timing is not complete.
    void CheckCurrentRaceTimes() { CheckRaceTimes(currentRace); }
    void CheckRaceTimes(uint8_t race);
    RaceDuration GetRaceLength(uint8_t race);
    RaceDuration GetCurrentRaceLength() { return GetRaceLength(currentRace); }
    uint8_t GetCurrentMinLap();
    uint8_t GetCurrentLastLap();
    uint8_t GetCurrentStartType();
    uint8_t GetCurrentResultType() const;
    uint8_t GetCurrentRaceCarCount();
    // Code 11 without races; the race before the current one, wrapping to the last.
    uint8_t GetPreviousRace() const;
    // Locks the current race, its drivers and members, its class timing and the archive.
    void StartRace();
    void EndRace();

    // ---- titles and texts (by value: the race timer's threads ask for them too)
    std::string GetTitle() const;
    std::string GetCurrentRaceTitle();
    std::string GetRaceListTitle(uint8_t race, uint8_t phase);
    void GetRaceTitle(uint8_t race, uint8_t meetingRound, std::string& title, std::string& subtitle);
    std::string GetRaceClassText(uint8_t race);
    std::string GetQualifyingResultsTitle(uint8_t round) const;
    std::string GetOverallFinalsTitle() const;
    std::string GetQualifyingTypeText() const;
    void GetFinalsCountingText(std::string& counting, std::string& tieBreaks) const;
    // "" for a tie-break out of range (after its failed check).
    static std::string GetTieBreakName(uint8_t tieBreak);
    static bool IsLapsTimeTieBreak(uint8_t tieBreak);

private:
    // The meeting and template files read and write the members as they stand.
    friend class MeetingFile;

    static OwnerCallbacks callbacks;

    void ClearMembers(bool keepFiles, uint8_t defaultRulesType);
    void IndexDriver(uint16_t member, size_t position);
    // AddDriver without telling the listeners, for a change that tells them once it is done.
    Driver& BookDriver(const Driver& record);
    // Through PlaceDriver, with a crystal; nothing past the table.
    void PlaceNewDriver(Driver& driver, uint8_t race, uint8_t slot);
    void CheckNotRunning() const;
    // A round of the current phase as a meeting round: the final legs follow the qualifying rounds.
    uint8_t MeetingRoundOf(uint8_t round) const;
    // MoveDriverToRace and ClearRaceSlot without their consequences for what runs next, for a sort and a booking.
    void PlaceDriver(uint8_t race, uint8_t slot, uint16_t member, CarPosition& previous, bool allocateCrystal);
    // Every refusal of placing the member there, booked or to be booked, so that a refused placing changes nothing.
    void CheckPlacing(uint8_t race, uint8_t slot, uint16_t member) const;
    // A car slot of the race that runs, whose cars and drivers are locked.
    bool IsRunningPlace(uint8_t race, uint8_t slot) const;
    // The place's race keeps its class group once the place and the driver's own are emptied: it has a
    // group and a car besides; a race left empty is cleared, and its next driver gives it his group.
    bool KeepsClassGroup(const CarPosition& place, const CarPosition& own) const;
    void EmptySlot(uint8_t race, uint8_t slot);
    // Every booked driver's results and the unknown results of meeting rounds first..end-1; none when
    // first is not below end.
    void DropRoundResults(uint8_t first, uint8_t end);
    // The race ran in that meeting round, and each of its drivers raced there.
    void MarkRaceRun(uint8_t meetingRound, uint8_t race);
    // How far the meeting has come towards its end: its phase goes on (or, having no rounds, ended
    // nothing), qualifying is over with finals to sort, or the meeting is over.
    enum class EndReached : uint8_t { None, FinalsToSort, MeetingOver };
    EndReached GetEndReached() const;
    // The next race as the operator's change (a move, a cleared place, an unbooking, a result given, a
    // re-sort, a change of the rounds) finds it: whether it gives way once it has nothing to run (it
    // was to run, or the phase was over; a race the race select chose to run again stays), the round,
    // the end reached, and its members by car slot, none past the phase's rounds.
    struct NextRaceState {
        bool givesWay;
        uint8_t round;
        EndReached end;
        std::vector<int16_t> lineUp;
    };
    NextRaceState NoteNextRace() const;
    // The next race is past the table or has no drivers.
    bool IsCurrentRaceEmpty() const;
    void ForgetIfEmptied(uint8_t race);
    // The races of the table that hold a car, bit r for race r.
    uint32_t GetRacesWithCars() const;
    // The one step after that change: the next race gives way when nothing is left to run in it, and the
    // listeners are told when the next race or its drivers changed, so that the race screen shows them,
    // neither while a race runs; what the change reached is told.
    void AfterChange(const NextRaceState& before);
    void GiveWayIfNothingToRun(const NextRaceState& before);
    // What the change reached, when it reached anything: the round the meeting was in before it, once the
    // meeting has left it; the phase's end, once the change brought it nearer its end (with that round,
    // or with rounds cut to the round now next); the finals' overall results due.
    void TellIfEnded(const NextRaceState& before);
    // TooManyRoundsException for more than 15 rounds in all.
    static void CheckRoundsTotal(uint8_t qualifying, uint8_t final);
    // The last of meeting rounds first..end-1 that has begun, counted from 1; 0 when none has.
    uint8_t LastRoundBegun(uint8_t first, uint8_t end) const;
    // Both counts, each changed one with its rounds to count, more than 15 in all refused, and the finals
    // tie-breaks that the rules type sets for several legs; nothing dropped or told, as a load reads them.
    void LoadRounds(uint8_t qualifying, uint8_t final);
    void StoreRounds(uint8_t qualifying, uint8_t final);
    void SetFinalsTieBreaksForRules();
    // Stores a changed value and marks the meeting modified; true when it changed.
    bool StoreDetail(uint8_t& field, uint8_t value);
    // The class whose timing a race uses: the race's group's times-from class (255 when none).
    uint8_t TimesFromOfRace(uint8_t race);
    // InvalidValueException ("class", class + 1) when the race has no timing class.
    ClassTiming& TimingOfRace(uint8_t race);
    std::string FinalTitle(const Race& race) const;
    // Final A, B and C have their own lengths; D and every later letter (and none) the D length.
    static const RaceDuration& FinalLength(const ClassTiming& timing, char letter);
    static uint8_t FinalLetterOfRace(uint8_t race);
    static void OnArchiveFileName(const char* path);

    char date[cDateSize] = {};
    char description[cDescriptionSize] = {};
    char archiveFileName[cFileNameSize] = {};
    char championshipFileName[cFileNameSize] = {};
    uint8_t qualifyingRounds = 0;
    uint8_t finalRounds = 0;
    uint8_t qualifyingRoundsToCount = 0;
    uint8_t finalRoundsToCount = 0;
    uint8_t qualifyingType = QualifyingType_FastestTime;
    uint8_t reservedByte = 0;
    uint8_t finalTieBreak1 = 1;
    uint8_t finalTieBreak2 = 0;
    uint8_t currentRace = 0;
    uint8_t currentRound = 0;
    uint8_t phase = MeetingPhase_Qualifying;
    ClassTiming classTimings[cMaxNoOfClasses];
    // Owned one by one, so that the Driver pointers handed out stay valid while others are booked.
    std::vector<std::unique_ptr<Driver>> drivers;
    // The drivers of the meeting last cleared, their blocks kept for the next load to read into.
    SpareBlocks<Driver> spareDrivers;
    RaceTable raceTable;
    RacesRun racesRun;
    std::vector<std::unique_ptr<UnknownResult>> unknownResults;
    ClassGroup classGroups[cMaxNoOfClassGroups];
    RaceSortInfo raceSortInfo;
    uint8_t trackNumber = 0;
    uint8_t interRoundGap = 0;
    uint8_t rulesType = 0;
    Mutex* pFileMutex = nullptr;
    char fileName[cFileNameSize] = {};
    uint8_t runningRace = cNone;
    // The class timing locked by StartRace, unlocked by EndRace whatever the group says by then.
    uint8_t lockedTimingClass = cNone;
    ArchiveState state{callbacks};
    uint16_t driverIndex[cIndexSize];
    std::vector<Listener> listeners;
    Action pfSortFinalsNow;
    Action pfUpdatePointsNow;
    ReachedCallback pfReached;
    // By the number of final rounds, the finals through that last leg whose overall result has been made
    // (TakeOverallFinalsDue): none once the races are made anew or the meeting is emptied; after a load all
    // of the rounds in force, as the file was saved once they were made. Kept while the rounds change: legs
    // raised and cut to a leg again leave its results as they were, with nothing run past it.
    std::array<uint32_t, cMaxNoOfMeetingRounds + 1> overallFinalsMade{};
};

extern Meeting gMeeting;
