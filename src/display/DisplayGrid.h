#pragma once

#include <cstdint>

#include "display/DisplayCanvas.h"
#include "output/fields/FontSpec.h"

class DisplayGridScroller;
class Mutex;

struct DisplayGridCell {
    static constexpr int cMaxText = 24;

    FontSpec font;
    char text[28] = "";
};

// The table of the spectator display: up to 101 rows (heading rows first) of up to 20 cells, drawn
// page by page when more rows are in use than fit in its rectangle.
class DisplayGrid {
public:
    static constexpr int cMaxRows = 101;
    static constexpr int cMaxColumns = 20;
    static constexpr uint32_t cHeadingFill = DisplayRgb(212, 208, 200);
    static constexpr int32_t cPageTurnMs = 23999;

    // lock: the owning display's device lock, taken by page turns; not owned.
    DisplayGrid(Mutex* lock, DisplayGridScroller& scroller, DisplayRect area, int32_t rows, int32_t columns,
                int32_t rowHeight, int32_t defaultColumnWidth);
    ~DisplayGrid();
    DisplayGrid(const DisplayGrid&) = delete;
    DisplayGrid& operator=(const DisplayGrid&) = delete;

    // No canvas, and nothing is drawn.
    void SetCanvas(DisplayCanvas* newCanvas) { canvas = newCanvas; }
    void SetTop(int32_t newTop) { area.top = newTop; }
    void SetHeight(int32_t height) { area.bottom = area.top + height; }
    void SetWidth(int32_t width) { area.right = area.left + width; }

    // The text is cut to 24 characters and the cell drawn; cells outside the rows and columns in use
    // are left alone.
    void SetCellText(int32_t row, int32_t column, const char* text);
    void SetCellFont(int32_t row, int32_t column, const FontSpec& font);
    const DisplayGridCell& GetCell(int32_t row, int32_t column) const { return cells[row][column]; }
    void SetColumnWidth(int32_t column, int32_t width);
    void SetRowColour(int32_t row, uint32_t colour);
    void SetRowCount(int32_t rows) { rowCount = rows; }
    void SetColumnCount(int32_t columns) { columnCount = columns; }

    // Every text emptied, no rows or columns in use but the headings, the first page.
    void Clear();
    // Back to the first page, and the time towards the next turn restarts.
    void ResetPaging();
    // The scroller's lock is taken, so never under the device lock. Registers with the scroller once,
    // unless paging is paused.
    void JoinScroller();
    // Leaves the scroller until ResumePaging and the next JoinScroller (another table is drawn over
    // this one meanwhile).
    void PausePaging();
    void ResumePaging() { pagingPaused = false; }
    void Unregister();
    // Fills the rectangle, draws the heading rows and the rows of the current page, and shows it.
    void Redraw();
    // Shows the rectangle as drawn.
    void Show();
    void TurnPage();
    // Under the device lock: counts the time, and turns the page once it passes 23999 ms.
    void CountTowardsPageTurn(int32_t ms);

    int32_t RowsPerPage() const;
    int32_t GetRowCount() const { return rowCount; }
    int32_t GetColumnCount() const { return columnCount; }
    int32_t GetHeaderRows() const { return headerRows; }
    int32_t GetHeaderColumns() const { return headerColumns; }
    int32_t GetPageStart() const { return pageStart; }
    int32_t GetColumnWidth(int32_t column) const { return columnWidths[column]; }
    const DisplayRect& GetArea() const { return area; }

private:
    bool IsShown(int32_t row) const;
    // Where the cell lies; false when it is not on the page or not wholly inside the grid.
    bool CellRect(int32_t row, int32_t column, DisplayRect& rect) const;
    void DrawCell(int32_t row, int32_t column);

    DisplayGridCell cells[cMaxRows][cMaxColumns];
    int32_t columnWidths[cMaxColumns];
    DisplayCanvas* canvas = nullptr;
    Mutex* lock;
    DisplayGridScroller& scroller;
    DisplayRect area;
    uint32_t background = cDisplayWhite;
    int32_t rowCount;
    int32_t columnCount;
    int32_t headerRows = 1;
    int32_t headerColumns = 0;
    int32_t rowHeight;
    int32_t defaultColumnWidth;
    int32_t topGap = 0;
    int32_t leftGap = 2;
    int32_t rowSpacing = 1;
    int32_t columnSpacing = 10;
    int32_t pageStart = 1;
    bool registered = false;
    bool pagingPaused = false;
    int32_t elapsedMs = 0;
};
