/*
 * Helpers for the controls and grids of the screens: exit handlers that run when a control loses
 * focus, a key test for number fields, enabling with a matching background, and selecting and
 * sizing grids. An exit handler lives in an event filter attached to its control, where
 * SetExitHandler, CallOnExit and RemoveExitHandlers find it again. The grid functions share one
 * calculation of full width and height, so they agree on headers, frame and scroll bar.
 */
#include "ui/kit/ControlFunctions.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include "model/settings/Settings.h"
#include "platform/qt/QtText.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// True while an exit handler runs. A refusal gives its control the focus back, and that focus
// change must not check the control it leaves, which would refuse and take the focus in turn.
bool checking = false;

// Carries a control's exit handler as the control's child and runs it when the control is left.
class ExitHandlerFilter : public QObject {
public:
    ExitHandlerFilter(QWidget* control, ExitHandler handler)
        : QObject(control), control(control), handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

    void Run() const
    {
        if (checking)
            return;
        checking = true;
        handler(control);
        checking = false;
    }

    void Replace(ExitHandler newHandler) { handler = std::move(newHandler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window or opening a popup takes the focus only for a while; the
            // user has not left the control, so it is not checked yet.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                Run();
            }
        }
        // The filter only observes: the control still has to handle its own loss of focus.
        return false;
    }

private:
    QWidget* control;
    ExitHandler handler;
};

ExitHandlerFilter* FindExitHandler(QWidget* control)
{
    // The first match is enough, because SetExitHandler replaces the handler of an existing filter
    // instead of adding a second.
    for (QObject* child : control->children()) {
        if (auto* filter = dynamic_cast<ExitHandlerFilter*>(child)) {
            return filter;
        }
    }
    return nullptr;
}

void SetControlState(QWidget* control, bool enabled)
{
    // The colour comes from the application's palette, not the control's, so enabling restores the
    // standard background however often the state has changed.
    const QPalette standard = QApplication::palette(control);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, standard.color(enabled ? QPalette::Base : QPalette::Button));
    control->setPalette(palette);
    control->setEnabled(enabled);
}

int HeaderHeight(const QTableView* grid)
{
    const QHeaderView* header = grid->horizontalHeader();
    // Before its first layout a header may not have its final height, so the larger of the actual
    // and the suggested one is taken.
    return header->isHidden() ? 0 : std::max(header->height(), header->sizeHint().height());
}

int HeaderWidth(const QTableView* grid)
{
    const QHeaderView* header = grid->verticalHeader();
    return header->isHidden() ? 0 : std::max(header->width(), header->sizeHint().width());
}

int FullWidth(const QTableView* grid)
{
    return 2 * grid->frameWidth() + HeaderWidth(grid) + grid->horizontalHeader()->length();
}

// The height at which every row of the grid shows, below a horizontal scroll bar when there is one.
int FullHeight(const QTableView* grid)
{
    const Qt::ScrollBarPolicy policy = grid->horizontalScrollBarPolicy();
    const bool scrollBar = policy == Qt::ScrollBarAlwaysOn
                           || (policy == Qt::ScrollBarAsNeeded && FullWidth(grid) > grid->width());
    const int scrollBarHeight = scrollBar ? grid->horizontalScrollBar()->sizeHint().height() : 0;
    return 2 * grid->frameWidth() + HeaderHeight(grid) + grid->verticalHeader()->length() + scrollBarHeight;
}

}  // namespace

void SetExitHandler(QWidget* control, ExitHandler handler)
{
    if (ExitHandlerFilter* filter = FindExitHandler(control)) {
        filter->Replace(std::move(handler));
    } else {
        new ExitHandlerFilter(control, std::move(handler));
    }
}

void CallOnExit(QWidget* control)
{
    if (const ExitHandlerFilter* filter = FindExitHandler(control)) {
        filter->Run();
    }
}

void RemoveExitHandlers(QWidget* root)
{
    // Covers the widgets below root but not root itself; for a control without a handler this
    // deletes null, which does nothing.
    for (QWidget* control : root->findChildren<QWidget*>())
        delete FindExitHandler(control);
}

bool IsNumericKey(const QKeyEvent& event)
{
    // Combinations with Ctrl or Alt pass as commands, as do keys without a printable character,
    // such as the arrows.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return true;
    }
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    const QString text = event.text();
    // A character beyond the basic plane arrives as two surrogates, which isPrint may not
    // recognise one at a time. Counting it as typed lets the digit test refuse it.
    const bool typesCharacter = !text.isEmpty() && (text.at(0).isPrint() || text.at(0).isSurrogate());
    if (!typesCharacter) {
        return true;
    }
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

void SetControlsEnabled(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void FillRulesTypes(QComboBox* box, int current)
{
    box->clear();
    for (int type = 0; type < RulesType_Count; ++type)
        box->addItem(QText(GetRulesTypeName(type)), type);
    // Sorting by name moves the items, so the current type is then looked up by its data; a type
    // not in the list leaves nothing selected.
    box->model()->sort(0);
    box->setCurrentIndex(box->findData(current));
}

void EnableControl(QWidget* control)
{
    SetControlState(control, true);
}

void DisableControl(QWidget* control)
{
    SetControlState(control, false);
}

void ClearGridSelection(QAbstractItemView* grid)
{
    grid->selectionModel()->clear();
}

void SetGridSelection(QAbstractItemView* grid, int left, int top, int right, int bottom)
{
    if (!VANTREL_CHECK(bottom >= top) || !VANTREL_CHECK(right >= left)) {
        return;
    }
    const QAbstractItemModel* model = grid->model();
    const QModelIndex topLeft = model->index(top, left, grid->rootIndex());
    QItemSelectionModel* selection = grid->selectionModel();
    // The current cell moves first without touching the selection; the next call then replaces the
    // selection with the whole rectangle.
    selection->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(topLeft, model->index(bottom, right, grid->rootIndex())),
                      QItemSelectionModel::ClearAndSelect);
}

void SelectLastGridRow(QAbstractItemView* grid)
{
    const QAbstractItemModel* model = grid->model();
    const int lastRow = model->rowCount(grid->rootIndex()) - 1;
    const int lastColumn = model->columnCount(grid->rootIndex()) - 1;
    if (lastRow < 0 || lastColumn < 0) {
        return;
    }
    const bool wholeRow = grid->selectionBehavior() == QAbstractItemView::SelectRows;
    SetGridSelection(grid, 0, lastRow, wholeRow ? lastColumn : 0, lastRow);
    grid->scrollTo(model->index(lastRow, 0, grid->rootIndex()), QAbstractItemView::PositionAtBottom);
}

int GridWidth(const QTableView* grid)
{
    return FullWidth(grid);
}

void FitGridWidth(QTableView* grid)
{
    grid->resize(FullWidth(grid), grid->height());
}

int GridHeight(const QTableView* grid)
{
    return FullHeight(grid);
}

int ScrolledGridWidth(const QTableView* grid)
{
    return FullWidth(grid) + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
}

void FitGridHeight(QTableView* grid, int limit)
{
    if (limit <= 0) {
        return;
    }
    // At least 1, so that both loops below make progress.
    const int step = std::max(grid->verticalHeader()->defaultSectionSize(), 1);
    const int top = grid->y();
    const int fullHeight = FullHeight(grid);
    int height = grid->height();
    // Grows by whole rows while the content needs it and the limit allows. At y 10 with height
    // 100, rows of 20, a full height of 200 and a limit of 180, it goes to 120, 140 and 160, then
    // stops because 10 + 160 + 20 + 5 is not below 180.
    while (height < fullHeight && top + height + step + 5 < limit && height < grid->maximumHeight()) {
        height += step;
    }
    // A grid that already reaches past the limit shrinks by rows instead, until it fits or is down
    // to its minimum height.
    while (top + height + 4 > limit && height > grid->minimumHeight()) {
        height -= step;
    }
    grid->resize(grid->width(), height);
}
