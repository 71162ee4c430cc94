#include "ui/kit/AltKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Shortcuts are matched before a key press is delivered, so what reaches this filter with Alt held is
// a key no command took. A key is judged at the widget it is delivered to, not at the window the
// window system sends it to first: an open menu, which takes Alt with an item's letter as the letter,
// gets it through its popup's window. AltGr comes as its own level (the group switch), never as
// Ctrl+Alt, and passes, as do keys that type no character (Alt+Backspace undoes).
class AltKeysTypeNothing : public QObject {
public:
    static constexpr const char* cName = "AltKeysTypeNothing";

    explicit AltKeysTypeNothing(QCoreApplication* app) : QObject(app)
    {
        setObjectName(cName);
        app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || qobject_cast<QMenu*>(watched))
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & Qt::GroupSwitchModifier);
        return alt && !key.text().isEmpty() && key.text().at(0).isPrint();
    }
};

}  // namespace

void KeepAltKeysFromTyping()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !app->findChild<QObject*>(AltKeysTypeNothing::cName, Qt::FindDirectChildrenOnly))
        new AltKeysTypeNothing(app);
}
