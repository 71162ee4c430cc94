#include "ui/kit/VantrelBaseScr.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "runtime/errors/MessageBox.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/ToolListButton.h"

namespace {

// An item view's open in-place editor: the widget itself or the one holding it, with its view.
struct GridEditor {
    QAbstractItemView* view = nullptr;
    QWidget* editor = nullptr;
};

GridEditor FindGridEditor(QWidget* widget)
{
    for (QWidget* editor = widget; editor && editor->parentWidget(); editor = editor->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
        if (view && editor->parentWidget() == view->viewport())
            return {view, editor};
    }
    return {};
}

// Stores the value of the item view's in-place editor that holds the focus and closes it; false
// when the focus is in no such editor.
bool CommitGridEditor(QWidget* focused)
{
    const GridEditor open = FindGridEditor(focused);
    if (!open.view)
        return false;
    QMetaObject::invokeMethod(open.view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, open.editor));
    open.view->setFocus(Qt::OtherFocusReason);
    return true;
}

// Whether a screen around the widget (or the widget itself) has an enabled command on the key.
bool IsScreenCommandKey(QWidget* widget, const QKeyEvent& key)
{
    const QKeySequence sequence(key.keyCombination());
    for (QWidget* around = widget; around; around = around->isWindow() ? nullptr : around->parentWidget()) {
        if (!dynamic_cast<TVantrelBaseScr*>(around))
            continue;
        for (const QAction* action : around->actions())
            if (action->isEnabled() && action->shortcuts().contains(sequence))
                return true;
    }
    return false;
}

// A field claims its own keys (select all, undo, word moves) before any shortcut is tried; a screen's
// command of the same key wins while the focus is inside the screen. The field keeps the keys that
// no command of its screen has, copy, cut and paste among them, and a grid's open cell editor keeps
// Escape, which abandons the edit there: the screen's command would store it first.
class ScreenKeysFirst : public QObject {
public:
    static constexpr const char* cName = "ScreenKeysFirst";

    // One per application object, made with its first screen.
    static void Install()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && !app->findChild<QObject*>(cName, Qt::FindDirectChildrenOnly))
            new ScreenKeysFirst(app);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (key->matches(QKeySequence::Cancel) && FindGridEditor(widget).view)
            return false;
        if (!IsScreenCommandKey(widget, *key))
            return false;
        key->ignore();
        return true;
    }

private:
    explicit ScreenKeysFirst(QCoreApplication* app) : QObject(app)
    {
        setObjectName(cName);
        app->installEventFilter(this);
    }
};

// Lets the events that change a tab widget's page through only once the screen's field is committed.
// It keeps the tab bar from the start and looks at an event's type before any widget: the tab widget,
// already destroyed in part, still passes events to it while its children go.
class PageChangeCommit : public QObject {
public:
    PageChangeCommit(QTabWidget* tabs, TVantrelBaseScr* screen)
        : QObject(tabs), tabs(tabs), bar(tabs->tabBar()), screen(screen)
    {
        tabs->installEventFilter(this);
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!ChangesPage(watched, *event))
            return false;
        bool committed = false;
        screen->RunCommand([&] { committed = true; });
        return !committed;
    }

private:
    bool ChangesPage(QObject* watched, const QEvent& event) const
    {
        switch (event.type()) {
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(event);
            return watched == tabs && (key.modifiers() & Qt::ControlModifier)
                   && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab);
        }
        case QEvent::Wheel:
            return watched == bar;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return watched == bar && PicksAnotherTab(static_cast<const QMouseEvent&>(event));
        default:
            return false;
        }
    }
    // The style picks a tab on the press or on the release.
    bool PicksAnotherTab(const QMouseEvent& mouse) const
    {
        if (mouse.type() != bar->style()->styleHint(QStyle::SH_TabBar_SelectMouseType, nullptr, bar)
            || mouse.button() != Qt::LeftButton)
            return false;
        const int tab = bar->tabAt(mouse.position().toPoint());
        return tab >= 0 && tab != bar->currentIndex();
    }

    QTabWidget* tabs;
    QTabBar* bar;
    TVantrelBaseScr* screen;
};

// Whether a click on the button runs its command: a greyed list button parks its click.
bool TakesClick(const QAbstractButton& button)
{
    const auto* listButton = dynamic_cast<const TToolListButton*>(&button);
    return button.isEnabled() && !(listButton && listButton->IsGreyed());
}

// Keeps a command's key enabled exactly while the command's button takes a click, so that the shortcut
// map and the screen's claim on a field's keys pass over a greyed command. It hears of each change of
// the button's enabled state, its own or its tool bar's, and of its grey.
class KeyFollowsButton : public QObject {
public:
    KeyFollowsButton(QAction* key, QAbstractButton* button) : QObject(key), key(key), button(button)
    {
        button->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange || event->type() == TToolListButton::GreyChange)
            Follow();
        return false;
    }

private:
    void Follow() { key->setEnabled(TakesClick(*button)); }

    QAction* key;
    QAbstractButton* button;
};

}  // namespace

TVantrelBaseScr::TVantrelBaseScr(QWidget* owner) : QWidget(owner), pOwner(owner)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    ScreenKeysFirst::Install();
    hide();
}

TVantrelBaseScr::~TVantrelBaseScr()
{
    RemoveExitHandlers(this);
}

void TVantrelBaseScr::CommitEdit()
{
    QWidget* focused = QApplication::focusWidget();
    const bool onPage = pCurrentSubScreen && pCurrentSubScreen->isAncestorOf(focused);
    if (focused && isAncestorOf(focused) && !onPage && !CommitGridEditor(focused))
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

// A refusal gives its field the focus back for correction: the command waits for that.
void TVantrelBaseScr::RunCommand(const std::function<void()>& command)
{
    const int errorsBefore = ErrorBoxesShown();
    CommitEdit();
    if (ErrorBoxesShown() == errorsBefore)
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

void TVantrelBaseScr::CommitBeforePageChange(QTabWidget* tabs) { new PageChangeCommit(tabs, this); }

QAction* TVantrelBaseScr::AddShortcut(const char* name, const QKeySequence& key, std::function<void()> command,
                                      QAbstractButton* button)
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    ConnectCommand(action, std::move(command));
    if (button)
        new KeyFollowsButton(action, button);
    return action;
}
