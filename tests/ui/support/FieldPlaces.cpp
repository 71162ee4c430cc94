#include "support/FieldPlaces.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

struct Field {
    const QWidget* widget;
    QRect drawn;  // in the window
};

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
    const QRect drawn = QRect(widget->mapTo(widget->window(), QPoint()), widget->size()) & clip;
    if (drawn.isEmpty())
        return;
    const std::vector<const QWidget*> children = ShownChildren(widget);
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

std::vector<Field> ShownFields(QWidget* root)
{
    std::vector<Field> fields;
    if (root->isVisible())
        CollectFields(root, QRect(root->mapTo(root->window(), QPoint()), root->size()), fields);
    return fields;
}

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
    const std::vector<Field> fields = ShownFields(root);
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
    for (const Field& field : ShownFields(root)) {
        const int needs = field.widget->minimumSizeHint().height();
        if (HoldsALineOfText(field.widget) && field.widget->height() < needs)
            low.push_back(Name(field.widget) + " is " + std::to_string(field.widget->height()) + " high, needs " +
                          std::to_string(needs));
    }
    return low;
}
