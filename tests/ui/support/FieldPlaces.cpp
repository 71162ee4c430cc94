/*
 * Finds layout faults in a shown window by walking its widget tree. CollectFields goes down
 * through containers, stops at widgets that draw themselves or have no shown children, and notes
 * where each lies in window coordinates. Overlaps then compares those rectangles pair by pair, and
 * LowFields compares heights with what the text needs. Both return readable messages, and an empty
 * list means nothing was found.
 */
#include "support/FieldPlaces.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

struct Field {
    const QWidget* widget;
    QRect drawn;  // in the window
};

// Ends the descent, so a field's inner widgets are not reported as lying over it. The casts accept
// subclasses: a check box passes as a QAbstractButton, a table as a QAbstractItemView. A plain
// scroll area is not listed, so its content is searched.
bool DrawsItself(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QToolBar*>(widget) ||
           qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QMenuBar*>(widget);
}

std::vector<const QWidget*> ShownChildren(const QWidget* widget)
{
    std::vector<const QWidget*> shown;
    for (const QObject* child : widget->children())
        if (const auto* w = qobject_cast<const QWidget*>(child); w && w->isVisible() && !w->isWindow())
            shown.push_back(w);
    return shown;
}

// The fields below widget, each clipped to what its containers show (clip, in the window).
void CollectFields(const QWidget* widget, const QRect& clip, std::vector<Field>& fields)
{
    // Window coordinates make widgets from different containers comparable. The result becomes the
    // clip of the children, so it can only shrink on the way down: a 200 pixel wide child at the
    // left edge of a 120 pixel container counts as 120 wide.
    const QRect drawn = QRect(widget->mapTo(widget->window(), QPoint()), widget->size()) & clip;
    if (drawn.isEmpty())
        return;
    const std::vector<const QWidget*> children = ShownChildren(widget);
    // A plain widget without shown children counts as a field too, as it may paint itself.
    if (DrawsItself(widget) || children.empty()) {
        fields.push_back({widget, drawn});
        return;
    }
    for (const QWidget* child : children)
        CollectFields(child, drawn, fields);
}

std::string Name(const QWidget* widget)
{
    const auto own = [](const QObject* object) {
        return object->objectName().isEmpty() ? std::string(object->metaObject()->className())
                                              : object->objectName().toStdString();
    };
    // Climbs past unnamed containers to the nearest named one: an unnamed edit somewhere inside
    // "laps" becomes "laps/QLineEdit". Without a named ancestor its own name stands alone.
    const QWidget* named = widget->parentWidget();
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    return (named ? own(named) + "/" : std::string()) + own(widget);
}

std::string Place(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// The fields below root, each as far as its containers show it, or whole.
std::vector<Field> ShownFields(QWidget* root, bool clipped)
{
    std::vector<Field> fields;
    const QRect whole(QPoint(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX), QPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    if (root->isVisible())
        CollectFields(root, clipped ? QRect(root->mapTo(root->window(), QPoint()), root->size()) : whole, fields);
    return fields;
}

// Wrapping labels may take several lines and tool buttons may show just an icon, so neither is
// measured against a line.
bool HoldsALineOfText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->wordWrap();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           (qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QToolButton*>(widget));
}

}  // namespace

std::vector<std::string> Overlaps(QWidget* root)
{
    const std::vector<Field> fields = ShownFields(root, true);
    std::vector<std::string> overlaps;
    for (size_t a = 0; a < fields.size(); ++a)
        for (size_t b = a + 1; b < fields.size(); ++b)
            if (fields[a].drawn.intersects(fields[b].drawn))
                overlaps.push_back(Name(fields[b].widget) + " (" + Place(fields[b].drawn) + ") over " +
                                   Name(fields[a].widget) + " (" + Place(fields[a].drawn) + ")");
    return overlaps;
}

std::vector<std::string> LowFields(QWidget* root)
{
    std::vector<std::string> low;
    for (const Field& field : ShownFields(root, false)) {
        // A widget without a minimum hint gives -1, which no height is below. An edit 18 high with
        // a hint of 21 is reported as "is 18 high, needs 21".
        const int needs = field.widget->minimumSizeHint().height();
        if (HoldsALineOfText(field.widget) && field.widget->height() < needs)
            low.push_back(Name(field.widget) + " is " + std::to_string(field.widget->height()) + " high, needs " +
                          std::to_string(needs));
        // A grid's rows and headings each hold a line of its text.
        if (const auto* grid = qobject_cast<const QTableView*>(field.widget)) {
            const int line = grid->fontMetrics().height();
            const QHeaderView* heading = grid->horizontalHeader();
            // Row 0 stands for all rows. An empty grid has none to measure, and its height of 0
            // would be reported as too low. The grid must have a model.
            if (grid->model()->rowCount() > 0 && grid->rowHeight(0) < line)
                low.push_back(Name(grid) + "'s rows are " + std::to_string(grid->rowHeight(0)) + " high, need " +
                              std::to_string(line));
            // The headings may have a font of their own, so they are measured with their own
            // metrics, and a hidden heading is skipped.
            if (!heading->isHidden() && heading->height() < heading->fontMetrics().height())
                low.push_back(Name(grid) + "'s headings are " + std::to_string(heading->height()) + " high, need " +
                              std::to_string(heading->fontMetrics().height()));
        }
    }
    return low;
}
