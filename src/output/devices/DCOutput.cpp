#include "output/devices/DCOutput.h"

#include <algorithm>
#include <string>

#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "runtime/NumberFunctions.h"
#include "runtime/TextFunctions.h"

namespace {

struct StyleFont {
    int points;
    bool bold;
};

constexpr StyleFont cStyleFonts[] = {{32, true}, {16, true}, {14, true}, {10, true}, {10, true}, {10, false}, {7, false}};

// The style of each heading line: the report title, the meeting title, two subtitles.
constexpr uint8_t cHeadingStyles[4] = {TextStyle_Heading, TextStyle_Title, TextStyle_Caption, TextStyle_Caption};

constexpr int cCellGap = 4;  // average characters between columns
constexpr int cLineWidth = 2;

}  // namespace

void DCOutput::SelectStyle(uint8_t style, bool italic, bool vertical) {
    const StyleFont& font = cStyleFonts[std::min<uint8_t>(style, TextStyle_Small)];
    surface->SelectFont({font.points, font.bold, italic, vertical});
    metrics = surface->GetTextMetrics();
}

int DCOutput::StyleLineHeight(uint8_t style) {
    SelectStyle(style);
    return LineHeight();
}

void DCOutput::ReadResolution() {
    pixelsPerTenthMmX = surface->GetDpiX() / 254.0f;
    pixelsPerTenthMmY = surface->GetDpiY() / 254.0f;
}

void DCOutput::ResetPage() {
    y = topMargin;
    x = leftMargin;
    tablesOnPage = 0;
}

bool DCOutput::StartJob(const ReportHeadings& headings, const std::vector<const char*>*, const char*, uint8_t,
                        bool withFooter) {
    if (!surface)
        return false;
    footer = withFooter;
    topMargin = static_cast<int32_t>(topMarginMm * surface->GetDpiY() / 25.4);
    leftMargin = static_cast<int32_t>(leftMarginMm * surface->GetDpiX() / 25.4);
    ResetPage();
    pageHeight = surface->GetPageHeight();
    pageWidth = surface->GetPageWidth();
    wrapColumn = 0;
    SelectStyle(TextStyle_Body);
    bool written = true;
    bool any = false;
    for (size_t i = 0; i < headings.size() && written; i++)
        if (!headings[i].empty()) {
            written = AddText(headings[i].c_str(), cHeadingStyles[i], false, TextAlignment_Left, TextAlignment_Top,
                              false);
            any = true;
        }
    if (written && any)
        EmptyLine();
    return written;
}

bool DCOutput::EndJob() {
    if (!footer)
        return true;
    EmptyLine();
    char date[32], time[32];
    CurrentDateText(date, sizeof date);
    CurrentTimeText(time, sizeof time);
    std::string text = std::string("Produced by Vantrel 2010 on ") + date + ", " + time + ".  " + cProductWebAddress;
    return AddText(text.c_str(), TextStyle_BoldBody, true, TextAlignment_Left, TextAlignment_Top, false);
}

void DCOutput::StartTable(uint16_t rowCount, const char* caption) {
    if (!surface)
        return;
    bool captioned = caption && *caption;
    int needed = rowCount * StyleLineHeight(TextStyle_Body) + StyleLineHeight(TextStyle_BoldBody) +
                 (captioned ? StyleLineHeight(TextStyle_Caption) : 0);
    // The first table of a page stays, however long.
    if (y + needed > pageHeight && tablesOnPage != 0)
        pageControl.NewPage();
    if (captioned)
        AddText(caption, TextStyle_Caption, false, TextAlignment_Left, TextAlignment_Top, false);
    wrapColumn = 0;
    tablesOnPage++;
}

void DCOutput::StartHeaderRow() {
    if (!surface)
        return;
    SelectStyle(TextStyle_BoldBody);
    x = leftMargin;
}

void DCOutput::EndHeaderRow(bool ruled) {
    if (!surface)
        return;
    y += LineHeight();
    x = leftMargin;
    SelectStyle(TextStyle_Body);
    if (ruled)
        Rule();
}

void DCOutput::StartRow() {
    if (!surface)
        return;
    if (y + StyleLineHeight(TextStyle_Body) > pageHeight) {
        pageControl.NewPage();
        tablesOnPage = 1;
    }
}

void DCOutput::EndRow(bool ruled) {
    if (!surface)
        return;
    y += LineHeight();
    x = leftMargin;
    if (ruled)
        Rule();
}

void DCOutput::Rule() {
    int half = static_cast<int>(0.4 * LineHeight());
    y += half;
    surface->DrawLines({{leftMargin, y}, {pageWidth, y}}, 0, 1);
    y += half;
}

bool DCOutput::DrawAt(int atX, int atY, const char* text, uint8_t horizontal) {
    int width = surface->GetTextWidth(text);
    if (horizontal == TextAlignment_Right)
        atX -= width;
    else if (horizontal == TextAlignment_Centre)
        atX -= width / 2;
    return surface->DrawText(atX, atY, text);
}

bool DCOutput::AddCell(uint8_t id, const char* text, bool bold) {
    if (!text || !surface)
        return false;
    SelectStyle(TextStyle_Body);
    const PrintFieldDesc& field = GetPrintField(id);
    int width = metrics.averageCharWidth * field.width;
    int step = width + cCellGap * metrics.averageCharWidth;
    if (wrapColumn != 0 && x + step > pageWidth) {
        // The row goes on under its first round column.
        EndRow(false);
        StartRow();
        x = wrapColumn;
    }
    if (bold)
        SelectStyle(TextStyle_BoldBody);
    int at = x;
    if (field.alignment == PrintFieldAlignment_Right)
        at = x + width;
    else if (field.alignment == PrintFieldAlignment_Centre)
        at = x + width / 2;
    bool drawn = DrawAt(at, y, text, field.alignment);
    x += step;
    return drawn;
}

bool DCOutput::AddText(const char* text, uint8_t style, bool italic, uint8_t horizontal, uint8_t vertical,
                       bool verticalText) {
    if (!surface || !text)
        return false;
    SelectStyle(style, italic, verticalText);
    int atY = y;
    if (vertical == TextAlignment_Bottom)
        atY -= verticalText ? 0 : metrics.height;
    else if (vertical == TextAlignment_Middle)
        atY += verticalText ? surface->GetTextWidth(text) / 2 : -LineHeight() / 2;
    bool drawn = verticalText ? surface->DrawText(x, atY, text) : DrawAt(x, atY, text, horizontal);
    y += LineHeight();
    x = leftMargin;
    return drawn;
}

int DCOutput::GetColumnsThatFit(int id) {
    if (!surface)
        return 0;
    SelectStyle(TextStyle_Body);
    int divisor = metrics.averageCharWidth * (GetPrintField(id).width + cCellGap);
    return divisor == 0 ? 0 : (pageWidth - leftMargin) / divisor;
}

int DCOutput::GetLinesLeft() {
    if (!surface)
        return 0;
    int height = StyleLineHeight(TextStyle_Body);
    int lines = height > 0 ? (pageHeight - y) / height : 0;
    return footer && lines > 1 ? lines - 2 : lines;
}

int DCOutput::GraphX(int32_t v) const {
    if (graphXMax == originX)
        return 0;
    return static_cast<int>(static_cast<double>(v - originX) / (graphXMax - originX) * plotWidth + plotLeft);
}

int DCOutput::GraphY(int32_t v) const {
    if (graphYMax == originY)
        return 0;
    double n = graphYMax - originY + 1;
    if (downward)
        return static_cast<int>((v - originY) / n * plotHeight + plotTop);
    return static_cast<int>(plotBottom - (v - originY + 1) / n * plotHeight);
}

bool DCOutput::StartGraph(const GraphFrame& frame) {
    if (!surface)
        return false;
    originX = frame.xMin, graphXMax = frame.xMax, originY = frame.yMin, graphYMax = frame.yMax;
    downward = frame.downward;
    ReadResolution();
    int minHeight = static_cast<int>((frame.lineCount * 40 + 100) * pixelsPerTenthMmY);
    int maxHeight = static_cast<int>((frame.lineCount * 100 + 100) * pixelsPerTenthMmY);
    int maxWidth = static_cast<int>(2000 * pixelsPerTenthMmX);
    int roomWidth = pageWidth - leftMargin - MmX(30);
    int roomHeight = pageHeight - y - MmY(5);
    if (y >= pageHeight || roomHeight < minHeight) {
        pageControl.NewPage();
        roomHeight = pageHeight - y - MmY(5);
        if (roomHeight < minHeight)
            return false;
    }
    int chartHeight = std::min(roomHeight, maxHeight);
    int chartWidth = std::min(roomWidth, maxWidth);
    y += MmY(5);
    plotTop = y;
    int l4 = StyleLineHeight(TextStyle_BoldBody);
    int l5 = StyleLineHeight(TextStyle_Body);
    int m = surface->GetTextWidth(std::to_string(frame.yMax));
    plotWidth = chartWidth - l4 - m;
    plotHeight = chartHeight - l4 - l5;
    plotLeft = MmX(10) + l4 + m;
    plotBottom = plotTop + plotHeight;
    belowGraph = plotBottom + l4 + l5;

    x = plotLeft + plotWidth / 2;
    y = plotBottom + l4;
    AddText(frame.xTitle.c_str(), TextStyle_BoldBody, false, TextAlignment_Centre, TextAlignment_Top, false);
    if (frame.xMax != frame.xMin) {
        int last = 0;
        for (int32_t i = frame.xMin; i <= frame.xMax; i++) {
            int at = GraphX(i);
            if (at - last <= MmX(12))
                continue;
            x = at, y = plotBottom;
            AddText(std::to_string(i).c_str(), TextStyle_Body, false, TextAlignment_Centre, TextAlignment_Top, false);
            last = at;
        }
    }
    x = plotLeft - m - l4 - MmX(0.3);
    y = plotTop + plotHeight / 2;
    AddText(frame.yTitle.c_str(), TextStyle_BoldBody, false, TextAlignment_Left, TextAlignment_Middle, true);
    if (frame.yMax != frame.yMin) {
        int last = 0;
        for (int32_t j = frame.yMin; j <= frame.yMax; j++) {
            int at = GraphY(j);
            if (std::abs(at - last) <= MmY(5))
                continue;
            char label[32] = "";
            if (frame.yLabelStyle == 1)
                FormatInt(label, sizeof label, j, 0);
            else if (frame.yLabelStyle == 2)
                FormatFixed(label, sizeof label, j, 2, 1);
            x = plotLeft - MmX(0.3), y = at;
            AddText(label, TextStyle_Body, false, TextAlignment_Right, TextAlignment_Middle, false);
            last = at;
        }
    }
    surface->DrawLines({{plotLeft, plotTop}, {plotLeft, plotBottom}, {plotLeft + plotWidth, plotBottom}}, 0, 1);
    x = leftMargin;
    y = plotBottom;
    return true;
}

void DCOutput::DrawGraphLine(const GraphLine& line) {
    if (!surface || line.GetPointCount() == 0)
        return;
    std::vector<DrawingSurface::Point> points;
    for (int i = 0; i < line.GetPointCount(); i++)
        points.push_back({GraphX(line.GetPoint(i).x), GraphY(line.GetPoint(i).y)});
    surface->DrawLines(points, line.GetColour(), cLineWidth);
    x = points.back().x + MmX(0.3);
    y = points.back().y;
    AddText(line.GetName(), TextStyle_Small, false, TextAlignment_Left, TextAlignment_Middle, false);
    x = leftMargin;
}

void DCOutput::StartLabels() {
    if (!surface)
        return;
    ReadResolution();
    const LabelPreset& preset = gSettings.GetCurrentLabelPreset();
    labelWidth = static_cast<int32_t>(preset.GetWidth() * pixelsPerTenthMmX);
    labelHeight = static_cast<int32_t>(preset.GetHeight() * pixelsPerTenthMmY);
    columnGap = static_cast<int32_t>(preset.GetColumnGap() * pixelsPerTenthMmX);
    rowGap = static_cast<int32_t>(preset.GetRowGap() * pixelsPerTenthMmY);
    originX = std::max(0, static_cast<int32_t>((preset.GetLeftMargin() + 20) * pixelsPerTenthMmX) -
                              surface->GetPhysicalOffsetX());
    originY = std::max(0, static_cast<int32_t>((preset.GetTopMargin() + 20) * pixelsPerTenthMmY) -
                              surface->GetPhysicalOffsetY());
}

void DCOutput::SelectLabel(int column, int row) {
    y = labelTop = row * (labelHeight + rowGap) + originY;
    x = labelLeft = column * (labelWidth + columnGap) + originX;
}

void DCOutput::AddLabelFooter(const char* text) {
    if (!surface)
        return;
    if (y + StyleLineHeight(TextStyle_Body) + StyleLineHeight(TextStyle_BoldBody) > labelTop + labelHeight)
        return;
    EmptyLine();
    x = labelLeft;
    AddText(text, TextStyle_BoldBody, false, TextAlignment_Left, TextAlignment_Top, false);
}
