#include "ui/kit/ListItemMoves.h"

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
    const int target = row + delta;
    if (target < 0 || target >= list->count() || !(list->item(target)->flags() & Qt::ItemIsEnabled))
        return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentItem(item);
}

void SetMoveKeys(QListWidget* list, std::function<void(int delta)> move)
{
    new MoveKeyFilter(list, std::move(move));
}
