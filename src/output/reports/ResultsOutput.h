#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/records/Bitmap.h"
#include "output/devices/BasicOutput.h"
#include "output/devices/CSVOutput.h"
#include "output/devices/HTMLOutput.h"
#include "output/devices/Printer.h"
#include "output/fields/OutputTarget.h"

class ArchiveMember;
class BasicResult;
class Driver;
class DriverList;
class DriverPracticeData;
class DriversPoints;
class Mutex;
class UnknownResult;
struct CPersonalBestResultList;
struct PrintableChampTable;

// The columns and rounds of one table.
struct ResultsTableSpec {
    static constexpr uint8_t cNoRound = 255;

    PrintFieldSet columns;
    uint8_t firstRound = cNoRound;
    uint8_t lastRound = cNoRound;
    std::string caption;
    bool ruled = false;
};

// Builds every printed, HTML and CSV report over one device per medium, picked from the report's
// target. It reads the model and never changes it. Reports run on the user-interface thread and
// on the thread that ended a race: each holds the composer's lock from the device's selection to
// the end of its job. One instance, gResultsOutput.
class ResultsOutput {
public:
    // Race listings: one row per car number, with empty rows for the numbers without a driver.
    static constexpr uint8_t cRowPerDriver = 0;
    static constexpr uint8_t cRowPerCarNumber = 2;

    ResultsOutput();
    ~ResultsOutput();
    ResultsOutput(const ResultsOutput&) = delete;
    ResultsOutput& operator=(const ResultsOutput&) = delete;

    // The device of a target kind; the printer takes its margins from the settings. Code 49
    // for any kind but 0, 2 and 3.
    BasicOutput& SelectOutput(uint8_t kind);
    // Puts another device in place of the one for a kind (a recording device in tests); null
    // puts the composer's own back.
    void ReplaceDevice(uint8_t kind, BasicOutput* device);
    Printer& GetPrinter() { return printer; }

    // ---- meeting reports
    bool OutputRaceResult(const OutputTarget& target, const DriverList& drivers, uint8_t race, uint8_t round,
                          uint8_t chartKind, bool lapTimes, bool improvement);
    bool OutputUnknownTransponders(const OutputTarget& target, uint8_t race, uint8_t round,
                                   const std::vector<UnknownResult*>& results, bool ruled);
    bool OutputQualifyingOverall(const OutputTarget& target, const std::vector<DriverList>& classes, uint8_t round,
                                 bool tieBreak);
    bool OutputDriverResults(const OutputTarget& target, uint8_t firstRound, uint8_t lastRound,
                             const DriverList& drivers);
    bool OutputStartOrder(const OutputTarget& target, const std::vector<DriverList>& heats, uint8_t round);
    bool OutputFinalOverall(const OutputTarget& target, const DriverList& drivers, uint8_t lastRound, bool tieBreak);
    bool OutputAllFinalsOverall(const OutputTarget& target, const std::vector<DriverList>& finals, uint8_t lastRound,
                                bool tieBreak);
    bool OutputRaceListing(const OutputTarget& target, const std::vector<DriverList>& races, uint8_t phase);
    bool OutputDriverList(const OutputTarget& target, const DriverList& drivers, const PrintFieldSet& extra);
    bool OutputAllRaceResults(const OutputTarget& target, uint8_t firstRound, uint8_t lastRound,
                              const std::vector<DriverList>& races, bool lapTimes, uint8_t chartKind);

    // ---- archive, label, practice, championship and personal-best reports
    bool OutputArchiveMembers(const OutputTarget& target, const std::vector<ArchiveMember*>& members);
    bool OutputMemberList(const OutputTarget& target, const std::vector<ArchiveMember*>& members);
    // lastPage 255: through the last page needed.
    bool OutputLabels(const OutputTarget& target, const std::vector<Driver*>& drivers, uint8_t firstPage,
                      uint8_t lastPage);
    bool OutputPracticeSummary(const OutputTarget& target, const std::vector<const DriverPracticeData*>& records);
    bool OutputPracticeDriver(const OutputTarget& target, const DriverPracticeData& record);
    // columnMode 1 shows the best rounds (B1..Bn), otherwise each round (R1..Rn).
    bool OutputChampionshipTables(const OutputTarget& target, const std::vector<PrintableChampTable>& tables,
                                  uint8_t roundsToCount, uint8_t noOfRounds, uint8_t columnMode, uint8_t tieBreak);
    bool OutputPersonalBests(const OutputTarget& target, const std::vector<CPersonalBestResultList>& lists);

    // The composer's section of the diagnostic dump: the printer's log.
    void Dump(FILE* file) const { printer.Dump(file); }
    // Puts that section into every dump; start-up calls it once the globals stand.
    void RegisterDumpSection();

private:
    struct ChosenResult;
    bool RunReport(const OutputTarget& target, const ReportHeadings& headings,
                   const std::vector<const char*>* titles, bool footer, const std::function<void()>& tables,
                   const char* jobName = "");

    // Tables and rows shared by the reports.
    void WriteHeadingCells(const ResultsTableSpec& tableSpec);
    void WriteDriverTable(const std::vector<Driver*>& drivers, const ResultsTableSpec& tableSpec, uint8_t rowMode);
    void WriteDriverRow(const Driver& driver, int position, bool tied, const ResultsTableSpec& tableSpec);
    ChosenResult ChooseResult(const Driver& driver, const ResultsTableSpec& tableSpec) const;
    bool WriteDriverCell(uint8_t id, const Driver& driver, const ChosenResult& chosen);
    bool WriteMemberCell(uint8_t id, const ArchiveMember& member);
    bool WritePositionCell(uint8_t id, int position, bool tied);
    void WriteRaceResult(const DriverList& drivers, uint8_t race, uint8_t round, uint8_t chartKind, bool lapTimes,
                         bool improvement);
    void WriteLapTable(uint8_t race, uint8_t round);
    void WriteRaceChart(uint8_t race, uint8_t round, uint8_t chartKind);
    void WriteFinalOverall(const DriverList& drivers, uint8_t lastRound, bool tieBreak);
    void WriteLabel(const Driver& driver);
    void WritePracticeTable(const std::vector<const DriverPracticeData*>& records, const PrintFieldSet& columns);
    void WritePracticeLapTable(const DriverPracticeData& record);
    void WriteChampionshipTable(const PrintableChampTable& entry, uint8_t roundsToCount, uint8_t noOfRounds,
                                uint8_t columnMode, uint8_t tieBreak);
    void WriteChampionshipRow(const DriversPoints& row, int position, bool tied, const PrintableChampTable& entry,
                              const ResultsTableSpec& tableSpec, uint8_t roundsToCount, uint8_t columnMode);
    void WritePersonalBestTable(const CPersonalBestResultList& list);
    // A bold heading cell per column in default order, then the heading row's end.
    void WriteHeaderRow(const ResultsTableSpec& tableSpec);
    bool Cell(uint8_t id, const std::string& text, bool bold = false);

    Printer printer;
    HTMLOutput html;
    CSVOutput csv;
    BasicOutput* replaced[4] = {};
    BasicOutput* device = nullptr;
    Mutex* mutex;
};

extern ResultsOutput gResultsOutput;
