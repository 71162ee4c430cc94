/*
 * Turns the calls that lay out a report into lines of text appended to one vector, in the order
 * they come, so that a test can compare the sequence with the one it expects. Nothing is drawn.
 * What the device answers comes from public fields that a test may set before the run, and the two
 * layout queries answer from them without leaving a line.
 */
#pragma once

#include <string>
#include <vector>

#include "output/devices/BasicOutput.h"

// A device that logs every call the composer makes, one line a call ("Cell 3 Smith", "EndRow"),
// as a printer of a given width and depth would answer (columns across, lines left).
class RecordingOutput : public BasicOutput {
public:
    std::vector<std::string> calls;
    bool startResult = true;
    int columnsThatFit = 15;
    int linesLeft = 500;

    // The calls that begin with a prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) const;

    bool StartJob(const ReportHeadings& headings, const std::vector<const char*>* titles, const char* fileName,
                  uint8_t copies, bool footer) override;
    // The comma logs first and then answers true, so ending a job or starting a page never fails
    // here.
    bool EndJob() override { return Log("EndJob"), true; }
    bool NewPage() override { return Log("NewPage"), true; }
    void StartTable(uint16_t rows, const char* caption) override;
    void EndTable() override { Log("EndTable"); }
    void StartLapTable() override { Log("StartLapTable"); }
    void EndLapTable() override { Log("EndLapTable"); }
    void StartHeaderRow() override { Log("StartHeaderRow"); }
    void EndHeaderRow(bool ruled) override { Log(ruled ? "EndHeaderRow ruled" : "EndHeaderRow"); }
    void StartRow() override { Log("StartRow"); }
    // The suffix keeps both forms under one prefix: "EndRow" finds ruled and plain rows, "EndRow
    // ruled" the ruled ones alone.
    void EndRow(bool ruled) override { Log(ruled ? "EndRow ruled" : "EndRow"); }
    bool StartGraph(const GraphFrame& frame) override;
    void EndGraph() override { Log("EndGraph"); }
    void DrawGraphLine(const GraphLine& line) override;
    void StartLabels() override { Log("StartLabels"); }
    void EndLabels() override { Log("EndLabels"); }
    void SelectLabel(int column, int row) override;
    void StartLabelLine() override { Log("StartLabelLine"); }
    void EndLabelLine() override { Log("EndLabelLine"); }
    void AddLabelFooter(const char* text) override { Log(std::string("LabelFooter ") + text); }
    void SetWrapColumn() override { Log("SetWrapColumn"); }
    bool AddCell(uint8_t id, const char* text, bool bold) override;
    bool AddText(const char* text, uint8_t style, bool, uint8_t, uint8_t, bool) override;
    int GetColumnsThatFit(int) override { return columnsThatFit; }
    // Ending a row or starting a page leaves this unchanged, so a test of a full page has to set
    // linesLeft itself.
    int GetLinesLeft() override { return linesLeft; }

private:
    void Log(const std::string& call) { calls.push_back(call); }
};
