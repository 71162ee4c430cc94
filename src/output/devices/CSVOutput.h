#pragma once

#include "output/devices/BasicOutput.h"
#include "output/devices/ExportFile.h"

// One CSV file per report: every cell quoted and followed by a comma, one line per row, an empty
// line after each table. Headings, captions and free text are not in the file.
class CSVOutput : public BasicOutput {
public:
    // Opens the file exactly by its name; FileSaveException (name, 0x40) when it cannot be made.
    bool StartJob(const ReportHeadings& headings, const std::vector<const char*>* tableTitles,
                  const char* fileName, uint8_t copies, bool footer) override;
    // False when nothing was open or any write failed.
    bool EndJob() override;
    void AbortJob() override { file.Discard(); }
    void StartTable(uint16_t, const char*) override {}
    void EndTable() override { EndLine(); }
    void StartLapTable() override {}
    void EndLapTable() override { EndLine(); }
    void StartHeaderRow() override {}
    void EndHeaderRow(bool) override { EndLine(); }
    void StartRow() override {}
    void EndRow(bool) override { EndLine(); }
    bool StartGraph(const GraphFrame&) override { return false; }
    void EndGraph() override {}
    void DrawGraphLine(const GraphLine&) override {}
    // A quote inside the text is doubled, so the cell stays one cell.
    bool AddCell(uint8_t id, const char* text, bool bold) override;
    bool AddText(const char*, uint8_t, bool, uint8_t, uint8_t, bool) override { return true; }

private:
    void EndLine();

    ExportFile file;
};
