/*
 * Prints practice results, either as one ranked table of several drivers or as a report on one
 * driver. Both use the same table writer with different column sets, and the single-driver report
 * adds a grid of lap times below it. The grid is sized from the space the device reports at that
 * moment, so it has to come after the table.
 */
#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/DriverPracticeData.h"
#include "output/reports/CellTexts.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// The member number is signed, so it is tested for a positive value before the cast; -1 would
// otherwise become 65535. A driver not in the archive or without a class gives an empty text.
std::string PracticeClassName(const DriverPracticeData& record) {
    int16_t number = record.GetMemberNo();
    if (number <= 0 || !gArchive.MemberExists(static_cast<uint16_t>(number)))
        return "";
    uint8_t classIndex = gArchive.GetMember(static_cast<uint16_t>(number)).GetClass();
    return classIndex == ArchiveMember::cNone ? "" : gArchive.GetClassName(classIndex);
}

// Returns the text and leaves writing to the caller, so every selected field yields exactly one
// cell. The rank is zero-based: 0 prints as 1.
std::string PracticeCell(uint8_t id, const DriverPracticeData& record, size_t rank) {
    switch (id) {
    case 1: return std::to_string(rank + 1);
    case 3: return record.GetName();
    case 4: return std::to_string(record.GetLapCount());
    case 5: return record.FormatBestRun();
    case 11: return HundredthsText(static_cast<int32_t>(record.GetBestLap()));
    case 27: return PracticeClassName(record);
    default: CheckAssertion(false, "false", __FILE__, __LINE__); return "";
    }
}

}  // namespace

void ResultsOutput::WritePracticeTable(const std::vector<const DriverPracticeData*>& records,
                                       const PrintFieldSet& columns) {
    // The round bounds stay at cNoRound, so the column set must not contain the round fields 16,
    // 17 or 18.
    ResultsTableSpec tableSpec;
    tableSpec.columns = columns;
    device->StartTable(static_cast<uint16_t>(records.size()), "");
    WriteHeaderRow(tableSpec);
    // Records are printed in the order given, and the index is the rank, so the caller must sort
    // them first.
    for (size_t rank = 0; rank < records.size(); rank++) {
        device->StartRow();
        for (int at = 0; at < ePrintFieldCount; at++) {
            auto id = static_cast<uint8_t>(device->GetPrintFieldAt(at));
            if (id != 0 && columns.IsSet(id))
                Cell(id, PracticeCell(id, *records[rank], rank));
        }
        device->EndRow(false);
    }
    device->EndTable();
}

bool ResultsOutput::OutputPracticeSummary(const OutputTarget& target,
                                          const std::vector<const DriverPracticeData*>& records) {
    ReportHeadings headings;
    headings[1] = "Practice Results";
    return RunReport(target, headings, nullptr, true, [&] {
        PrintFieldSet columns;
        AddPrintFields(columns, {1, 3, 27, 4, 5, 11});
        WritePracticeTable(records, columns);
    });
}

bool ResultsOutput::OutputPracticeDriver(const OutputTarget& target, const DriverPracticeData& record) {
    ReportHeadings headings;
    headings[0] = "Practice Results";
    headings[2] = record.GetName();
    return RunReport(target, headings, nullptr, true, [&] {
        PrintFieldSet columns;
        // Place and name are left out, as the table has a single row and the name stands in the
        // headings.
        AddPrintFields(columns, {4, 5, 11});
        WritePracticeTable({&record}, columns);
        WritePracticeLapTable(record);
    });
}

// Lap and time pairs across the page, each pair holding a multiple of ten laps down the page.
void ResultsOutput::WritePracticeLapTable(const DriverPracticeData& record) {
    int columns = device->GetColumnsThatFit(9);
    int lines = device->GetLinesLeft();
    // At least one pair and a line below the heading are needed. The test comes before
    // StartLapTable, so leaving here opens no table.
    if (columns < 2 || lines < 2)
        return;
    device->StartLapTable();
    // An odd column stays unused: seven columns make three pairs.
    int pairs = columns / 2;
    // One line goes to the heading and the rest is rounded down to a multiple of ten: 47 lines
    // give 46 / 10 * 10 = 40 rows, and 10 lines give 0.
    int rowsPerPair = (lines - 1) / 10 * 10;
    int laps = record.GetLapCount();
    int rows = rowsPerPair == 0 ? 0 : std::min(laps, rowsPerPair);
    // Rounds up to whole pairs, limited to those that fit: 95 laps at 40 rows need (95 + 39) / 40
    // = 3. The zero test also prevents a division by zero.
    int pairsUsed = rowsPerPair == 0 ? pairs : std::min((laps + rowsPerPair - 1) / rowsPerPair, pairs);
    device->StartHeaderRow();
    for (int pair = 0; pair < pairsUsed; pair++) {
        Cell(9, "Lap", true);
        Cell(9, "Time", true);
    }
    device->EndHeaderRow(false);
    for (int row = 0; row < rows; row++) {
        device->StartRow();
        for (int pair = 0; pair < pairsUsed; pair++) {
            // Laps run down a pair before moving to the next. With 40 rows, row 4 holds indexes 4,
            // 44 and 84, printed as laps 5, 45 and 85. More than one pair is used only if the laps
            // exceed rowsPerPair, so rows is then the full height.
            int lap = pair * rows + row;
            // The index only grows with the pair, so nothing further right in this row can hold a
            // lap: with 95 laps, row 20 stops at index 100.
            if (lap >= laps)
                break;
            Cell(9, std::to_string(lap + 1));
            Cell(9, HundredthsText(static_cast<int32_t>(record.GetLap(static_cast<uint16_t>(lap)))));
        }
        device->EndRow(false);
    }
    device->EndLapTable();
}
