#include "ui/kit/VantrelBaseScr.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include "ui/ControlFunctions.h"

namespace {

// Stores the value of the item view's in-place editor that holds the focus and closes it; false
// when the focus is in no such editor.
bool CommitGridEditor(QWidget* focused)
{
    for (QWidget* editor = focused; editor && editor->parentWidget(); editor = editor->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
        if (view && editor->parentWidget() == view->viewport()) {
            QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
            view->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace

TVantrelBaseScr::TVantrelBaseScr(QWidget* owner) : QWidget(owner), pOwner(owner)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    hide();
}

TVantrelBaseScr::~TVantrelBaseScr()
{
    RemoveExitHandlers(this);
}

void TVantrelBaseScr::CommitEdit()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && !CommitGridEditor(focused))
        CallOnExit(focused);
    if (pCurrentSubScreen)
        pCurrentSubScreen->CommitEdit();
}

void TVantrelBaseScr::ShowScreen(TVantrelBaseScr* frame)
{
    frame->show();
    frame->OnScreenShown();
}

void TVantrelBaseScr::HideScreen(TVantrelBaseScr* frame)
{
    frame->hide();
    frame->OnScreenHidden();
}

void TVantrelBaseScr::SwitchSubScreen(TVantrelBaseScr* page)
{
    if (!page || page == pCurrentSubScreen)
        return;
    if (pCurrentSubScreen)
        pCurrentSubScreen->CommitEdit();
    ShowScreen(page);
    if (pCurrentSubScreen)
        HideScreen(pCurrentSubScreen);
    pCurrentSubScreen = page;
}

void TVantrelBaseScr::RunCommand(const std::function<void()>& command)
{
    CommitEdit();
    command();
}

void TVantrelBaseScr::ConnectCommand(QAbstractButton* button, std::function<void()> command)
{
    connect(button, &QAbstractButton::clicked, this, [this, command = std::move(command)] { RunCommand(command); });
}

void TVantrelBaseScr::ConnectCommand(QAction* action, std::function<void()> command)
{
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] { RunCommand(command); });
}

QAction* TVantrelBaseScr::AddShortcut(const char* name, const QKeySequence& key, std::function<void()> command)
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    ConnectCommand(action, std::move(command));
    return action;
}
