#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/records/ArchiveState.h"
#include "model/championship/ChampTable.h"
#include "model/records/RecordBytes.h"

class RecordReader;

// How the final legs of a meeting score.
enum ChampMultiLegMode : uint8_t {
    ChampMultiLegMode_Keep = 0,     // as a command's argument: keep the stored mode
    ChampMultiLegMode_Overall = 1,  // one round from the overall final result
    ChampMultiLegMode_PerLeg = 2,   // one round per final leg
};

// Which parts of a meeting score, as the screen offers them.
enum ChampPointsFor : uint8_t {
    ChampPointsFor_Qualifying = 0,
    ChampPointsFor_Finals = 1,
    ChampPointsFor_Both = 2,
};

// A season of meetings and its .kch file: the archive whose members it ranks, its rules, and one
// points table per archive class and per class and formula. One global instance, gChampionship,
// used on the user-interface thread.
class Championship {
public:
    static constexpr uint8_t cMaxNoOfClasses = 12;
    static constexpr uint8_t cMaxNoOfFormulas = 4;
    static constexpr uint8_t cMaxNoOfMemberTypes = 20;
    static constexpr uint8_t cMaxNoOfRounds = DriversPoints::cMaxNoOfRounds;
    static constexpr size_t cMaxDescriptionLength = 64;
    static constexpr size_t cMaxFileNameLength = 1024;

    using MemberTypes = std::array<uint8_t, cMaxNoOfMemberTypes>;
    // Receives the tables to print or export with the rules they are ranked and shown by.
    using TablesOutput = std::function<void(const std::vector<PrintableChampTable>& tables, uint8_t roundsToCount,
                                            uint8_t noOfRounds, uint8_t columnMode, uint8_t tieBreak)>;

    Championship();
    Championship(const Championship&) = delete;
    Championship& operator=(const Championship&) = delete;

    // ---- state and file
    bool IsLoaded() const { return state.IsLoaded(); }
    bool IsModified() const { return state.IsModified(); }
    uint8_t GetState() const { return state.Get(); }
    void MarkModified() { state.MarkModified(); }
    void MarkSaved() { state.MarkSaved(); }
    // The tables' change hook: a change marks gChampionship modified.
    static void OnTableChanged(bool saved);

    // Empties the championship to state none; tell passes the emptied file name to the meeting.
    void Reset(bool tell);
    // Asks through the save-query callback when modified, then Reset.
    void Close(bool tell);
    // An empty, modified championship over the archive's current file.
    void New();

    // Code 23 for a path over 1024 characters; tell passes it to the loaded meeting.
    void SetFileName(const char* path, bool tell);
    bool HasFileName() const { return fileName[0] != 0; }
    std::string GetFileName() const { return fileName; }

    // FileLoadException (path, 8) for a path without the "kch" extension, a file that cannot be
    // opened or is no championship (nothing touched), or one that fails once it is being read (the
    // championship is then reset). Loads the championship's archive; a failure there leaves the
    // championship loaded.
    void Load(const char* path, bool tell);
    // Nothing unless loaded and modified; code 29 without a file name.
    void Save();
    // Nothing unless loaded.
    void SaveAs(const char* path);
    // FileSaveException (path, 8) for a path without the "kch" extension or a failed write; the
    // old file and the save state stay as they were.
    void SaveFile(const char* path);

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    // Into a reset championship. Numbers of rounds beyond what a table holds are limited to it.
    uint32_t ReadRecord(RecordInput* file);
    // Passes over the record as ReadRecord takes it, for a load's kind check: a table may hold
    // more entries or fewer than the writer writes, as files of other layouts do, but never none.
    static void PassRecord(RecordInput* file);

    static void SetStateChangedCallback(StateChangedCallback callback) { callbacks.stateChanged = callback; }
    static void SetSaveQueryCallback(SaveQueryCallback callback) { callbacks.saveQuery = callback; }

    // ---- rules; each setter stores a changed value and marks the championship modified
    // At most 64 characters are kept.
    void SetDescription(const char* text);
    // At most 1024 characters are kept.
    void SetArchiveFile(const char* path);
    std::string GetDescription() const { return description; }
    std::string GetArchiveFile() const { return archivePath; }
    bool HasArchiveFile() const { return archivePath[0] != 0; }

    void SetPointsForQualifying(bool on);
    void SetPointsForFinals(bool on);
    void SetPointsFor(uint8_t pointsFor);
    bool GetPointsForQualifying() const { return pointsForQualifying != 0; }
    bool GetPointsForFinals() const { return pointsForFinals != 0; }
    void SetExtraPointForTQ(bool on);
    void SetExtraPointForAFinalWin(bool on);
    bool GetExtraPointForTQ() const { return extraPointForTQ != 0; }
    bool GetExtraPointForAFinalWin() const { return extraPointForAFinalWin != 0; }

    // InvalidValueException ("number of rounds", n) for 0, above 50 or below the next round;
    // lowers the rounds to count to n.
    void SetNoOfRounds(int32_t n);
    // InvalidValueException ("number of rounds", n) for 0, above 50 or above the number of
    // rounds; abilities follow when that option is on.
    void SetRoundsToCount(int32_t n);
    void SetTieBreak(uint8_t tieBreak);
    void SetMultiLegMode(uint8_t mode);
    void SetUpdateAbilities(bool on);
    uint8_t GetTieBreak() const { return tieBreak; }
    uint8_t GetMultiLegMode() const { return multiLegMode; }
    bool GetUpdateAbilities() const { return updateAbilities != 0; }
    uint8_t GetNoOfRounds() const { return noOfRounds; }
    uint8_t GetRoundsToCount() const { return roundsToCount; }
    uint8_t GetNextRound() const { return nextRound; }

    // Members of a type with a 0 flag earn no points.
    void SetMemberTypes(const MemberTypes& flags);
    MemberTypes GetMemberTypes() const { return memberTypes; }

    // "Best <n> Rounds To Count. Tie Break: " and the tie break's name.
    std::string GetRulesText() const;

    // ---- tables
    // InvalidValueException ("class", class + 1) from 12 on, ("formula", formula + 1) from 4 on.
    ChampTable& GetClassTable(uint8_t classIndex);
    ChampTable& GetFormulaTable(uint8_t classIndex, uint8_t formula);
    // The table's points for first place; abilities follow when that option is on.
    void SetClassTablePoints(uint8_t classIndex, int32_t points);
    void SetFormulaTablePoints(uint8_t classIndex, uint8_t formula, int32_t points);
    // Whether any class or formula table has a row of the member.
    bool HasRowOf(uint16_t member) const;
    // Any table of that kind in use.
    bool HasClassTables() const;
    bool HasFormulaTables() const;
    // The most one round of the table can give, under the championship's rules.
    uint16_t GetMaxRoundPoints(const ChampTable& table) const;
    // The member's percentage in the table over the rounds to count.
    uint8_t GetPercentage(const ChampTable& table, uint16_t member) const;
    // InvalidValueException ("round number", round + 1) from the number of rounds on and
    // ("number of points", points) above the table's maximum; without a table nothing is set.
    // Code 34 when the member has no row.
    void SetMemberPoints(uint16_t member, int32_t points, uint8_t round, ChampTable* table);

    // ---- scoring (the loaded meeting's results as one round, or one round per final leg)
    // Code 51 without a championship, NoMeetingException without a meeting,
    // InvalidValueException ("round number") from the number of rounds on. A mode of 0 keeps the
    // stored multi-leg mode. An error after the checks keeps the tables awarded so far. A driver
    // whose member is no longer in the archive scores nothing and the drivers behind him move up;
    // gives the archive numbers so passed over, in booking order.
    std::vector<uint16_t> AddRoundPoints(uint8_t round, bool updateAbilities, uint8_t multiLegMode);
    // "Points of archive no. 4, 7 passed over: no longer in the archive".
    static std::string PassedOverText(const std::vector<uint16_t>& members);
    void CalcClassTables(uint8_t round);
    void CalcFormulaTables(uint8_t round);
    // formula 255 takes every formula.
    void CalcTablePoints(ChampTable& table, uint8_t classIndex, uint8_t formula, uint8_t round);
    // Members of each class take their percentage in that class's table as ability.
    void UpdateAbilities();

    // ---- output
    // Each table with rows, headed by its class name (and " - F<n>" for a formula table).
    void AddClassTablesForOutput(std::vector<PrintableChampTable>& list);
    void AddFormulaTablesForOutput(std::vector<PrintableChampTable>& list);
    // When loaded, the chosen kinds of tables with the rules to the output.
    void OutputTables(const TablesOutput& output, bool classes, bool formulas, uint8_t columnMode);

private:
    using TableTest = std::function<bool(const ChampTable&)>;

    void ClearParts(bool tell);
    bool AnyClassTable(const TableTest& test) const;
    bool AnyFormulaTable(const TableTest& test) const;
    template <class Field, class Value>
    void Store(Field& field, Value value);
    // The text cut to the field; a change marks the championship modified.
    template <size_t N>
    void StoreText(char (&field)[N], const char* text);
    void CheckRound(uint8_t round) const;
    void CheckScorable() const;
    // Per-leg scoring needs a meeting of two legs or more; otherwise the overall result scores.
    bool ScoresPerLeg() const;
    void AwardRound(ChampTable& table, uint8_t classIndex, uint8_t formula, uint8_t round, uint8_t finalsOrder,
                    uint8_t finalsRound);
    void Award(ChampTable& table, uint8_t order, uint8_t meetingRound, uint8_t classIndex, uint8_t formula,
               uint8_t round, bool bonus);
    void UpdateAbilitiesWhenOn();
    void ReadTables(RecordReader& reader);
    // The archive the loaded file names, found beside that file when its stored path is not there.
    void LoadArchive(const std::string& championshipPath);
    static void OnArchiveFileName(const char* path);

    static inline OwnerCallbacks callbacks;

    char description[cMaxDescriptionLength + 1] = {};
    char archivePath[cMaxFileNameLength + 1] = {};
    uint8_t pointsForQualifying = 1;
    uint8_t pointsForFinals = 0;
    uint8_t extraPointForTQ = 0;
    uint8_t extraPointForAFinalWin = 0;
    uint8_t noOfRounds = 0;
    uint8_t roundsToCount = 0;
    uint8_t nextRound = 0;
    uint8_t tieBreak = ChampTieBreak_None;
    uint8_t multiLegMode = ChampMultiLegMode_Overall;
    uint8_t updateAbilities = 1;
    ChampTable classTables[cMaxNoOfClasses];
    ChampTable formulaTables[cMaxNoOfClasses][cMaxNoOfFormulas];
    MemberTypes memberTypes;
    char fileName[cMaxFileNameLength + 1] = {};
    ArchiveState state{callbacks};
};

extern Championship gChampionship;
