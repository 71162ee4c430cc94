#include "ui/kit/AltKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Shortcuts are matched before a key press is delivered, so what reaches this filter with Alt held is
// a key no command took. AltGr comes as the group switch (X11) or as Ctrl+Alt (Windows) and passes,
// as do keys that type no character (Alt+Backspace undoes) and an open menu's Alt+letter, which
// picks its item.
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
        if (event->type() != QEvent::KeyPress || qobject_cast<QMenu*>(watched))
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & (Qt::ControlModifier | Qt::GroupSwitchModifier));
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
