#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QStringList>
#include <QTableWidget>

#include "ui/kit/TextFit.h"

class QComboBox;
class QPainter;
class QStyleOptionViewItem;

// A column's cell type: plain text, or cells edited with a drop-down list of texts with a datum each.
enum EGridCellType { EGridCellType_Text = 0, EGridCellType_Combo = 1 };

// What is kept per column and per cell (combo cells, font colours, bars) covers this many; cells
// beyond are drawn plainly and their setters do nothing.
constexpr int cMaxNoCustomCols = 64;
constexpr int cMaxNoCustomRows = 128;

// The program's grid. Its fixed row and column (none or one each) are Qt's headers, yet every
// operation counts columns and rows with them included, as the grid's cells are numbered: cell
// (1, 1) is the first data cell of a grid with a fixed row and column. The grid draws every cell
// itself: per-cell font colours and bars, a disabled look, and a selection that can stay hidden
// while the grid has no focus. A header click asks the owner to sort.
class TVantrelStringGrid : public QTableWidget {
public:
    using SortHandler = std::function<void(int column, bool ascending)>;
    using EditTextHandler = std::function<void(int col, int row, const QString& text)>;

    // The grid is named name; its combo box (made when first needed) is name + "_ComboBox" on the
    // grid's parent, or one of that name already there.
    TVantrelStringGrid(QWidget* parent, const char* name, int fixedCols = 1, int fixedRows = 1);

    // Size, cells and the current cell, fixed ones included.
    int FixedCols() const { return fixedCols; }
    int FixedRows() const { return fixedRows; }
    int ColCount() const { return columnCount() + fixedCols; }
    int RowCount() const { return rowCount() + fixedRows; }
    void SetColCount(int count);
    void SetRowCount(int count);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void SetColWidth(int col, int width);
    // At least width, and wide enough for the column's heading and each of its widest values.
    void FitColWidth(int col, int width, const QStringList& widest = {});
    // One column for each, headed in the fixed row and fitted as FitColWidth fits it.
    void SetColumns(const std::vector<GridColumn>& columns);
    int ColWidth(int col) const;
    int CurrentCol() const;
    int CurrentRow() const;
    void SetCurrentCell(int col, int row);
    // The Qt index of a data cell (invalid for a fixed one), and a Qt index's grid column and row.
    QModelIndex IndexOf(int col, int row) const;
    int GridCol(const QModelIndex& index) const { return index.column() + fixedCols; }
    int GridRow(const QModelIndex& index) const { return index.row() + fixedRows; }

    QColor GetDisabledColor() const { return disabledColor; }
    void SetDisabledColor(const QColor& colour);
    QColor GetDisabledFontColor() const { return disabledFontColor; }
    void SetDisabledFontColor(const QColor& colour);
    bool GetDisabledBehaviourActive() const { return disabledBehaviourActive; }
    void SetDisabledBehaviourActive(bool active);
    bool GetHideSelection() const { return hideSelection; }
    void SetHideSelection(bool hide);
    // Fired by a click in the fixed row: a click on another column than the last sorts ascending, a
    // second click on the same column reverses the direction.
    void SetOnSort(SortHandler handler) { onSort = std::move(handler); }
    // Fired on every keystroke in a cell's editor, with the editor's whole text, and with the cell's
    // text from before the edit when Escape drops it.
    void SetOnSetEditText(EditTextHandler handler) { onSetEditText = std::move(handler); }
    const EditTextHandler& GetOnSetEditText() const { return onSetEditText; }

    // Combo columns. All but SetColCellType require a combo column; every one requires col < 64
    // (and row < 128); a failed check does nothing.
    void SetColCellType(int col, EGridCellType type);
    void AddColComboItem(int col, const QString& text, int itemData);
    // The first item carrying itemData becomes the cell's selection and its text the cell's text;
    // nothing changes when none does.
    void SelectComboItemWithItemData(int col, int row, int itemData);
    // The datum of the cell's selected item; 0 when none is selected.
    int GetComboSelectedItemData(int col, int row) const;
    QComboBox* ComboBox();

    void SetFontColor(int col, int row, const QColor& colour);
    // DisabledFontColor while disabled with the disabled look, else the cell's own colour, else the
    // grid's font colour.
    QColor GetFontColor(int col, int row) const;
    void SetRowFontColor(int row, const QColor& colour);
    // A bar of percent (0 to 100) of the cell's width, drawn over its text.
    void SetBarchart(int col, int row, const QColor& colour, int percent);
    void RemoveBarchart(int col, int row);

    // The selection becomes that row over every data column; Clear leaves no cell selected.
    void HighlightRow(int row);
    void ClearHighlightedRow();

    // The grid's own enabled state and its look; setEnabled switches the look too.
    void Enable() { setEnabled(true); }
    void Disable() { setEnabled(false); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool GetEnabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

    // Empties the row's cells and removes it; the colours, bars and combo selections of the rows
    // below move up with them.
    void DeleteRow(int row);

    // Draws one data cell; the grid's delegate calls it.
    void DrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    // The combo box's item was chosen: it becomes the current cell's selection and text.
    virtual void OnCellComboChange();
    // The arrow keys move the current cell out of the combo box; true when the key was taken.
    virtual bool OnCellComboKeyDown(int key);

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ColData {
        EGridCellType cellType = EGridCellType_Text;
        std::vector<QString> texts;
        std::vector<int> data;
    };
    struct Bar {
        bool hasBar = false;
        int percent = 0;
        QColor colour;
    };

    static bool InLimits(int col, int row) { return col >= 0 && row >= 0 && col < cMaxNoCustomCols && row < cMaxNoCustomRows; }
    static int Slot(int col, int row) { return col * cMaxNoCustomRows + row; }
    bool CheckComboCell(int col, int row) const;
    void CreateFontColourDataIfNeeded();
    void CreateBarchartDataIfNeeded();
    void ApplyEnabledLook();
    void HeaderClicked(int section);
    void PlaceComboBox(int col, int row);
    void RepaintIfVisible();
    // The corner over the row headings shows the corner cell's text as a heading.
    void PaintCorner(QWidget* corner) const;

    const int fixedCols;
    const int fixedRows;
    QString cornerText;
    QWidget* cornerButton = nullptr;
    QColor disabledColor;
    QColor disabledFontColor{0x80, 0x80, 0x80};
    bool disabledBehaviourActive = true;
    bool hideSelection = true;
    SortHandler onSort;
    EditTextHandler onSetEditText;
    int lastSortedColumn = -1;
    bool lastSortAscending = true;
    // The grid's colours while enabled, and whether the disabled look is on now.
    QColor normalColor;
    QColor normalFontColor;
    bool disabledLook = false;
    std::vector<ColData> colData = std::vector<ColData>(cMaxNoCustomCols);
    std::vector<int> comboSelections = std::vector<int>(cMaxNoCustomCols * cMaxNoCustomRows, -1);
    std::vector<QColor> fontColours;
    std::vector<Bar> bars;
    QComboBox* comboBox = nullptr;
};
