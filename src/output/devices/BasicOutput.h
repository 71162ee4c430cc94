#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/fields/PrintField.h"

class GraphLine;

// The four heading lines of a report (Windows-1252 bytes): normally the meeting title, the report
// title and two subtitles. Empty lines are not written.
using ReportHeadings = std::array<std::string, 4>;

// The seven text styles of free text, largest first.
enum TextStyle : uint8_t {
    TextStyle_Title = 0,
    TextStyle_Heading = 1,
    TextStyle_Caption = 2,
    TextStyle_SmallHeading = 3,
    TextStyle_BoldBody = 4,
    TextStyle_Body = 5,
    TextStyle_Small = 6,
};

enum TextAlignment : uint8_t {
    TextAlignment_Left = 0,
    TextAlignment_Right = 1,
    TextAlignment_Centre = 2,
    TextAlignment_Top = 3,
    TextAlignment_Bottom = 4,
    TextAlignment_Middle = 5,
};

// The frame of a lap chart as the composer hands it to a device.
struct GraphFrame {
    int32_t xMin, xMax, yMin, yMax;
    int lineCount;
    bool downward;        // y values grow downwards (place 1 at the top)
    uint8_t yLabelStyle;  // 1 integers, 2 hundredths shown as seconds with one decimal
    std::string xTitle, yTitle;
};

// One medium of the report composer. A report is one job: heading lines, tables of print-field
// cells, lap-time tables, charts, labels and free text.
class BasicOutput {
public:
    virtual ~BasicOutput() = default;

    // Opens the medium and writes the heading lines; false when the job cannot go on.
    virtual bool StartJob(const ReportHeadings& headings, const std::vector<const char*>* tableTitles,
                          const char* fileName, uint8_t copies, bool footer) = 0;
    // The name the next job goes by where the medium names its jobs (a printer's document); an
    // empty one leaves it to the headings.
    virtual void SetJobName(const std::string& name) { (void)name; }
    // Writes the footer when asked for, closes the medium; true on success.
    virtual bool EndJob() = 0;
    // Ends a job cut short by an error: the medium is closed and nothing half-written is kept.
    virtual void AbortJob() { EndJob(); }
    virtual bool NewPage() { return true; }
    virtual void StartTable(uint16_t rowCount, const char* caption) = 0;
    virtual void EndTable() = 0;
    virtual void StartLapTable() = 0;
    virtual void EndLapTable() = 0;
    virtual void StartHeaderRow() = 0;
    virtual void EndHeaderRow(bool ruled) = 0;
    virtual void StartRow() = 0;
    virtual void EndRow(bool ruled) = 0;
    // True when the device draws charts.
    virtual bool StartGraph(const GraphFrame& frame) = 0;
    virtual void EndGraph() = 0;
    virtual void DrawGraphLine(const GraphLine& line) = 0;
    virtual void StartLabels() {}
    virtual void EndLabels() {}
    virtual void SelectLabel(int column, int row) { (void)column, (void)row; }
    virtual void StartLabelLine() {}
    virtual void EndLabelLine() {}
    virtual void AddLabelFooter(const char* text) { (void)text; }
    // Where cells continue when a row is wider than the page.
    virtual void SetWrapColumn() {}
    virtual bool AddCell(uint8_t id, const char* text, bool bold) = 0;
    virtual bool AddText(const char* text, uint8_t style, bool italic, uint8_t horizontal, uint8_t vertical,
                         bool verticalText) = 0;
    virtual const PrintFieldDesc& GetPrintField(int id) { return ::GetPrintField(id); }
    virtual const char* GetPrintFieldHeading(int id) { return ::GetPrintFieldHeading(id); }
    virtual int GetPrintFieldAt(int position) { return ::GetPrintFieldAt(position); }
    // How many columns of this field fit across the page.
    virtual int GetColumnsThatFit(int id) { (void)id; return 15; }
    // How many lines of body text still fit on the page.
    virtual int GetLinesLeft() { return 500; }
};

// The product's web address, which ends the footers of pages and printouts.
constexpr const char* cProductWebAddress = "www.vantrel.org";
