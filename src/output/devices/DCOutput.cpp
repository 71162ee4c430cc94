/*
 * Turns report calls into drawing at a pen position on the surface. The rows, cells and text of a
 * table gather in a held table, which is fitted, placed and drawn when it ends; text outside a
 * table, charts and labels are drawn at once. The heading block waits until other content is due,
 * because a wide first table may still turn the page. SelectStyle chooses the fonts and refreshes
 * the metrics that line heights come from, so the order of selecting and measuring matters. Charts
 * and labels share the origin fields, and each sets them when it starts.
 */
#include "output/devices/DCOutput.h"

#include <algorithm>
#include <string>

#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/helpers/TextFunctions.h"

namespace {

struct StyleFont {
    int points;
    bool bold;
};

// Indexed by TextStyle, so the entries must keep that enum's order; SelectStyle treats a style
// beyond the last as the last.
constexpr StyleFont cStyleFonts[] = {{32, true}, {16, true}, {14, true}, {10, true}, {10, true}, {10, false}, {7, false}};

// The style of each heading line: the report title, the meeting title, two subtitles.
constexpr uint8_t cHeadingStyles[4] = {TextStyle_Heading, TextStyle_Title, TextStyle_Caption, TextStyle_Caption};

constexpr int cBodyPoints = cStyleFonts[TextStyle_Body].points;
constexpr int cSmallestPoints = 6;  // the smallest table font that still reads well on paper
constexpr int cCellGap = 4;         // average characters between columns where the row has room
constexpr int cNarrowCellGap = 2;   // and where it has not
constexpr int cLineWidth = 2;

}  // namespace

// Zero points means the style's own size. The metrics are read again with each font, so LineHeight
// describes whatever was selected last.
void DCOutput::SelectStyle(uint8_t style, bool italic, bool vertical, int points) {
    const StyleFont& font = cStyleFonts[std::min<uint8_t>(style, TextStyle_Small)];
    surface->SelectFont({points ? points : font.points, font.bold, italic, vertical});
    metrics = surface->GetTextMetrics();
}

// The style stays selected afterwards, and StartGraph relies on that to measure a label.
int DCOutput::StyleLineHeight(uint8_t style) {
    SelectStyle(style);
    return LineHeight();
}

// An inch has 254 tenths of a millimetre, so 508 dpi gives 2 pixels per tenth. MmX and MmY yield
// zero until this has run.
void DCOutput::ReadResolution() {
    pixelsPerTenthMmX = surface->GetDpiX() / 254.0f;
    pixelsPerTenthMmY = surface->GetDpiY() / 254.0f;
}

void DCOutput::ResetPage() {
    y = topMargin;
    x = leftMargin;
    tablesOnPage = 0;
}

void DCOutput::SetPageSize() {
    pageWidth = surface->GetPageWidth();
    pageHeight = surface->GetPageHeight();
}

// The job's first page turns while it is blank; otherwise a landscape page follows.
void DCOutput::TurnToLandscape() {
    if (landscape)
        return;
    landscape = true;
    if (!pageControl.TurnToLandscape())
        pageControl.NewPage();
    // The page has a new width and height, and the caller fits its table against them a second
    // time.
    SetPageSize();
    ResetPage();
}

bool DCOutput::StartJob(const ReportHeadings& reportHeadings, const std::vector<const char*>*, const char*, uint8_t,
                        bool withFooter) {
    if (!surface)
        return false;
    footer = withFooter;
    landscape = false;
    inLabels = false;
    held.reset();
    // Margins are set in millimetres: 10 mm at 508 dpi become 200 pixels.
    topMargin = static_cast<int32_t>(topMarginMm * surface->GetDpiY() / 25.4);
    leftMargin = static_cast<int32_t>(leftMarginMm * surface->GetDpiX() / 25.4);
    SetPageSize();
    ResetPage();
    SelectStyle(TextStyle_Body);
    headings = reportHeadings;
    headingsPending = true;
    return true;
}

void DCOutput::FlushHeadings() {
    if (!headingsPending)
        return;
    headingsPending = false;
    bool any = false;
    for (size_t i = 0; i < headings.size(); i++)
        if (!headings[i].empty()) {
            DrawTextLine(headings[i].c_str(), cHeadingStyles[i], false, TextAlignment_Left, TextAlignment_Top, false);
            any = true;
        }
    // Without any heading the report starts right at the top margin.
    if (any)
        EmptyLine();
}

void DCOutput::FlushTable() {
    if (!held)
        return;
    // The table leaves held before it is drawn, so text that comes later goes to the page and not
    // into a finished table.
    HeldTable table = std::move(*held);
    held.reset();
    LayOutTable(table);
}

// The table goes first because laying it out may turn the page, and it draws the headings itself
// once that is settled. The second call serves a job whose table is absent or empty.
void DCOutput::Flush() {
    FlushTable();
    FlushHeadings();
}

bool DCOutput::EndJob() {
    // With no surface nothing can be drawn, so the job succeeds only if no footer was wanted.
    if (!surface)
        return !footer;
    Flush();
    inLabels = false;
    if (!footer)
        return true;
    // At the foot of a page the footer gives up its empty line before a page of its own: the lines
    // a report leaves free for it (GetLinesLeft) hold the footer, whatever empty line ended its table.
    int footerHeight = StyleLineHeight(TextStyle_BoldBody);
    // With a page height of 1000 and lines of 40, a pen at 920 leaves room for the empty line and
    // the footer, at 940 for the footer alone, and at 970 for neither, so a page is added.
    if (y + StyleLineHeight(TextStyle_Body) + footerHeight <= pageHeight)
        EmptyLine();
    else if (y + footerHeight > pageHeight)
        pageControl.NewPage();
    char date[32], time[32];
    CurrentDateText(date, sizeof date);
    CurrentTimeText(time, sizeof time);
    std::string text = std::string("Produced by Vantrel 2010 on ") + date + ", " + time + ".  " + cProductWebAddress;
    return DrawTextLine(text.c_str(), TextStyle_BoldBody, true, TextAlignment_Left, TextAlignment_Top, false);
}

// Rows outside a table make a table of their own.
HeldTable& DCOutput::Held() {
    if (!held)
        held.emplace("", false);
    return *held;
}

void DCOutput::StartTable(uint16_t, const char* caption) {
    if (!surface)
        return;
    // Rows written outside a table may still wait in a table of their own, and they belong above
    // this one.
    FlushTable();
    held.emplace(caption ? caption : "", false);
}

void DCOutput::StartLapTable() {
    if (!surface)
        return;
    FlushTable();
    held.emplace("", true);
}

void DCOutput::EndTable() {
    if (!surface)
        return;
    Flush();
    EmptyLine();
}

void DCOutput::StartHeaderRow() {
    if (surface)
        Held().StartRow(HeldTable::RowKind::Header);
}

void DCOutput::StartRow() {
    if (surface)
        Held().StartRow(HeldTable::RowKind::Data);
}

void DCOutput::EndRow(bool ruled) {
    if (surface)
        Held().EndRow(ruled);
}

void DCOutput::SetWrapColumn() {
    if (surface)
        Held().SetWrapColumn();
}

// The callback changes the font only when the weight changes; the regular font selected first
// matches its starting state. It can leave the bold font selected, so FitTable and WrappedFit
// select the body font again before reading the average width.
std::vector<int> DCOutput::ColumnWidths(const HeldTable& table, int points) {
    bool boldSelected = false;
    SelectStyle(TextStyle_Body, false, false, points);
    return table.ColumnWidths([&](const std::string& text, bool bold) {
        if (bold != boldSelected) {
            SelectStyle(bold ? TextStyle_BoldBody : TextStyle_Body, false, false, points);
            boldSelected = bold;
        }
        return surface->GetTextWidth(text);
    });
}

// The largest font, and at it the wider gap, whose row fits the room.
std::optional<DCOutput::TableFit> DCOutput::FitTable(const HeldTable& table, int room) {
    for (int points = cBodyPoints; points >= cSmallestPoints; points--) {
        std::vector<int> widths = ColumnWidths(table, points);
        SelectStyle(TextStyle_Body, false, false, points);
        int average = metrics.averageCharWidth;
        // The wide gap is tried at the full body size only; every smaller size uses the narrow
        // one. With an average character of 8 pixels the gaps are 32 and 16.
        bool roomy = points == cBodyPoints && HeldTable::RowWidth(widths, cCellGap * average) <= room;
        int gap = (roomy ? cCellGap : cNarrowCellGap) * average;
        if (HeldTable::RowWidth(widths, gap) <= room)
            return TableFit{points, std::move(widths), gap, false};
    }
    return std::nullopt;
}

// The last resort when even a landscape page is too narrow at the smallest font: the wrap flag is
// handed to Place, which may then use further lines.
DCOutput::TableFit DCOutput::WrappedFit(const HeldTable& table) {
    std::vector<int> widths = ColumnWidths(table, cSmallestPoints);
    SelectStyle(TextStyle_Body, false, false, cSmallestPoints);
    return {cSmallestPoints, std::move(widths), cNarrowCellGap * metrics.averageCharWidth, true};
}

int DCOutput::RowLines(const HeldTable& table, const HeldTable::Row& row,
                       const std::vector<HeldTable::Placement>& placed) {
    int lines = 1;
    for (const HeldTable::Cell& cell : row.cells)
        lines = std::max(lines, placed[table.ColumnOf(cell.key)].line + 1);
    return lines;
}

// Adds up caption, rows and rules without drawing, for the page break decision in LayOutTable.
// Text rows keep their style's own size while cell rows use the fitted one. At a line height of
// 20, a ruled row of one line takes 20 + 2 * 8 = 36 pixels.
int DCOutput::TableHeight(const HeldTable& table, const TableFit& fit,
                          const std::vector<HeldTable::Placement>& placed) {
    int height = table.GetCaption().empty() ? 0 : StyleLineHeight(TextStyle_Caption);
    for (const HeldTable::Row& row : table.GetRows()) {
        if (row.kind == HeldTable::RowKind::Text) {
            height += StyleLineHeight(row.style);
            continue;
        }
        SelectStyle(row.kind == HeldTable::RowKind::Header ? TextStyle_BoldBody : TextStyle_Body, false, false,
                    fit.points);
        height += RowLines(table, row, placed) * LineHeight() + (row.ruled ? 2 * RuleHalf() : 0);
    }
    return height;
}

void DCOutput::LayOutTable(const HeldTable& table) {
    // A table without rows draws nothing, not even its caption.
    if (table.GetRows().empty())
        return;
    std::optional<TableFit> fit = FitTable(table, pageWidth - leftMargin);
    // Only one turn is possible in a job; a later table that is too wide for landscape goes
    // straight to wrapping.
    if (!fit && !landscape) {
        TurnToLandscape();
        fit = FitTable(table, pageWidth - leftMargin);
    }
    if (!fit)
        fit = WrappedFit(table);
    // The headings go out after any turn but before the height check below, since they move the
    // pen down.
    FlushHeadings();
    std::vector<HeldTable::Placement> placed = table.Place(fit->widths, fit->gap, leftMargin, pageWidth, fit->wrap);
    // A table that does not fit below the one before starts a page; the first of a page stays.
    if (!table.IsLapTable() && tablesOnPage != 0 && y + TableHeight(table, *fit, placed) > pageHeight)
        pageControl.NewPage();
    if (!table.GetCaption().empty())
        DrawTextLine(table.GetCaption().c_str(), TextStyle_Caption, false, TextAlignment_Left, TextAlignment_Top,
                     false);
    tablesOnPage++;
    for (const HeldTable::Row& row : table.GetRows())
        DrawRow(table, row, *fit, placed);
}

void DCOutput::DrawRow(const HeldTable& table, const HeldTable::Row& row, const TableFit& fit,
                       const std::vector<HeldTable::Placement>& placed) {
    if (row.kind == HeldTable::RowKind::Text) {
        DrawTextLine(row.text.c_str(), row.style, false, TextAlignment_Left, TextAlignment_Top, false);
        return;
    }
    bool header = row.kind == HeldTable::RowKind::Header;
    SelectStyle(header ? TextStyle_BoldBody : TextStyle_Body, false, false, fit.points);
    int lineHeight = LineHeight();
    int height = RowLines(table, row, placed) * lineHeight;
    // The whole height is checked before the first cell is drawn, so the lines of one row stay
    // together on a page.
    if (y + height > pageHeight) {
        pageControl.NewPage();
        // The table under way counts as the first on the new page, so the next table is again
        // checked for room below it.
        tablesOnPage = 1;
    }
    for (const HeldTable::Cell& cell : row.cells) {
        int column = table.ColumnOf(cell.key);
        const HeldTable::Placement& place = placed[column];
        // DrawAt compares this value with TextAlignment constants, so both enums must number right
        // and centre alike.
        uint8_t alignment = GetPrintField(cell.key.id).alignment;
        // The anchor is the left edge, right edge or middle of the column. For a column at 100
        // that is 80 wide, a right-aligned text of 30 is anchored at 180 and starts at 150.
        int at = place.x;
        if (alignment == PrintFieldAlignment_Right)
            at += fit.widths[column];
        else if (alignment == PrintFieldAlignment_Centre)
            at += fit.widths[column] / 2;
        SelectStyle(cell.bold ? TextStyle_BoldBody : TextStyle_Body, false, false, fit.points);
        DrawAt(at, y + place.line * lineHeight, cell.text, alignment);
    }
    y += height;
    x = leftMargin;
    if (row.ruled) {
        // The last cell may have been bold; selecting the body font makes the rule's spacing
        // independent of it.
        SelectStyle(TextStyle_Body, false, false, fit.points);
        Rule();
    }
}

void DCOutput::Rule() {
    y += RuleHalf();
    surface->DrawLines({{leftMargin, y}, {pageWidth, y}}, 0, 1);
    y += RuleHalf();
}

// The width is measured in the font selected at the moment, so the caller must select it first.
bool DCOutput::DrawAt(int atX, int atY, const std::string& text, uint8_t horizontal) {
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
    // Here true means that the cell is held, not that it has been drawn.
    if (!inLabels) {
        Held().AddCell(id, text, bold);
        return true;
    }
    // A label's cells keep their fields' widths: the label's four columns.
    SelectStyle(TextStyle_Body);
    const PrintFieldDesc& field = GetPrintField(id);
    // Measured in the regular font before bold is selected, so a bold cell does not shift the
    // columns. An average character of 8 and a field of 10 give a width of 80 and a step of 112.
    int width = metrics.averageCharWidth * field.width;
    int step = width + cCellGap * metrics.averageCharWidth;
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
    // Text inside a table becomes a row of it and so keeps its place among the other rows; only
    // its style is kept with it.
    if (held) {
        held->AddText(text, style);
        return true;
    }
    FlushHeadings();
    return DrawTextLine(text, style, italic, horizontal, vertical, verticalText);
}

// Draws at the pen, then moves it a line down and back to the left margin, whatever the alignment.
// Callers that place text elsewhere must set x and y before each call.
bool DCOutput::DrawTextLine(const char* text, uint8_t style, bool italic, uint8_t horizontal, uint8_t vertical,
                            bool verticalText) {
    SelectStyle(style, italic, verticalText);
    if (horizontal == TextAlignment_Left && !verticalText && *text) {
        // A line too long for the page is set smaller; an empty one keeps its height wherever the pen is.
        int points = cStyleFonts[std::min<uint8_t>(style, TextStyle_Small)].points;
        // A 16-point heading tries 15, 14 and so on down to 6 points, and is then drawn even if it
        // is still too wide.
        while (points > cSmallestPoints && x + surface->GetTextWidth(text) > pageWidth)
            SelectStyle(style, italic, false, --points);
    }
    int atY = y;
    // The pen marks the top of the text unless another vertical alignment is given. Middle lifts a
    // horizontal line by half its height, but starts vertical text half its length lower, which
    // centres it when it runs upwards.
    if (vertical == TextAlignment_Bottom)
        atY -= verticalText ? 0 : metrics.height;
    else if (vertical == TextAlignment_Middle)
        atY += verticalText ? surface->GetTextWidth(text) / 2 : -LineHeight() / 2;
    bool drawn = verticalText ? surface->DrawText(x, atY, text) : DrawAt(x, atY, text, horizontal);
    y += LineHeight();
    x = leftMargin;
    return drawn;
}

// A lap table's columns, measured in its font as the fitted table will be: each as wide as a
// car's bold heading or a time as long as the field, with the narrow gap between.
int DCOutput::GetColumnsThatFit(int id) {
    if (!surface)
        return 0;
    // The headings are drawn before the fonts are selected for measuring, as drawing them changes
    // the selected font.
    FlushHeadings();
    SelectStyle(TextStyle_BoldBody);
    int width = surface->GetTextWidth("Car 00");
    SelectStyle(TextStyle_Body);
    width = std::max(width, surface->GetTextWidth(std::string(GetPrintField(id).width, '0')));
    int gap = cNarrowCellGap * metrics.averageCharWidth;
    // One gap is added to the room because n columns have only n - 1 gaps. With a room of 1000, a
    // width of 90 and a gap of 10 this gives 1010 / 100 = 10 columns, which take 990.
    return width + gap <= 0 ? 0 : (pageWidth - leftMargin + gap) / (width + gap);
}

int DCOutput::GetLinesLeft() {
    if (!surface)
        return 0;
    // Waiting headings would still take up space, so they are drawn before the rest of the page is
    // counted.
    FlushHeadings();
    int height = StyleLineHeight(TextStyle_Body);
    int lines = height > 0 ? (pageHeight - y) / height : 0;
    // Two lines are kept back for the footer and the empty line above it: 10 free lines are
    // reported as 8.
    return footer && lines > 1 ? lines - 2 : lines;
}

// Maps xMin to the left end of the axis and xMax to its right end. For 0 to 20 on a plot 400 wide
// starting at 100, the value 5 lands at 200. An empty range returns 0 rather than dividing by
// zero.
int DCOutput::GraphX(int32_t v) const {
    if (graphXMax == originX)
        return 0;
    return static_cast<int>(static_cast<double>(v - originX) / (graphXMax - originX) * plotWidth + plotLeft);
}

int DCOutput::GraphY(int32_t v) const {
    if (graphYMax == originY)
        return 0;
    // The range counts both ends, which leaves one step free above the x axis. For 1 to 10 on a
    // plot from 100 to 600, downward puts 1 at 100 and 10 at 550; upward puts 1 at 550 and 10 at
    // 100.
    double n = graphYMax - originY + 1;
    if (downward)
        return static_cast<int>((v - originY) / n * plotHeight + plotTop);
    return static_cast<int>(plotBottom - (v - originY + 1) / n * plotHeight);
}

bool DCOutput::StartGraph(const GraphFrame& frame) {
    if (!surface)
        return false;
    Flush();
    // GraphX and GraphY read these until the next chart or label sheet, so they must be set before
    // any label or line is drawn.
    originX = frame.xMin, graphXMax = frame.xMax, originY = frame.yMin, graphYMax = frame.yMax;
    downward = frame.downward;
    ReadResolution();
    // Heights grow with the number of lines, in tenths of a millimetre: 10 lines need at least 50
    // mm and get at most 110 mm.
    int minHeight = static_cast<int>((frame.lineCount * 40 + 100) * pixelsPerTenthMmY);
    int maxHeight = static_cast<int>((frame.lineCount * 100 + 100) * pixelsPerTenthMmY);
    int maxWidth = static_cast<int>(2000 * pixelsPerTenthMmX);
    // The plot begins 10 mm in, so of these 30 mm at least 20 stay free on the right, where
    // DrawGraphLine writes the names.
    int roomWidth = pageWidth - leftMargin - MmX(30);
    int roomHeight = pageHeight - y - MmY(5);
    if (y >= pageHeight || roomHeight < minHeight) {
        pageControl.NewPage();
        roomHeight = pageHeight - y - MmY(5);
        // Even a fresh page can be too short; the chart is then refused before any of it is drawn.
        if (roomHeight < minHeight)
            return false;
    }
    int chartHeight = std::min(roomHeight, maxHeight);
    int chartWidth = std::min(roomWidth, maxWidth);
    y += MmY(5);
    plotTop = y;
    int l4 = StyleLineHeight(TextStyle_BoldBody);
    int l5 = StyleLineHeight(TextStyle_Body);
    // Measured in the body font that the line above left selected, the one the axis labels are
    // drawn in.
    int m = surface->GetTextWidth(std::to_string(frame.yMax));
    plotWidth = chartWidth - l4 - m;
    plotHeight = chartHeight - l4 - l5;
    plotLeft = MmX(10) + l4 + m;
    plotBottom = plotTop + plotHeight;
    // EndGraph moves the pen here, below the axis labels and the x title.
    belowGraph = plotBottom + l4 + l5;

    x = plotLeft + plotWidth / 2;
    y = plotBottom + l4;
    DrawTextLine(frame.xTitle.c_str(), TextStyle_BoldBody, false, TextAlignment_Centre, TextAlignment_Top, false);
    if (frame.xMax != frame.xMin) {
        int last = 0;
        for (int32_t i = frame.xMin; i <= frame.xMax; i++) {
            int at = GraphX(i);
            // Labels closer than 12 mm to the last one drawn are left out. With values 50 pixels
            // apart and 12 mm being 120 pixels, a label at 200 is followed by one at 350.
            if (at - last <= MmX(12))
                continue;
            x = at, y = plotBottom;
            DrawTextLine(std::to_string(i).c_str(), TextStyle_Body, false, TextAlignment_Centre, TextAlignment_Top, false);
            last = at;
        }
    }
    x = plotLeft - m - l4 - MmX(0.3);
    y = plotTop + plotHeight / 2;
    DrawTextLine(frame.yTitle.c_str(), TextStyle_BoldBody, false, TextAlignment_Left, TextAlignment_Middle, true);
    if (frame.yMax != frame.yMin) {
        int last = 0;
        for (int32_t j = frame.yMin; j <= frame.yMax; j++) {
            int at = GraphY(j);
            // The distance is taken without its sign because positions shrink as values grow on an
            // upward axis.
            if (std::abs(at - last) <= MmY(5))
                continue;
            char label[32] = "";
            if (frame.yLabelStyle == 1)
                FormatInt(label, sizeof label, j, 0);
            else if (frame.yLabelStyle == 2)
                FormatFixed(label, sizeof label, j, 2, 1);
            x = plotLeft - MmX(0.3), y = at;
            DrawTextLine(label, TextStyle_Body, false, TextAlignment_Right, TextAlignment_Middle, false);
            last = at;
        }
    }
    surface->DrawLines({{plotLeft, plotTop}, {plotLeft, plotBottom}, {plotLeft + plotWidth, plotBottom}}, 0, 1);
    x = leftMargin;
    y = plotBottom;
    return true;
}

void DCOutput::DrawGraphLine(const GraphLine& line) {
    // The name is placed by the last point, so a line without points must stop here.
    if (!surface || line.GetPointCount() == 0)
        return;
    std::vector<DrawingSurface::Point> points;
    for (int i = 0; i < line.GetPointCount(); i++)
        points.push_back({GraphX(line.GetPoint(i).x), GraphY(line.GetPoint(i).y)});
    surface->DrawLines(points, line.GetColour(), cLineWidth);
    // The name starts just right of the last point and is centred on its height.
    x = points.back().x + MmX(0.3);
    y = points.back().y;
    DrawTextLine(line.GetName(), TextStyle_Small, false, TextAlignment_Left, TextAlignment_Middle, false);
    x = leftMargin;
}

void DCOutput::StartLabels() {
    if (!surface)
        return;
    // What still waits is drawn before inLabels sends cells directly to the page.
    Flush();
    inLabels = true;
    ReadResolution();
    const LabelPreset& preset = gSettings.GetCurrentLabelPreset();
    labelWidth = static_cast<int32_t>(preset.GetWidth() * pixelsPerTenthMmX);
    labelHeight = static_cast<int32_t>(preset.GetHeight() * pixelsPerTenthMmY);
    columnGap = static_cast<int32_t>(preset.GetColumnGap() * pixelsPerTenthMmX);
    rowGap = static_cast<int32_t>(preset.GetRowGap() * pixelsPerTenthMmY);
    // The preset's margin plus 2 mm, less the surface's physical offset, and not below zero: at
    // 254 dpi a margin of 80 tenths gives 100 pixels, and an offset of 40 leaves 60.
    originX = std::max(0, static_cast<int32_t>((preset.GetLeftMargin() + 20) * pixelsPerTenthMmX) -
                              surface->GetPhysicalOffsetX());
    originY = std::max(0, static_cast<int32_t>((preset.GetTopMargin() + 20) * pixelsPerTenthMmY) -
                              surface->GetPhysicalOffsetY());
}

// Columns and rows count from zero, and StartLabels must have set the sizes. With a width of 900,
// a gap of 30 and an origin of 60, column 1 starts at 990.
void DCOutput::SelectLabel(int column, int row) {
    y = labelTop = row * (labelHeight + rowGap) + originY;
    x = labelLeft = column * (labelWidth + columnGap) + originX;
}

void DCOutput::AddLabelFooter(const char* text) {
    if (!surface)
        return;
    // The footer needs an empty line and its own line inside the label; where they do not fit it
    // is left out.
    if (y + StyleLineHeight(TextStyle_Body) + StyleLineHeight(TextStyle_BoldBody) > labelTop + labelHeight)
        return;
    EmptyLine();
    // EmptyLine has put the pen back at the page's left margin, not the label's.
    x = labelLeft;
    DrawTextLine(text, TextStyle_BoldBody, false, TextAlignment_Left, TextAlignment_Top, false);
}
