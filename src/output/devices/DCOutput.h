#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/devices/BasicOutput.h"
#include "output/devices/HeldTable.h"
#include "platform/qt/DrawingSurface.h"

// What starts a new page when the layout runs past the end of one (the printer).
class PageControl {
public:
    virtual ~PageControl() = default;
    virtual bool NewPage() = 0;
    // Lays the pages out landscape from the next one on; true when the page under way turned as
    // well (nothing is drawn on the job yet).
    virtual bool TurnToLandscape() = 0;
};

// Lays a report out on a page: a pen position, seven text styles, tables of print-field cells,
// page breaks, rules, lap charts and sheets of envelope labels. Every length comes from the
// surface's own resolution and font metrics. A table is held until its end and then fitted to the
// page: columns as wide as their texts, then narrower gaps, then a smaller font down to a legible
// floor, then the rest of the report on landscape pages; only a row that fits none of these
// continues on further lines. The heading block waits for the first table, so that a report
// turned at its first table is landscape from its top.
class DCOutput : public BasicOutput {
public:
    explicit DCOutput(PageControl& pageControl) : pageControl(pageControl) {}

    // The surface of the job under way; null when there is none.
    void SetSurface(DrawingSurface* drawingSurface) { surface = drawingSurface; }
    void SetMargins(int32_t topMm, int32_t leftMm) { topMarginMm = topMm, leftMarginMm = leftMm; }

    bool StartJob(const ReportHeadings& headings, const std::vector<const char*>* tableTitles,
                  const char* fileName, uint8_t copies, bool footer) override;
    bool EndJob() override;
    void StartTable(uint16_t rowCount, const char* caption) override;
    void EndTable() override;
    void StartLapTable() override;
    void EndLapTable() override { EndTable(); }
    void StartHeaderRow() override;
    void EndHeaderRow(bool ruled) override { EndRow(ruled); }
    void StartRow() override;
    void EndRow(bool ruled) override;
    bool StartGraph(const GraphFrame& frame) override;
    void EndGraph() override { y = belowGraph; }
    void DrawGraphLine(const GraphLine& line) override;
    void StartLabels() override;
    void EndLabels() override { inLabels = false; }
    void SelectLabel(int column, int row) override;
    void StartLabelLine() override { x = labelLeft; }
    void EndLabelLine() override { EmptyLine(); }
    void AddLabelFooter(const char* text) override;
    void SetWrapColumn() override;
    bool AddCell(uint8_t id, const char* text, bool bold) override;
    bool AddText(const char* text, uint8_t style, bool italic, uint8_t horizontal, uint8_t vertical,
                 bool verticalText) override;
    int GetColumnsThatFit(int id) override;
    int GetLinesLeft() override;

protected:
    // The page starts afresh (after the page control began a new one).
    void ResetPage();
    DrawingSurface* surface = nullptr;

private:
    // The font and gap a held table is laid out in.
    struct TableFit {
        int points;
        std::vector<int> widths;
        int gap;
        bool wrap;
    };

    void SelectStyle(uint8_t style, bool italic = false, bool vertical = false, int points = 0);
    int LineHeight() const { return metrics.height + metrics.externalLeading; }
    int StyleLineHeight(uint8_t style);
    bool DrawAt(int atX, int atY, const std::string& text, uint8_t horizontal);
    void EmptyLine() { DrawTextLine("", TextStyle_Body, false, TextAlignment_Left, TextAlignment_Top, false); }
    void Rule();
    int RuleHalf() const { return static_cast<int>(0.4 * LineHeight()); }
    bool DrawTextLine(const char* text, uint8_t style, bool italic, uint8_t horizontal, uint8_t vertical,
                      bool verticalText);
    void ReadResolution();
    int MmX(double mm) const { return static_cast<int>(mm * 10 * pixelsPerTenthMmX); }
    int MmY(double mm) const { return static_cast<int>(mm * 10 * pixelsPerTenthMmY); }
    int GraphX(int32_t v) const;
    int GraphY(int32_t v) const;

    HeldTable& Held();
    // Draws what waits: the heading block and a held table.
    void Flush();
    void FlushTable();
    void FlushHeadings();
    void LayOutTable(const HeldTable& table);
    std::optional<TableFit> FitTable(const HeldTable& table, int room);
    TableFit WrappedFit(const HeldTable& table);
    std::vector<int> ColumnWidths(const HeldTable& table, int points);
    int TableHeight(const HeldTable& table, const TableFit& fit, const std::vector<HeldTable::Placement>& placed);
    void DrawRow(const HeldTable& table, const HeldTable::Row& row, const TableFit& fit,
                 const std::vector<HeldTable::Placement>& placed);
    static int RowLines(const HeldTable& table, const HeldTable::Row& row,
                        const std::vector<HeldTable::Placement>& placed);
    void TurnToLandscape();
    void SetPageSize();

    PageControl& pageControl;
    float pixelsPerTenthMmX = 0, pixelsPerTenthMmY = 0;
    bool footer = false;
    int32_t labelWidth = 0, labelHeight = 0, columnGap = 0, rowGap = 0;
    int32_t originX = 0, originY = 0;
    int32_t labelTop = 0, labelLeft = 0;
    int32_t graphXMax = 0, graphYMax = 0;
    int32_t belowGraph = 0, plotTop = 0, plotLeft = 0, plotBottom = 0, plotWidth = 0, plotHeight = 0;
    bool downward = false;
    uint16_t tablesOnPage = 0;
    DrawingSurface::TextMetrics metrics{};
    int32_t y = 0, x = 0;
    int32_t pageHeight = 0, pageWidth = 0;
    int32_t topMarginMm = 0, leftMarginMm = 0;
    int32_t topMargin = 0, leftMargin = 0;
    ReportHeadings headings;
    bool headingsPending = false;
    std::optional<HeldTable> held;
    bool inLabels = false;
    bool landscape = false;
};
