/*
 * Draws a table of text cells on a canvas and turns its pages when it has more rows than fit.
 * Header rows stay on top while pageStart names the first body row below them. Setting a text
 * draws that cell at once, but it reaches the screen only with Show; a page turn redraws
 * everything and shows it. The scroller holds a plain pointer to the grid between Register and
 * Unregister, and CountTowardsPageTurn adds up the time under the shared lock.
 */
#include "display/DisplayGrid.h"

#include <algorithm>

#include "display/DisplayGridScroller.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"

DisplayGrid::DisplayGrid(Mutex* lock, DisplayGridScroller& scroller, DisplayRect area, int32_t rows,
                         int32_t columns, int32_t rowHeight, int32_t defaultColumnWidth)
    : lock(lock), scroller(scroller), area(area), rowCount(rows), columnCount(columns), rowHeight(rowHeight),
      defaultColumnWidth(defaultColumnWidth)
{
    std::fill(std::begin(columnWidths), std::end(columnWidths), defaultColumnWidth);
    pageStart = headerRows;
}

DisplayGrid::~DisplayGrid()
{
    // The scroller must not keep a pointer to a grid that is gone.
    Unregister();
}

void DisplayGrid::SetCellText(int32_t row, int32_t column, const char* text)
{
    // Checked against the current size as well as the array's, as the grid may be declared larger
    // than its storage.
    if (!text || row < 0 || column < 0 || row >= std::min(rowCount, cMaxRows) ||
        column >= std::min(columnCount, cMaxColumns))
        return;
    SafeStrCopy(cells[row][column].text, text, DisplayGridCell::cMaxText + 1);
    DrawCell(row, column);
}

void DisplayGrid::SetCellFont(int32_t row, int32_t column, const FontSpec& font)
{
    // Checked against the storage only, so a font can be set for a row not in use yet. Nothing is
    // redrawn.
    if (row >= 0 && column >= 0 && row < cMaxRows && column < cMaxColumns)
        cells[row][column].font = font;
}

void DisplayGrid::SetColumnWidth(int32_t column, int32_t width)
{
    if (column >= 0 && column < std::min(columnCount, cMaxColumns))
        columnWidths[column] = width;
}

void DisplayGrid::SetRowColour(int32_t row, uint32_t colour)
{
    if (row < 0 || row >= std::min(rowCount, cMaxRows))
        return;
    // Header columns keep their own colour. The change shows at the next drawing.
    for (int32_t column = headerColumns; column < cMaxColumns; ++column)
        cells[row][column].font.colour = colour;
}

// Empties the texts and shrinks the grid to its headers; fonts and column widths stay, and the
// canvas is not touched.
void DisplayGrid::Clear()
{
    for (auto& row : cells)
        for (DisplayGridCell& cell : row)
            cell.text[0] = '\0';
    rowCount = headerRows;
    columnCount = headerColumns;
    pageStart = headerRows;
}

void DisplayGrid::ResetPaging()
{
    elapsedMs = 0;
    pageStart = headerRows;
}

void DisplayGrid::JoinScroller()
{
    // The flag keeps the grid from being registered twice; a paused grid does not join.
    if (registered || pagingPaused)
        return;
    registered = true;
    scroller.Register(this);
}

void DisplayGrid::PausePaging()
{
    pagingPaused = true;
    Unregister();
}

void DisplayGrid::Unregister()
{
    if (!registered)
        return;
    scroller.Unregister(this);
    registered = false;
}

// Counts header rows too and drops a row that fits only in part: 480 pixels without a gap at a
// pitch of 30 give 16.
int32_t DisplayGrid::RowsPerPage() const
{
    int32_t pitch = rowHeight + rowSpacing;
    return pitch == 0 ? 0 : (area.bottom - area.top - topGap) / pitch;
}

bool DisplayGrid::IsShown(int32_t row) const
{
    // With 16 rows per page, one header row and pageStart 16, body rows 16 to 30 are shown.
    return row < headerRows || (row >= pageStart && row <= pageStart + RowsPerPage() - headerRows - 1);
}

// Body rows are placed relative to pageStart, so the first of a page lies right below the headers.
// False for a row on another page or a cell that does not fit wholly in the area. The column must
// be within columnWidths.
bool DisplayGrid::CellRect(int32_t row, int32_t column, DisplayRect& rect) const
{
    if (!IsShown(row))
        return false;
    int32_t index = row < headerRows ? row : row - pageStart + headerRows;
    rect.top = area.top + topGap + index * (rowHeight + rowSpacing);
    rect.bottom = rect.top + rowHeight;
    rect.left = area.left + leftGap;
    for (int32_t before = 0; before < column; ++before)
        rect.left += columnWidths[before] + columnSpacing;
    rect.right = rect.left + columnWidths[column];
    return rect.left >= area.left && rect.top >= area.top && rect.right <= area.right && rect.bottom <= area.bottom;
}

void DisplayGrid::DrawCell(int32_t row, int32_t column)
{
    DisplayRect rect;
    if (!canvas || row >= std::min(rowCount, cMaxRows) || column >= std::min(columnCount, cMaxColumns) ||
        !CellRect(row, column, rect))
        return;
    uint32_t fill = row < headerRows ? cHeadingFill : background;
    canvas->Fill({rect.left - 2, rect.top, rect.right + 2, rect.bottom}, fill);
    canvas->DrawText(rect, cells[row][column].text, cells[row][column].font, DisplayTextAlignment_Left, fill);
}

void DisplayGrid::Redraw()
{
    if (!canvas)
        return;
    // Clears the whole area first, so a short last page leaves no rows of the page before.
    canvas->Fill(area, background);
    for (int32_t row = 0; row < headerRows; ++row)
        for (int32_t column = 0; column < columnCount; ++column)
            DrawCell(row, column);
    // May lie beyond rowCount; DrawCell skips those rows.
    int32_t lastRow = std::min(pageStart + RowsPerPage() - headerRows - 1, cMaxRows - 1);
    for (int32_t row = pageStart; row <= lastRow; ++row)
        for (int32_t column = 0; column < columnCount; ++column)
            DrawCell(row, column);
    Show();
}

void DisplayGrid::Show()
{
    if (canvas)
        canvas->Show(area);
}

void DisplayGrid::TurnPage()
{
    int32_t next = pageStart + RowsPerPage() - headerRows;
    // Wraps to the first page past the end, or when the area has no room for body rows. With 40
    // rows, 16 per page and one header row, the starts run 1, 16, 31 and 1 again.
    if (next >= rowCount || next < headerRows)
        next = headerRows;
    // A grid that fits on one page comes back to the same start and is not redrawn.
    if (next != pageStart) {
        pageStart = next;
        Redraw();
    }
}

void DisplayGrid::CountTowardsPageTurn(int32_t ms)
{
    MutexGuard guard(lock);
    elapsedMs += ms;
    if (elapsedMs <= cPageTurnMs)
        return;
    // Cleared before the turn, so a failed drawing waits a full interval before the next try.
    elapsedMs = 0;
    try {
        TurnPage();
    } catch (const VantrelException&) {
        // The next turn tries again.
    }
}
