/*
 * Presents a QTableWidget whose columns and rows are numbered with the fixed ones included, and
 * paints its data cells itself. Calls from outside use grid numbers, which are turned into Qt's by
 * subtracting fixedCols and fixedRows; indexes coming from Qt go back through GridCol and GridRow.
 * Combo selections, font colours and bars lie in flat tables addressed by Slot, to be indexed only
 * after a limit check. Painting runs from the delegate to DrawCell, which reads those tables and
 * the palette that ApplyEnabledLook switches. One combo box serves all combo cells: currentChanged
 * places or hides it, and its choice is written back to the current cell.
 */
#include "ui/kit/VantrelStringGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "runtime/trace/CheckAssertion.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/TextFit.h"

namespace {

// Sends painting back to the grid and reports what is typed in an in-place editor. It is a child
// of the grid it points to, so the pointer holds for the delegate's whole life.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TVantrelStringGrid* grid) : QStyledItemDelegate(grid), grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid->DrawCell(painter, option, index);
    }

    // The in-place editor takes the grid's background colour.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, grid->palette().color(QPalette::Active, QPalette::Base));
        editor->setPalette(palette);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int col = grid->GridCol(index), row = grid->GridRow(index);
            // The editor is the context object of both connections, so they end with it and no
            // later edit reports this cell's numbers.
            connect(line, &QLineEdit::textEdited, line,
                    [this, col, row](const QString& text) { EditText(col, row, text); });
            // Escape drops the edit: the cell's text from before it is the editor's text once more.
            connect(this, &QAbstractItemDelegate::closeEditor, line,
                    [this, line, col, row](QWidget* closed, EndEditHint hint) {
                        // The delegate sends closeEditor for whichever editor closes, so the
                        // widget is compared first. Escape commits nothing to the model, hence
                        // Cell still returns the text from before the edit.
                        if (closed == line && hint == RevertModelCache)
                            EditText(col, row, grid->Cell(col, row));
                    });
        }
        return editor;
    }

private:
    // Calling an empty std::function throws, so a grid without a handler is passed over. The
    // handler is looked up at each change, so one set while an editor is open is used too.
    void EditText(int col, int row, const QString& text) const
    {
        if (const TVantrelStringGrid::EditTextHandler& handler = grid->GetOnSetEditText())
            handler(col, row, text);
    }

    TVantrelStringGrid* grid;
};

// Reads the Active group whatever the widget's state, so the colours painted do not shift with
// Qt's own inactive or disabled groups.
QColor GridColour(const QWidget* grid, QPalette::ColorRole role) { return grid->palette().color(QPalette::Active, role); }

}  // namespace

TVantrelStringGrid::TVantrelStringGrid(QWidget* parent, const char* name, int fixedCols, int fixedRows)
    : QTableWidget(parent), fixedCols(fixedCols), fixedRows(fixedRows)
{
    // Must be set before the combo box is made, since ComboBox builds its name from it.
    setObjectName(name);
    // A view does not take ownership of its delegate; the grid deletes this one as its parent.
    setItemDelegate(new GridDelegate(this));
    // Qt draws the corner as an empty heading; the grid paints its text there.
    cornerButton = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (cornerButton)
        cornerButton->installEventFilter(this);
    // No click or key opens an editor until a user of the grid sets other triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setVisible(fixedRows > 0);
    verticalHeader()->setVisible(fixedCols > 0);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // A click in the fixed row sorts; it selects no column.
    disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TVantrelStringGrid::HeaderClicked);
    // Rows 16 pixels high, or as high as the text needs.
    verticalHeader()->setMinimumSectionSize(16);
    // The 4 pixels leave room for the 2 pixel top offset of the text in DrawCell: a font 15 high
    // gives rows of 19, one 10 high gives 16.
    verticalHeader()->setDefaultSectionSize(std::max(16, fontMetrics().height() + 4));
    disabledColor = GridColour(this, QPalette::Button);
    normalColor = GridColour(this, QPalette::Base);
    normalFontColor = GridColour(this, QPalette::Text);
}

// With one fixed column a count of 5 makes 4 Qt columns. A count below the fixed ones gives 0,
// never a negative number.
void TVantrelStringGrid::SetColCount(int count) { setColumnCount(std::max(count - fixedCols, 0)); }

void TVantrelStringGrid::SetRowCount(int count) { setRowCount(std::max(count - fixedRows, 0)); }

QModelIndex TVantrelStringGrid::IndexOf(int col, int row) const
{
    return model()->index(row - fixedRows, col - fixedCols);
}

QString TVantrelStringGrid::Cell(int col, int row) const
{
    const QTableWidgetItem* item = nullptr;
    // The corner has no item in either Qt header, so it is answered first from cornerText; the
    // tests below could not tell it from a heading.
    if (col < fixedCols && row < fixedRows)
        return cornerText;
    if (row < fixedRows)
        item = horizontalHeaderItem(col - fixedCols);
    else if (col < fixedCols)
        item = verticalHeaderItem(row - fixedRows);
    else
        item = this->item(row - fixedRows, col - fixedCols);
    // A cell that was never written has no item and reads as empty text.
    return item ? item->text() : QString();
}

void TVantrelStringGrid::SetCell(int col, int row, const QString& text)
{
    if (col < fixedCols && row < fixedRows) {
        cornerText = text;
        if (cornerButton)
            cornerButton->update();
    } else if (row < fixedRows) {
        // The table owns the new item and deletes the heading it replaces.
        setHorizontalHeaderItem(col - fixedCols, new QTableWidgetItem(text));
    } else if (col < fixedCols) {
        setVerticalHeaderItem(row - fixedRows, new QTableWidgetItem(text));
    } else if (QTableWidgetItem* item = this->item(row - fixedRows, col - fixedCols)) {
        // Only the text changes, so flags and other data set on the item survive.
        item->setText(text);
    } else {
        setItem(row - fixedRows, col - fixedCols, new QTableWidgetItem(text));
    }
}

// A column's width is its cells' width; Qt's column holds the grid line too.
void TVantrelStringGrid::SetColWidth(int col, int width)
{
    // The fixed column is the vertical header and gets the width as given. For a data column with
    // grid lines shown, 50 becomes 51 in Qt, and ColWidth takes the 1 off again.
    if (col < fixedCols)
        verticalHeader()->setFixedWidth(width);
    else
        setColumnWidth(col - fixedCols, width + (showGrid() ? 1 : 0));
}

void TVantrelStringGrid::FitColWidth(int col, int width, const QStringList& widest)
{
    if (col < fixedCols)
        SetColWidth(col, width);
    else
        setColumnWidth(col - fixedCols, FittedColumnWidth(this, col - fixedCols, width + (showGrid() ? 1 : 0), widest));
}

void TVantrelStringGrid::SetColumns(const std::vector<GridColumn>& columns)
{
    // The columns must exist before they are headed and sized. The heading goes to grid row 0,
    // which is a heading only in a grid with a fixed row.
    SetColCount(static_cast<int>(columns.size()));
    for (int col = 0; col < ColCount(); ++col) {
        SetCell(col, 0, columns[col].heading);
        FitColWidth(col, columns[col].width, columns[col].widest);
    }
}

int TVantrelStringGrid::ColWidth(int col) const
{
    return col < fixedCols ? verticalHeader()->width() : columnWidth(col - fixedCols) - (showGrid() ? 1 : 0);
}

// Without a current cell the result is -1, which lies below fixedCols even when that is 0, so one
// comparison rules it out.
int TVantrelStringGrid::CurrentCol() const { return currentIndex().isValid() ? GridCol(currentIndex()) : -1; }

int TVantrelStringGrid::CurrentRow() const { return currentIndex().isValid() ? GridRow(currentIndex()) : -1; }

void TVantrelStringGrid::SetCurrentCell(int col, int row) { setCurrentIndex(IndexOf(col, row)); }

void TVantrelStringGrid::SetDisabledColor(const QColor& colour)
{
    // Applied at once: a grid that already has the disabled look is recoloured, while an enabled
    // one only keeps the value for later.
    disabledColor = colour;
    ApplyEnabledLook();
}

void TVantrelStringGrid::SetDisabledFontColor(const QColor& colour)
{
    disabledFontColor = colour;
    ApplyEnabledLook();
}

void TVantrelStringGrid::SetDisabledBehaviourActive(bool active)
{
    disabledBehaviourActive = active;
    ApplyEnabledLook();
}

void TVantrelStringGrid::SetHideSelection(bool hide)
{
    hideSelection = hide;
    RepaintIfVisible();
}

bool TVantrelStringGrid::CheckComboCell(int col, int row) const
{
    // The order matters: the column is known to be in range before it indexes colData. The column
    // counts the fixed one, like all the per-cell tables.
    return CheckAssertion(col >= 0 && col < cMaxNoCustomCols, "colIdx < cMaxNoCustomCols", __FILE__, __LINE__) &&
           CheckAssertion(row >= 0 && row < cMaxNoCustomRows, "rowIdx < cMaxNoCustomRows", __FILE__, __LINE__) &&
           CheckAssertion(colData[col].cellType == EGridCellType_Combo,
                          "aColData[ colIdx ].m_colCellType == EGridCellType_Combo", __FILE__, __LINE__);
}

void TVantrelStringGrid::SetColCellType(int col, EGridCellType type)
{
    if (!CheckAssertion(col >= 0 && col < cMaxNoCustomCols, "colIdx < cMaxNoCustomCols", __FILE__, __LINE__))
        return;
    colData[col].cellType = type;
    if (type == EGridCellType_Combo)
        ComboBox();
}

void TVantrelStringGrid::AddColComboItem(int col, const QString& text, int itemData)
{
    // Items belong to the whole column, so row 0 merely satisfies the row check.
    if (!CheckComboCell(col, 0))
        return;
    // The two lists grow together: entry n of texts belongs to entry n of data. A combo box
    // already open shows the new item only when it is next placed.
    colData[col].texts.push_back(text);
    colData[col].data.push_back(itemData);
}

void TVantrelStringGrid::SelectComboItemWithItemData(int col, int row, int itemData)
{
    if (!CheckComboCell(col, row))
        return;
    const std::vector<int>& data = colData[col].data;
    for (size_t item = 0; item < data.size(); ++item) {
        if (data[item] == itemData) {
            // The item's position is stored, not its datum, so items may only be appended for
            // earlier selections to stay right.
            comboSelections[Slot(col, row)] = static_cast<int>(item);
            SetCell(col, row, colData[col].texts[item]);
            return;
        }
    }
}

int TVantrelStringGrid::GetComboSelectedItemData(int col, int row) const
{
    // A failed check also gives 0, so a caller that must tell "none" from an item should not use 0
    // as a datum.
    if (!CheckComboCell(col, row))
        return 0;
    const int selected = comboSelections[Slot(col, row)];
    const std::vector<int>& data = colData[col].data;
    return selected >= 0 && selected < static_cast<int>(data.size()) ? data[selected] : 0;
}

QComboBox* TVantrelStringGrid::ComboBox()
{
    // Later calls return here, so the signal and the event filter are attached once. Without a
    // parent there is nothing to hold the box and the result is null, which callers must expect.
    if (comboBox || !parentWidget())
        return comboBox;
    const QString name = objectName() + "_ComboBox";
    comboBox = parentWidget()->findChild<QComboBox*>(name, Qt::FindDirectChildrenOnly);
    if (!comboBox) {
        comboBox = new QComboBox(parentWidget());
        comboBox->setObjectName(name);
    }
    comboBox->setEditable(false);
    comboBox->setGeometry(0, 0, 0, 0);
    comboBox->hide();
    // Qt sends activated only for the operator's choice, so clearing and filling the list in
    // PlaceComboBox does not write to the cell.
    connect(comboBox, &QComboBox::activated, this, [this] { OnCellComboChange(); });
    comboBox->installEventFilter(this);
    return comboBox;
}

void TVantrelStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    const int col = GridCol(current);
    const int row = GridRow(current);
    // The validity test is needed on its own: an invalid index has column and row -1, which with
    // one fixed column and row would turn into cell (0, 0) and pass InLimits.
    if (current.isValid() && InLimits(col, row) && colData[col].cellType == EGridCellType_Combo)
        PlaceComboBox(col, row);
    else if (comboBox)
        comboBox->hide();
}

void TVantrelStringGrid::PlaceComboBox(int col, int row)
{
    QComboBox* combo = ComboBox();
    if (!combo)
        return;
    QRect cell = visualRect(IndexOf(col, row));
    // The combo box is a sibling of the grid, not a child of its viewport, so the cell's place is
    // converted to the parent's coordinates.
    cell.moveTopLeft(viewport()->mapTo(parentWidget(), cell.topLeft()));
    combo->setGeometry(cell.x() + 1, cell.y() + 1, cell.width() + 1, cell.height() + 1);
    // The box is shared by all combo columns, so its list is rebuilt for the column entered.
    combo->clear();
    for (size_t item = 0; item < colData[col].texts.size(); ++item)
        combo->addItem(colData[col].texts[item], colData[col].data[item]);
    // A stored -1 leaves the box with no item chosen.
    combo->setCurrentIndex(comboSelections[Slot(col, row)]);
    // Being a sibling, the box could otherwise lie under the grid.
    combo->raise();
    combo->show();
    // With the focus here, key presses reach the box and pass through eventFilter first.
    combo->setFocus(Qt::OtherFocusReason);
}

void TVantrelStringGrid::OnCellComboChange()
{
    const int col = CurrentCol();
    const int row = CurrentRow();
    // The current cell may be none or not a combo cell; then nothing is written.
    if (col < fixedCols || row < fixedRows || !InLimits(col, row) || colData[col].cellType != EGridCellType_Combo)
        return;
    const int selected = comboBox->currentIndex();
    comboSelections[Slot(col, row)] = selected;
    SetCell(col, row, selected >= 0 ? comboBox->itemText(selected) : QString());
    // The box goes away after a choice and the keyboard returns to the grid; it appears again when
    // a combo cell next becomes current.
    comboBox->hide();
    setFocus(Qt::OtherFocusReason);
}

bool TVantrelStringGrid::OnCellComboKeyDown(int key)
{
    const int col = CurrentCol();
    const int row = CurrentRow();
    int newCol = col;
    int newRow = row;
    switch (key) {
    case Qt::Key_Left:
        // Movement stops at the data cells' edges: with one fixed column, Left in column 1 stays
        // in column 1.
        newCol = col > fixedCols ? col - 1 : col;
        break;
    case Qt::Key_Right:
        newCol = col < ColCount() - 1 ? col + 1 : col;
        break;
    case Qt::Key_Up:
        newRow = row > fixedRows ? row - 1 : row;
        break;
    case Qt::Key_Down:
        newRow = row < RowCount() - 1 ? row + 1 : row;
        break;
    default:
        return false;
    }
    if (newCol != col || newRow != row) {
        SetCurrentCell(newCol, newRow);
        // SetCurrentCell has already run currentChanged. If the new cell is a combo cell, the box
        // was placed there and keeps the focus; otherwise it is hidden and the grid takes the
        // focus.
        if (comboBox->isHidden())
            setFocus(Qt::OtherFocusReason);
    }
    // An arrow key is taken even at an edge, where nothing moves, because the box would otherwise
    // change its own item.
    return true;
}

bool TVantrelStringGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == comboBox && event->type() == QEvent::KeyPress)
        return OnCellComboKeyDown(static_cast<QKeyEvent*>(event)->key());
    // While the corner has no text, the event passes on and Qt paints the corner. Otherwise
    // returning true keeps Qt from painting over the text.
    if (watched == cornerButton && event->type() == QEvent::Paint && !cornerText.isEmpty()) {
        PaintCorner(cornerButton);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void TVantrelStringGrid::PaintCorner(QWidget* corner) const
{
    QStyleOptionHeader heading;
    heading.initFrom(corner);
    heading.rect = corner->rect();
    heading.position = QStyleOptionHeader::OnlyOneSection;
    heading.text = cornerText;
    heading.textAlignment = horizontalHeader()->defaultAlignment();
    QStylePainter painter(corner);
    painter.drawControl(QStyle::CE_Header, heading);
}

void TVantrelStringGrid::CreateFontColourDataIfNeeded()
{
    // An empty table means that no cell has a colour of its own. It is made at the first need with
    // 64 * 128 = 8192 entries, all in the grid's text colour, so cells not set look as before.
    if (fontColours.empty())
        fontColours.assign(cMaxNoCustomCols * cMaxNoCustomRows, GridColour(this, QPalette::Text));
}

void TVantrelStringGrid::CreateBarchartDataIfNeeded()
{
    if (bars.empty())
        bars.resize(cMaxNoCustomCols * cMaxNoCustomRows);
}

void TVantrelStringGrid::SetFontColor(int col, int row, const QColor& colour)
{
    if (!InLimits(col, row))
        return;
    CreateFontColourDataIfNeeded();
    if (fontColours[Slot(col, row)] == colour)
        return;
    fontColours[Slot(col, row)] = colour;
    RepaintIfVisible();
}

QColor TVantrelStringGrid::GetFontColor(int col, int row) const
{
    if (!GetEnabled() && disabledBehaviourActive)
        return disabledFontColor;
    if (!fontColours.empty() && InLimits(col, row))
        return fontColours[Slot(col, row)];
    return GridColour(this, QPalette::Text);
}

void TVantrelStringGrid::SetRowFontColor(int row, const QColor& colour)
{
    if (!InLimits(0, row))
        return;
    CreateFontColourDataIfNeeded();
    bool changed = false;
    // All 64 columns are coloured, including those beyond the present ColCount, so a column added
    // later matches its row. The grid is repainted once at most.
    for (int col = 0; col < cMaxNoCustomCols; ++col) {
        changed = changed || fontColours[Slot(col, row)] != colour;
        fontColours[Slot(col, row)] = colour;
    }
    if (changed)
        RepaintIfVisible();
}

void TVantrelStringGrid::SetBarchart(int col, int row, const QColor& colour, int percent)
{
    if (!InLimits(col, row))
        return;
    CreateBarchartDataIfNeeded();
    // Out of range percentages are limited here, so 150 is kept as 100 and -5 as 0, and DrawCell
    // never draws past the cell.
    bars[Slot(col, row)] = {true, std::clamp(percent, 0, 100), colour};
    RepaintIfVisible();
}

void TVantrelStringGrid::RemoveBarchart(int col, int row)
{
    if (!InLimits(col, row))
        return;
    CreateBarchartDataIfNeeded();
    bars[Slot(col, row)].hasBar = false;
    RepaintIfVisible();
}

void TVantrelStringGrid::HighlightRow(int row)
{
    // Qt's rows lack the fixed one: grid row 3 under one fixed row is Qt row 2. A fixed or missing
    // row leaves the selection alone.
    if (columnCount() > 0 && row >= fixedRows && row < RowCount())
        SetGridSelection(this, 0, row - fixedRows, columnCount() - 1, row - fixedRows);
}

void TVantrelStringGrid::ClearHighlightedRow() { ClearGridSelection(this); }

void TVantrelStringGrid::DeleteRow(int row)
{
    if (row < fixedRows || row >= RowCount())
        return;
    for (int col = fixedCols; col < ColCount(); ++col)
        SetCell(col, row, QString());
    // The per-cell tables move up with the rows below, so no neighbour takes the deleted row's look.
    for (int col = 0; col < cMaxNoCustomCols && row < cMaxNoCustomRows; ++col) {
        // Copying upwards in rising order reads each entry before it is overwritten. Deleting row
        // 5 moves 6 to 5 and so on to 127 to 126; then 127 gets the defaults. Rows from 128 on
        // have no entries, so deleting one moves nothing.
        for (int below = row; below + 1 < cMaxNoCustomRows; ++below) {
            comboSelections[Slot(col, below)] = comboSelections[Slot(col, below + 1)];
            if (!fontColours.empty())
                fontColours[Slot(col, below)] = fontColours[Slot(col, below + 1)];
            if (!bars.empty())
                bars[Slot(col, below)] = bars[Slot(col, below + 1)];
        }
        comboSelections[Slot(col, cMaxNoCustomRows - 1)] = -1;
        if (!fontColours.empty())
            fontColours[Slot(col, cMaxNoCustomRows - 1)] = GridColour(this, QPalette::Text);
        if (!bars.empty())
            bars[Slot(col, cMaxNoCustomRows - 1)] = {};
    }
    removeRow(row - fixedRows);
}

void TVantrelStringGrid::HeaderClicked(int section)
{
    if (!onSort)
        return;
    const int column = section + fixedCols;
    // Clicks on columns 2, 2, 2, 3, 2 sort up, down, up, up, up: only the last sorted column is
    // remembered.
    const bool ascending = column != lastSortedColumn || !lastSortAscending;
    onSort(column, ascending);
    lastSortedColumn = column;
    lastSortAscending = ascending;
}

void TVantrelStringGrid::DrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const int col = GridCol(index);
    const int row = GridRow(index);
    const bool focused = hasFocus();
    const bool current = index == currentIndex();
    const bool editing = GetEnabled() && focused && current && state() == QAbstractItemView::EditingState;
    // A selected cell looks selected only while it is not being edited, and without the grid's
    // focus only when hideSelection is off.
    const bool selected = !editing && selectionModel()->isSelected(index) && (focused || !hideSelection);
    QColor background = GridColour(this, QPalette::Base);
    QColor text = GetFontColor(col, row);
    if (selected) {
        // The selected text takes the plain background colour, so a cell's own font colour is not
        // seen while it is selected.
        text = background;
        background = GridColour(this, QPalette::Highlight);
    }
    const QRect rect = option.rect;
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, background);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    if (!bars.empty() && InLimits(col, row) && bars[Slot(col, row)].hasBar) {
        const Bar& bar = bars[Slot(col, row)];
        // Integer division rounds down: in a cell 52 wide, 33 percent gives 50 * 33 / 100 = 16
        // pixels. A full bar ends 2 pixels short of the cell's width.
        const int length = (rect.width() - 2) * bar.percent / 100;
        painter->fillRect(QRect(rect.left(), rect.top() + 2, length, rect.height() - 4), bar.colour);
    }
    // Drawn last so that neither the background nor a bar covers the focus frame.
    if (GetEnabled() && focused && current) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = background;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}

void TVantrelStringGrid::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    // This event also comes when a parent is disabled, but GetEnabled looks only at the grid's own
    // state, so the look does not change then.
    if (event->type() == QEvent::EnabledChange)
        ApplyEnabledLook();
}

// Disabled with the disabled look: the grid's colours become the disabled ones, the enabled ones kept
// to be restored.
void TVantrelStringGrid::ApplyEnabledLook()
{
    const bool wanted = !GetEnabled() && disabledBehaviourActive;
    // Leaves only when the look is off and stays off. When it is on and stays on, the work goes
    // on, so that a changed disabled colour reaches the palette.
    if (wanted == disabledLook && !wanted)
        return;
    // The normal colours are read only while the palette still holds them; reading them under the
    // disabled look would store the disabled colours as the ones to restore.
    if (!disabledLook) {
        normalColor = GridColour(this, QPalette::Base);
        normalFontColor = GridColour(this, QPalette::Text);
    }
    QPalette colours = palette();
    // Setting a role without a group sets it for every group, so the Active colours that
    // GridColour reads change as well.
    colours.setColor(QPalette::Base, wanted ? disabledColor : normalColor);
    colours.setColor(QPalette::Text, wanted ? disabledFontColor : normalFontColor);
    setPalette(colours);
    disabledLook = wanted;
    RepaintIfVisible();
}

void TVantrelStringGrid::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // The selection and the focus frame depend on the focus, so all the cells are redrawn, not
    // just the current one.
    RepaintIfVisible();
}

void TVantrelStringGrid::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    RepaintIfVisible();
}

void TVantrelStringGrid::RepaintIfVisible()
{
    if (isVisible())
        viewport()->update();
}
