/*
 * Swaps a list's selected item with the nearest enabled one in a direction, and turns Ctrl+Up and
 * Ctrl+Down into calls of a given function. The key filter knows nothing of the swap, so the
 * caller joins the two.
 */
#include "ui/kit/ListItemMoves.h"

#include <algorithm>

#include <QKeyEvent>
#include <QListWidget>

namespace {

class MoveKeyFilter : public QObject {
public:
    MoveKeyFilter(QListWidget* list, std::function<void(int)> move) : QObject(list), move(std::move(move))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
            return false;
        move(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    }

private:
    std::function<void(int)> move;
};

}

void MoveSelectedListItem(QListWidget* list, int delta)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = list->row(selected.first());
    int target = row + delta;
    // In the rows A, x, B with x disabled, moving A by 1 passes over row 1 and stops at row 2.
    while (target >= 0 && target < list->count() && !(list->item(target)->flags() & Qt::ItemIsEnabled))
        target += delta;
    if (target < 0 || target >= list->count())
        return;
    // The two change places; the fixed items between them keep theirs.
    const int top = std::min(row, target);
    const int bottom = std::max(row, target);
    // Taking the lower item first keeps top valid, and inserting at top first makes bottom valid
    // again: A, x, B becomes A, x, then x, then B, x, and finally B, x, A.
    QListWidgetItem* lower = list->takeItem(bottom);
    QListWidgetItem* upper = list->takeItem(top);
    list->insertItem(top, lower);
    list->insertItem(bottom, upper);
    // An item loses its selection when taken out, so the moved one is made current again.
    list->setCurrentItem(row == top ? upper : lower);
}

void SetMoveKeys(QListWidget* list, std::function<void(int delta)> move)
{
    new MoveKeyFilter(list, std::move(move));
}
