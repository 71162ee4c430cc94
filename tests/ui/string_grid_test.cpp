/*
 * Checks the string grid in a real shown window: cells are set through its own calls, then read
 * back as Qt items, as selection state or as pixels of a grabbed picture. The grid's calls take
 * (column, row) and count the fixed row and column, so the first data cell is (1, 1), while Qt's
 * items and header sections start at the data. GridFixture supplies the window, and its CellRect
 * and Count turn a cell into the pixels to inspect. Painting of the selection depends on focus, so
 * those checks also rely on the window being active.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <utility>
#include <vector>

#include "runtime/trace/CheckAssertion.h"
#include "support/DumpAllowance.h"
#include "support/TempHome.h"
#include "support/UiApp.h"
#include "ui/kit/VantrelStringGrid.h"

namespace {

using StringGrid = UiApp;

const QColor cRed(255, 0, 0);
const QColor cBlue(0, 0, 255);

// A shown 4-by-4 grid (fixed row and column included) with 42-pixel data columns on a parent.
struct GridFixture {
    GridFixture()
    {
        parent.resize(400, 300);
        // The parent owns the grid and deletes it with the fixture, so the fixture needs no
        // destructor.
        grid = new TVantrelStringGrid(&parent, "CarsGrid");
        grid->setGeometry(10, 10, 300, 200);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        for (int col = 1; col < 4; ++col) {
            grid->SetColWidth(col, 42);
            for (int row = 1; row < 4; ++row)
                grid->SetCell(col, row, "WWWW");
        }
        parent.show();
        QApplication::setActiveWindow(&parent);
        // Keyboard focus takes effect only in an active window, and the selection and combo box
        // tests move the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&parent));
    }

    QImage Grab() const { return grid->viewport()->grab().toImage(); }
    // In viewport coordinates, the same ones the picture from Grab uses, so the rectangle indexes
    // the picture directly.
    QRect CellRect(int col, int row) const { return grid->visualRect(grid->IndexOf(col, row)); }

    // How many pixels of the cell have the colour.
    int Count(const QImage& image, int col, int row, const QColor& colour) const
    {
        const QRect rect = CellRect(col, row);
        int count = 0;
        // bottom() and right() of a QRect are its last pixels, hence <= in both loops.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }

    QWidget parent;
    TVantrelStringGrid* grid;
};

void ClickHeader(TVantrelStringGrid* grid, int col)
{
    QHeaderView* header = grid->horizontalHeader();
    // The header has no sections for fixed columns: with one fixed column, grid column 3 is
    // section 2.
    const int section = col - grid->FixedCols();
    // The middle of the section keeps the click off the borders, where a press could start a
    // resize instead.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST_F(StringGrid, CellsCountTheFixedRowAndColumn)
{
    GridFixture f;
    f.grid->SetCell(2, 0, "Name");
    f.grid->SetCell(0, 2, "2");
    f.grid->SetCell(2, 3, "Smith");
    EXPECT_EQ(f.grid->horizontalHeaderItem(1)->text(), "Name");
    EXPECT_EQ(f.grid->verticalHeaderItem(1)->text(), "2");
    // Qt's item takes the row first: grid cell (2, 3) is data row 2, data column 1.
    EXPECT_EQ(f.grid->item(2, 1)->text(), "Smith");
    EXPECT_EQ(f.grid->Cell(2, 3), "Smith");
    EXPECT_EQ(f.grid->ColCount(), 4);
    EXPECT_EQ(f.grid->RowCount(), 4);
    EXPECT_EQ(f.grid->columnCount(), 3);
}

TEST_F(StringGrid, HeaderClicksAskForASortInTurn)
{
    GridFixture f;
    // The fixture's last column is 3; the test also clicks column 4, so the grid must grow first.
    f.grid->SetColCount(6);
    std::vector<std::pair<int, bool>> sorts;
    f.grid->SetOnSort([&](int column, bool ascending) { sorts.emplace_back(column, ascending); });
    ClickHeader(f.grid, 3);
    ClickHeader(f.grid, 3);
    ClickHeader(f.grid, 4);
    // A second click on column 3 turns the order to descending, and moving to column 4 starts at
    // ascending again.
    EXPECT_EQ(sorts, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}, {4, true}}));
    EXPECT_TRUE(f.grid->selectionModel()->selectedIndexes().isEmpty()) << "a header click selects no column";
}

TEST_F(StringGrid, BarIsItsPercentOfTheCellLessTwoPixels)
{
    GridFixture f;
    // The 20 pixels expected below follow from this width: 42 less 2 is 40, and 50 percent of that
    // is 20. Another width makes the rest meaningless, so the test stops here.
    ASSERT_EQ(f.CellRect(2, 2).width(), 42);
    f.grid->SetBarchart(2, 2, cBlue, 50);
    const QImage image = f.Grab();
    const QRect cell = f.CellRect(2, 2);
    const int middle = cell.top() + cell.height() / 2;
    int length = 0;
    // Counts along one line through the middle of the cell, so the result is the bar's length and
    // not its area.
    for (int x = cell.left(); x <= cell.right(); ++x)
        length += image.pixelColor(x, middle) == cBlue;
    EXPECT_EQ(length, 20);
    EXPECT_EQ(image.pixelColor(cell.left(), cell.top() + 1), f.grid->palette().color(QPalette::Base))
        << "the bar starts 2 pixels below the top";

    f.grid->RemoveBarchart(2, 2);
    EXPECT_EQ(f.Count(f.Grab(), 2, 2, cBlue), 0);
}

TEST_F(StringGrid, DisabledLookHidesCellColoursUntilEnabledAgain)
{
    GridFixture f;
    f.grid->SetFontColor(1, 1, cRed);
    // Read while the grid is enabled, to compare with the background after Enable below.
    const QColor normalBackground = f.grid->palette().color(QPalette::Base);
    EXPECT_GT(f.Count(f.Grab(), 1, 1, cRed), 0);

    f.grid->Disable();
    const QImage disabled = f.Grab();
    EXPECT_EQ(f.Count(disabled, 1, 1, cRed), 0);
    EXPECT_GT(f.Count(disabled, 1, 1, f.grid->GetDisabledFontColor()), 0);
    // The corner of cell (3, 3) lies away from the letters and that cell was given no colours, so
    // it shows the plain background.
    EXPECT_EQ(disabled.pixelColor(f.CellRect(3, 3).bottomRight()), f.grid->GetDisabledColor());
    // While disabled, the getter answers with the disabled colour too, so it does not tell which
    // colour the cell was given. That red was kept shows only in the picture after Enable.
    EXPECT_EQ(f.grid->GetFontColor(1, 1), f.grid->GetDisabledFontColor());

    f.grid->Enable();
    const QImage enabled = f.Grab();
    EXPECT_GT(f.Count(enabled, 1, 1, cRed), 0);
    EXPECT_EQ(enabled.pixelColor(f.CellRect(3, 3).bottomRight()), normalBackground);

    // With the behaviour switched off, Disable leaves the cell's red in place.
    f.grid->SetDisabledBehaviourActive(false);
    f.grid->Disable();
    EXPECT_GT(f.Count(f.Grab(), 1, 1, cRed), 0);
}

TEST_F(StringGrid, SelectionShowsOnlyWithFocusUnlessAskedToStay)
{
    GridFixture f;
    const QColor highlight = f.grid->palette().color(QPalette::Highlight);
    auto* other = new QLineEdit(&f.parent);
    other->move(10, 250);
    other->show();
    // Takes the focus from the grid before the row is highlighted, so the first picture is of an
    // unfocused grid.
    other->setFocus();
    f.grid->HighlightRow(2);
    // The three data cells of the row are selected even while nothing is painted; hiding affects
    // the painting and not the selection model.
    EXPECT_EQ(f.grid->selectionModel()->selectedIndexes().size(), 3);
    EXPECT_EQ(f.Count(f.Grab(), 2, 2, highlight), 0) << "no focus, hidden selection";
    f.grid->setFocus();
    EXPECT_GT(f.Count(f.Grab(), 2, 2, highlight), 0);

    other->setFocus();
    f.grid->SetHideSelection(false);
    EXPECT_GT(f.Count(f.Grab(), 2, 2, highlight), 0);

    f.grid->ClearHighlightedRow();
    const QImage cleared = f.Grab();
    for (int col = 1; col < 4; ++col)
        EXPECT_EQ(f.Count(cleared, col, 2, highlight), 0) << col;
}

TEST_F(StringGrid, ComboCellsChooseTextsWithTheirData)
{
    TempHome home;  // a refused call writes a diagnostic dump
    DumpAllowance allowance;
    GridFixture f;
    f.grid->SetColCellType(2, EGridCellType_Combo);
    f.grid->AddColComboItem(2, "Paid", 1);
    f.grid->AddColComboItem(2, "Unpaid", 0);
    f.grid->AddColComboItem(2, "Free", 7);

    // 0 is also the datum of "Unpaid", so a 0 alone does not tell an unchosen cell from that
    // choice; the later check of "Unpaid" reads the cell's text as well.
    EXPECT_EQ(f.grid->GetComboSelectedItemData(2, 1), 0) << "never chosen";
    f.grid->SelectComboItemWithItemData(2, 1, 7);
    EXPECT_EQ(f.grid->Cell(2, 1), "Free");
    EXPECT_EQ(f.grid->GetComboSelectedItemData(2, 1), 7);
    f.grid->SelectComboItemWithItemData(2, 1, 99);
    EXPECT_EQ(f.grid->Cell(2, 1), "Free") << "a datum no item carries changes nothing";
    EXPECT_EQ(f.grid->GetComboSelectedItemData(2, 1), 7);

    f.grid->AddColComboItem(1, "not a combo column", 3);
    // One dump in all: the call on the plain column was refused, while the unknown datum 99 above
    // was passed over without a dump.
    EXPECT_EQ(DumpsWritten(), 1);

    // Selecting the cell puts the parent's hidden combo box over it; choosing an item stores it.
    QComboBox* combo = f.parent.findChild<QComboBox*>("CarsGrid_ComboBox");
    ASSERT_NE(combo, nullptr);
    f.grid->SetCurrentCell(2, 2);
    EXPECT_TRUE(combo->isVisible());
    QRect cell = f.CellRect(2, 2);
    // The cell's rectangle is relative to the viewport, but the box is placed in the parent, so
    // the corner is mapped before comparing.
    cell.moveTopLeft(f.grid->viewport()->mapTo(&f.parent, cell.topLeft()));
    EXPECT_EQ(combo->geometry(), QRect(cell.x() + 1, cell.y() + 1, cell.width() + 1, cell.height() + 1));
    EXPECT_EQ(combo->count(), 3);
    // The cell still holds the fixture's "WWWW", which is no item, so the box opens without a
    // choice.
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it to stand for one.
    emit combo->activated(1);
    EXPECT_EQ(f.grid->Cell(2, 2), "Unpaid");
    EXPECT_EQ(f.grid->GetComboSelectedItemData(2, 2), 0);
    EXPECT_FALSE(combo->isVisible());

    // Arrow keys leave the combo box for the neighbouring cell; a plain column hides it.
    f.grid->SetCurrentCell(2, 2);
    // The key goes to the box, not the grid. Had the box handled it itself, its item would change
    // and the current row would stay 2.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(f.grid->CurrentRow(), 3);
    EXPECT_EQ(combo->currentIndex(), -1) << "the box shows the new cell's choice";
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(f.grid->CurrentCol(), 1);
    EXPECT_FALSE(combo->isVisible());
}

TEST_F(StringGrid, AnExistingComboBoxOfTheGridsNameIsUsed)
{
    QWidget parent;
    auto* existing = new QComboBox(&parent);
    existing->setObjectName("ClassGrid_ComboBox");
    // Declared after the parent, so it is destroyed first and leaves the parent's children. In the
    // other order the parent would delete an object on the stack.
    TVantrelStringGrid grid(&parent, "ClassGrid");
    EXPECT_EQ(grid.ComboBox(), existing);
    EXPECT_EQ(parent.findChildren<QComboBox*>().size(), 1);
}

TEST_F(StringGrid, DeleteRowMovesTheLooksOfTheRowsBelowUp)
{
    GridFixture f;
    f.grid->SetColCellType(2, EGridCellType_Combo);
    f.grid->AddColComboItem(2, "A", 10);
    f.grid->AddColComboItem(2, "B", 20);
    for (int row = 1; row < 4; ++row)
        f.grid->SetCell(1, row, QString("row %1").arg(row));
    // Three looks on two rows: red on row 2, which goes, and a bar and a combo choice on row 3,
    // which must arrive at row 2.
    f.grid->SetFontColor(1, 2, cRed);
    f.grid->SetBarchart(3, 3, cBlue, 100);
    f.grid->SelectComboItemWithItemData(2, 3, 20);

    f.grid->DeleteRow(2);
    EXPECT_EQ(f.grid->RowCount(), 3);
    EXPECT_EQ(f.grid->Cell(1, 2), "row 3");
    EXPECT_NE(f.grid->GetFontColor(1, 2), cRed) << "the deleted row's colour stays with it";
    EXPECT_EQ(f.grid->GetComboSelectedItemData(2, 2), 20);
    // Rows now end at 2, so row 3 is past the end and must not keep the 20 that moved up.
    EXPECT_EQ(f.grid->GetComboSelectedItemData(2, 3), 0);
    const QImage image = f.Grab();
    EXPECT_GT(f.Count(image, 3, 2, cBlue), 0);
    EXPECT_EQ(f.Count(image, 1, 2, cRed), 0);
}
