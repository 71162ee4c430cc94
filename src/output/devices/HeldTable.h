#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A table kept whole until its end, so that each column can be as wide as its widest text and
// the row fitted to the page before anything is drawn. A column is the n-th cell of one print
// field in a row (the round columns and a lap table's cars share their field).
class HeldTable {
public:
    struct ColumnKey {
        uint8_t id;
        int occurrence;
        bool operator==(const ColumnKey&) const = default;
    };
    struct Cell {
        ColumnKey key;
        std::string text;
        bool bold;
    };
    enum class RowKind : uint8_t { Header, Data, Text };
    struct Row {
        RowKind kind;
        std::vector<Cell> cells;
        bool ruled = false;
        std::string text;  // a line of free text among the rows, in its style
        uint8_t style = 0;
    };
    // Where a column goes in a row: the line of the row it is on and its left edge.
    struct Placement {
        int line;
        int x;
    };
    // What a text measures in the table's font; bold for headings.
    using Measure = std::function<int(const std::string& text, bool bold)>;

    HeldTable(std::string caption, bool lapTable) : caption(std::move(caption)), lapTable(lapTable) {}

    void StartRow(RowKind kind);
    void AddCell(uint8_t id, const char* text, bool bold);
    void EndRow(bool ruled);
    void AddText(const char* text, uint8_t style);
    // The next cell's column is where a row too wide for the page continues.
    void SetWrapColumn() { wrapPending = true; }

    const std::string& GetCaption() const { return caption; }
    bool IsLapTable() const { return lapTable; }
    const std::vector<Row>& GetRows() const { return rows; }
    const std::vector<ColumnKey>& GetColumns() const { return columns; }
    int ColumnOf(const ColumnKey& key) const;

    // Each column's width: its widest text.
    std::vector<int> ColumnWidths(const Measure& measure) const;
    static int RowWidth(const std::vector<int>& widths, int gap);
    // The columns side by side from left, gap apart. When wrapping, a column that would end past
    // right begins a new line of the row under the wrap column (or at left before it).
    std::vector<Placement> Place(const std::vector<int>& widths, int gap, int left, int right, bool wrap) const;

private:
    std::string caption;
    bool lapTable;
    std::vector<Row> rows;
    std::vector<ColumnKey> columns;
    bool open = false;
    int lastColumn = -1;  // the column of the open row's last cell
    bool wrapPending = false;
    std::optional<ColumnKey> wrapColumn;
};
