#pragma once

#include <functional>

#include <QStyledItemDelegate>

// The editor of grid cells that hold a number: digits only; Enter stores the number and closes the
// editor without reaching the dialog's default button. The hooks say when an editor opens on a
// cell and closes, report each change as it is typed, and run after Enter and after Escape, which
// closes the editor with its number dropped.
class DigitCellDelegate : public QStyledItemDelegate {
public:
    struct Hooks {
        std::function<void(const QModelIndex& index)> opened;
        std::function<void()> closed;
        std::function<void(int row, const QString& text)> typed;
        std::function<void()> afterEnter;
        std::function<void()> abandoned;
    };

    DigitCellDelegate(QObject* parent, Hooks hooks);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Hooks hooks;
};
