#pragma once

#include <cstdint>

#include "output/devices/BasicOutput.h"
#include "platform/qt/DrawingSurface.h"

// What starts a new page when the layout runs past the end of one (the printer).
class PageControl {
public:
    virtual ~PageControl() = default;
    virtual bool NewPage() = 0;
};

// Lays a report out on a page: a pen position, seven text styles, table cells by print-field
// widths, page breaks, rules, lap charts and sheets of envelope labels. Every length comes from
// the surface's own resolution and font metrics.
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
    void EndTable() override { EmptyLine(); }
    void StartLapTable() override {}
    void EndLapTable() override { EmptyLine(); }
    void StartHeaderRow() override;
    void EndHeaderRow(bool ruled) override;
    void StartRow() override;
    void EndRow(bool ruled) override;
    bool StartGraph(const GraphFrame& frame) override;
    void EndGraph() override { y = belowGraph; }
    void DrawGraphLine(const GraphLine& line) override;
    void StartLabels() override;
    void EndLabels() override {}
    void SelectLabel(int column, int row) override;
    void StartLabelLine() override { x = labelLeft; }
    void EndLabelLine() override { EmptyLine(); }
    void AddLabelFooter(const char* text) override;
    void SetWrapColumn() override { wrapColumn = x; }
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
    void SelectStyle(uint8_t style, bool italic = false, bool vertical = false);
    int LineHeight() const { return metrics.height + metrics.externalLeading; }
    int StyleLineHeight(uint8_t style);
    bool DrawAt(int atX, int atY, const char* text, uint8_t horizontal);
    void EmptyLine() { AddText("", TextStyle_Body, false, TextAlignment_Left, TextAlignment_Top, false); }
    void Rule();
    void ReadResolution();
    int MmX(double mm) const { return static_cast<int>(mm * 10 * pixelsPerTenthMmX); }
    int MmY(double mm) const { return static_cast<int>(mm * 10 * pixelsPerTenthMmY); }
    int GraphX(int32_t v) const;
    int GraphY(int32_t v) const;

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
    int32_t wrapColumn = 0;
    int32_t topMarginMm = 0, leftMarginMm = 0;
    int32_t topMargin = 0, leftMargin = 0;
};
