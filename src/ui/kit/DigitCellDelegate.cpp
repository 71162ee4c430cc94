/*
 * Follows a cell's editor from createEditor, which reports it opened, to destroyEditor, which
 * reports it closed. Enter is caught as a key press in eventFilter, while Escape is recognised by
 * the hint that comes with closeEditor.
 */
#include "ui/kit/DigitCellDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

DigitCellDelegate::DigitCellDelegate(QObject* parent, Hooks hooks)
    : QStyledItemDelegate(parent), hooks(std::move(hooks))
{
    // Only Escape closes an editor without its value.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, EndEditHint hint) {
        // The base class's filter sends this hint on Escape; the Enter branch below emits
        // closeEditor with its default hint, so it does not count as abandoning.
        if (hint == RevertModelCache && this->hooks.abandoned)
            this->hooks.abandoned();
    });
}

QWidget* DigitCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), editor));
    if (hooks.typed) {
        // The row is copied because a QModelIndex is not meant to be kept, and the lambda lives as
        // long as the editor.
        const int row = index.row();
        connect(editor, &QLineEdit::textEdited, editor, [this, row](const QString& text) { hooks.typed(row, text); });
    }
    if (hooks.opened)
        hooks.opened(index);
    return editor;
}

void DigitCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (hooks.closed)
        hooks.closed();
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool DigitCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The value has to be committed first, while the view still has the editor open to
            // read it from.
            emit commitData(editor);
            emit closeEditor(editor);
            if (hooks.afterEnter)
                hooks.afterEnter();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
