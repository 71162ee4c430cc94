/*
 * Drives the grid, exit handler, key filter and enabling helpers against live Qt widgets and
 * checks the state the widgets end in. Every test runs inside a fixture that holds the application
 * object, and builds its widgets as locals, so they are gone before the application is. The grid
 * tests share a small shown table and read its selection back as sorted row and column pairs.
 * Layout and focus depend on delivered events, so a test processes events before it measures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <vector>

#include "runtime/trace/CheckAssertion.h"
#include "support/DumpAllowance.h"
#include "support/TempHome.h"
#include "ui/kit/ControlFunctions.h"

namespace {

// Each test runs with its own application object, gone before Qt's own statics.
class QtApp : public testing::Test {
    // QApplication keeps a reference to argc and goes on using argv, so these members stand before
    // app: they are built first and destroyed last.
    int argc = 1;
    char name[24] = "control_functions_test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

using GridSelection = QtApp;
using GridFit = QtApp;
using ExitHandlers = QtApp;
using NumericKeys = QtApp;
using ControlState = QtApp;

// A shown grid of rows x 3 columns inside a 400-pixel-high parent.
struct GridFixture {
    explicit GridFixture(int rows)
    {
        parent.resize(600, 400);
        grid = new QTableWidget(rows, 3, &parent);
        grid->setGeometry(10, 20, 200, 150);
        for (int column = 0; column < 3; ++column) {
            // Widths of 60, 70 and 80 make 210 pixels, more than the 200 of the grid, so a width
            // fit has something to do.
            grid->setColumnWidth(column, 60 + 10 * column);
        }
        parent.show();
        // Delivers the show and layout events; until then the viewport and scroll bars have no
        // settled sizes.
        QApplication::processEvents();
    }

    std::vector<std::pair<int, int>> Selected() const
    {
        std::vector<std::pair<int, int>> cells;
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes()) {
            cells.emplace_back(index.row(), index.column());
        }
        // The selection model promises no order, so the cells are sorted to compare with a written
        // list.
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    QWidget parent;
    // Owned by parent, which deletes it.
    QTableWidget* grid;
};

using Cells = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(GridSelection, SetClearAndRefuseInvertedRectangles)
{
    TempHome home;  // a refused rectangle writes a diagnostic dump
    DumpAllowance allowance;
    GridFixture f(5);
    // The arguments are left column, top row, right column, bottom row, both ends included:
    // columns 1 to 2 of rows 2 to 3. The top left cell becomes the current one.
    SetGridSelection(f.grid, 1, 2, 2, 3);
    EXPECT_EQ(f.Selected(), (Cells{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    EXPECT_EQ(f.grid->currentIndex(), f.grid->model()->index(2, 1));

    // Left 2 is past right 1 here, and top 4 is past bottom 3 in the next call. Each is refused
    // with one dump, and the selection before them stays.
    SetGridSelection(f.grid, 2, 0, 1, 0);
    SetGridSelection(f.grid, 0, 4, 0, 3);
    EXPECT_EQ(f.Selected(), (Cells{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    EXPECT_EQ(DumpsWritten(), 2);

    ClearGridSelection(f.grid);
    EXPECT_TRUE(f.Selected().empty());
    EXPECT_FALSE(f.grid->currentIndex().isValid());
}

TEST_F(GridSelection, LastRowIsSelectedAndScrolledIntoView)
{
    GridFixture f(50);
    f.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectLastGridRow(f.grid);
    QApplication::processEvents();
    EXPECT_EQ(f.Selected(), (Cells{{49, 0}, {49, 1}, {49, 2}}));
    // The rectangle is in viewport coordinates, so containment means the whole row shows, not just
    // its upper edge.
    const QRect lastRow = f.grid->visualRect(f.grid->model()->index(49, 0));
    EXPECT_TRUE(f.grid->viewport()->rect().contains(lastRow)) << lastRow.y();
    EXPECT_GT(f.grid->verticalScrollBar()->value(), 0);

    f.grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // When single cells are selected, only the first column of the last row is taken, and it
    // replaces the full row chosen before.
    SelectLastGridRow(f.grid);
    EXPECT_EQ(f.Selected(), (Cells{{49, 0}}));

    // Without rows there is no last row, and the call must leave the selection empty.
    GridFixture empty(0);
    SelectLastGridRow(empty.grid);
    EXPECT_TRUE(empty.Selected().empty());
}

TEST_F(GridFit, WidthShowsEveryColumnExactly)
{
    GridFixture f(3);
    FitGridWidth(f.grid);
    QApplication::processEvents();
    // Equality rules out both a hidden part of a column and a blank strip after the last one.
    EXPECT_EQ(f.grid->viewport()->width(), f.grid->horizontalHeader()->length());
    EXPECT_EQ(f.grid->horizontalScrollBar()->maximum(), 0);
}

TEST_F(GridFit, HeightGrowsAndShrinksAgainstTheLimit)
{
    GridFixture many(100);
    const int step = many.grid->verticalHeader()->defaultSectionSize();
    // The limit is in the parent's coordinates, so it is compared with y plus height. The grid
    // starts at 20 + 150 = 170 and has to grow.
    FitGridHeight(many.grid, 300);
    int bottom = many.grid->y() + many.grid->height();
    EXPECT_LE(bottom + 4, 300);
    // Growth goes in row steps and keeps 4 pixels free. With a step of 30, the bottom ends between
    // 265 and 296: one step more would not have fitted.
    EXPECT_GE(bottom + step + 5, 300);

    // Now the bottom is at 520, past the limit, so the same call has to shrink the grid, and by no
    // more steps than needed.
    many.grid->resize(200, 500);
    FitGridHeight(many.grid, 300);
    bottom = many.grid->y() + many.grid->height();
    EXPECT_LE(bottom + 4, 300);
    EXPECT_GT(bottom + step + 4, 300);

    // From y 20 this minimum puts the bottom at 370 or lower, so the limit cannot be met. The
    // minimum wins, and the call must still return.
    many.grid->setMinimumHeight(350);
    FitGridHeight(many.grid, 300);
    EXPECT_GE(many.grid->height(), 350);

    many.grid->setMinimumHeight(0);
    many.grid->resize(200, 77);
    // A limit of 0 means no fitting: the height stays at 77 although the bottom lies past 0.
    FitGridHeight(many.grid, 0);
    EXPECT_EQ(many.grid->height(), 77);
}

TEST_F(GridFit, HeightStopsOnceEveryRowShows)
{
    GridFixture few(3);
    few.grid->resize(200, 30);
    FitGridHeight(few.grid, 390);
    QApplication::processEvents();
    EXPECT_EQ(few.grid->verticalScrollBar()->maximum(), 0);
    const int step = few.grid->verticalHeader()->defaultSectionSize();
    // One row less brings the scroll bar back, which shows that growth stopped at the first height
    // that fits all rows, well before the limit of 390.
    few.grid->resize(200, few.grid->height() - step);
    QApplication::processEvents();
    EXPECT_GT(few.grid->verticalScrollBar()->maximum(), 0) << "grew further than needed";
}

TEST_F(ExitHandlers, RunsOnLeavingAndOnCallOnExit)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    std::vector<QWidget*> senders;
    SetExitHandler(edit, [&senders](QWidget* sender) { senders.push_back(sender); });

    // Only Tab and mouse count as leaving the field. Losing focus to another window or a popup
    // does not, so four events give two calls.
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason, Qt::ActiveWindowFocusReason,
                                   Qt::PopupFocusReason}) {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &focusOut);
    }
    EXPECT_EQ(senders, (std::vector<QWidget*>{edit, edit}));

    CallOnExit(edit);
    // This field has no handler, so the call does nothing and the count stays at 3.
    CallOnExit(other);
    EXPECT_EQ(senders.size(), 3u);

    int replaced = 0;
    // A second handler replaces the first instead of joining it: senders does not grow any more.
    SetExitHandler(edit, [&replaced](QWidget*) { ++replaced; });
    CallOnExit(edit);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(senders.size(), 3u);
}

// Two fields that both hold refused text, each giving the focus back to itself when left, as the
// screens do: leaving one by mouse or Tab checks it alone and keeps the focus there.
TEST_F(ExitHandlers, AFocusGivenBackChecksNoOtherField)
{
    QWidget window;
    auto* first = new QLineEdit("refused", &window);
    auto* second = new QLineEdit("refused", &window);
    second->move(0, 40);
    std::vector<QWidget*> checked;
    for (QLineEdit* edit : {first, second})
        SetExitHandler(edit, [&checked, edit](QWidget*) {
            checked.push_back(edit);
            if (edit->text() == "refused")
                edit->setFocus();
            CallOnExit(edit);  // a handler that commits its field again is not run twice
        });
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window, so nothing below would hold without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    // The click moves the focus to second, and first's handler takes it back. Second thereby loses
    // the focus too, yet its own handler must not run.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(checked, std::vector<QWidget*>{first});
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(checked, (std::vector<QWidget*>{first, first}));
    EXPECT_TRUE(first->hasFocus());

    // Mended, the field lets the focus go; the next one is checked once it is left.
    first->setText("taken");
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(second->hasFocus());
    // Second still holds refused text, so it is checked once and keeps the focus; first, passed
    // over on the way, is not checked again.
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_EQ(checked, (std::vector<QWidget*>{first, first, first, second}));
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(NumericKeys, DigitsControlKeysAndModifiers)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool accepted;
    };
    // Digits pass, other printable characters do not. Ctrl or Alt lets even a letter through, as
    // do keys whose text is a control character or empty, so shortcuts and editing keys keep
    // working.
    for (const Case& c : std::vector<Case>{{Qt::Key_5, Qt::NoModifier, "5", true},
                                           {Qt::Key_0, Qt::KeypadModifier, "0", true},
                                           {Qt::Key_A, Qt::NoModifier, "a", false},
                                           {Qt::Key_Period, Qt::NoModifier, ".", false},
                                           {Qt::Key_Space, Qt::NoModifier, " ", false},
                                           {Qt::Key_A, Qt::ControlModifier, "\x01", true},
                                           {Qt::Key_X, Qt::AltModifier, "x", true},
                                           {Qt::Key_Backspace, Qt::NoModifier, "\b", true},
                                           {Qt::Key_Escape, Qt::NoModifier, "\x1b", true},
                                           {Qt::Key_Return, Qt::NoModifier, "\r", true},
                                           {Qt::Key_Enter, Qt::KeypadModifier, "\r", true},
                                           {Qt::Key_Left, Qt::NoModifier, "", true},
                                           {Qt::Key_Tab, Qt::NoModifier, "\t", true},
                                           {Qt::Key_Delete, Qt::NoModifier, "\x7f", true},
                                           {Qt::Key_unknown, Qt::NoModifier, "\xF0\x9F\x98\x80", false}}) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(IsNumericKey(event), c.accepted) << c.key;
    }
}

TEST_F(ControlState, EnabledOnWindowColourDisabledOnButtonFace)
{
    QLineEdit edit;
    // Taken before any change, as the reference for both colours.
    const QPalette standard = QApplication::palette(&edit);
    DisableControl(&edit);
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Base), standard.color(QPalette::Button));
    EnableControl(&edit);
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Base), standard.color(QPalette::Base));
}
