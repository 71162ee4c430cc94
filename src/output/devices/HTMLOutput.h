#pragma once

#include <cstdint>
#include <string>

#include "output/devices/BasicOutput.h"
#include "output/devices/ExportFile.h"

// One HTML page per report, in the fixed skeleton the club's web site receives. Every text is
// escaped ("<", ">" and "&"), whatever its length.
class HTMLOutput : public BasicOutput {
public:
    // A name without a directory goes into the web output directory of the settings; the
    // directory is created when missing. FileSaveException (path, 0x40) when the page cannot be
    // made.
    bool StartJob(const ReportHeadings& headings, const std::vector<const char*>* tableTitles,
                  const char* fileName, uint8_t copies, bool footer) override;
    bool EndJob() override;
    void AbortJob() override { file.Discard(); }
    void StartTable(uint16_t rowCount, const char* caption) override;
    void EndTable() override;
    void StartLapTable() override;
    void EndLapTable() override;
    void StartHeaderRow() override;
    void EndHeaderRow(bool ruled) override;
    void StartRow() override;
    void EndRow(bool ruled) override;
    bool StartGraph(const GraphFrame&) override { return false; }
    void EndGraph() override {}
    void DrawGraphLine(const GraphLine&) override {}
    bool AddCell(uint8_t id, const char* text, bool bold) override;
    bool AddText(const char* text, uint8_t style, bool italic, uint8_t horizontal, uint8_t vertical,
                 bool verticalText) override;

    // The path a page of that name is written to: "\" of names stored by the old program
    // separates folders as "/" does.
    static std::string PagePath(const char* fileName);
    static std::string Escape(const char* text);

private:
    bool Write(const std::string& text) { return file.Write(text); }
    bool WriteStyled(const char* text, uint8_t style);

    ExportFile file;
    uint16_t tableCount = 0;
    int32_t anchorBase = 0;
    bool footer = false;
};
