/*
 * Collects rows and cells, builds the list of columns from them as they come, and afterwards
 * measures and places those columns. ColumnWidths gives one width per column, which RowWidth sums
 * and Place turns into positions. A cell stores its column's key and not its index, since a later
 * row may insert columns before it.
 */
#include "output/devices/HeldTable.h"

#include <algorithm>

void HeldTable::StartRow(RowKind kind) {
    rows.push_back({kind, {}, false, {}, 0});
    open = true;
    lastColumn = -1;
}

void HeldTable::AddCell(uint8_t id, const char* text, bool bold) {
    if (!open)
        StartRow(RowKind::Data);
    std::vector<Cell>& cells = rows.back().cells;
    // Counted before the cell is added, so the third cell of field 16 in a row gets the key {16,
    // 2}.
    int occurrence = static_cast<int>(std::count_if(cells.begin(), cells.end(), [id](const Cell& c) { return c.key.id == id; }));
    ColumnKey key{id, occurrence};
    int column = ColumnOf(key);
    if (column < 0) {
        // A column no row had yet goes after the row's previous cell.
        column = lastColumn + 1;
        // With columns A and C, a row A, B, C puts B at 1 and moves C to 2, where its key still
        // finds it.
        columns.insert(columns.begin() + column, key);
    }
    lastColumn = column;
    if (wrapPending)
        wrapColumn = key, wrapPending = false;
    cells.push_back({key, text, bold});
}

void HeldTable::EndRow(bool ruled) {
    if (!open)
        StartRow(RowKind::Data);
    rows.back().ruled = ruled;
    open = false;
}

void HeldTable::AddText(const char* text, uint8_t style) {
    rows.push_back({RowKind::Text, {}, false, text, style});
    // Text ends the open row, so a cell added next begins a new data row.
    open = false;
}

int HeldTable::ColumnOf(const ColumnKey& key) const {
    auto found = std::find(columns.begin(), columns.end(), key);
    return found == columns.end() ? -1 : static_cast<int>(found - columns.begin());
}

std::vector<int> HeldTable::ColumnWidths(const Measure& measure) const {
    std::vector<int> widths(columns.size(), 0);
    for (const Row& row : rows)
        for (const Cell& cell : row.cells) {
            // AddCell has registered every cell's key, so ColumnOf cannot give -1 here.
            int& width = widths[ColumnOf(cell.key)];
            width = std::max(width, measure(cell.text, cell.bold));
        }
    return widths;
}

int HeldTable::RowWidth(const std::vector<int>& widths, int gap) {
    int width = 0;
    for (int w : widths)
        width += w;
    // Gaps lie only between columns: widths 30, 40 and 50 with a gap of 5 give 130.
    return widths.empty() ? 0 : width + gap * static_cast<int>(widths.size() - 1);
}

std::vector<HeldTable::Placement> HeldTable::Place(const std::vector<int>& widths, int gap, int left, int right,
                                                   bool wrap) const {
    std::vector<Placement> placements;
    int wrapAt = wrapColumn ? ColumnOf(*wrapColumn) : -1;
    int line = 0;
    int x = left;
    for (size_t column = 0; column < widths.size(); column++) {
        if (wrap && column > 0 && x + widths[column] > right) {
            line++;
            bool underWrapColumn = wrapAt >= 0 && static_cast<int>(column) > wrapAt;
            // Only columns after the wrap column look it up, so its placement exists already.
            x = underWrapColumn ? placements[wrapAt].x : left;
        }
        placements.push_back({line, x});
        x += widths[column] + gap;
    }
    return placements;
}
