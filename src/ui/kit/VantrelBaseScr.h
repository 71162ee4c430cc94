#pragma once

#include <functional>

#include <QWidget>

class QAbstractButton;
class QAction;
class QKeySequence;
class QTabWidget;

// The base of every screen of the main window and of every page embedded in a screen. A screen is
// created hidden and shown only through ShowScreen, so OnScreenShown runs each time it appears.
class TVantrelBaseScr : public QWidget {
public:
    // owner is also the parent widget (it may be none).
    explicit TVantrelBaseScr(QWidget* owner);
    // The screen's own part is gone by now: its fields' exit handlers must not run when the
    // focused field is destroyed with the widgets below.
    ~TVantrelBaseScr() override;

    // After the frame was made visible; the base does nothing.
    virtual void OnScreenShown() {}
    // After the frame was hidden; the base does nothing.
    virtual void OnScreenHidden() {}
    // When data shown by an embedded page changed; the base does nothing.
    virtual void OnScreenDataChanged() {}
    // The main window's key of this screen, pressed while it is shown: true when the screen took it
    // for a command of its own. The base does not.
    virtual bool OnOwnScreenKey() { return false; }

    // Commits the field or cell being edited, before every command, page or screen switch and close:
    // Qt's tool buttons and shortcuts take no focus, so leaving the field never happens by itself.
    // The base runs the exit handler of the focused control inside the frame, closes an open grid
    // editor with its value kept, then commits the current page, which alone commits a control of its
    // own, so that a refusal shows once. Screens add their own fields.
    virtual void CommitEdit();

    // Makes the frame visible, then runs its OnScreenShown.
    static void ShowScreen(TVantrelBaseScr* frame);
    // Hides the frame, then runs its OnScreenHidden.
    static void HideScreen(TVantrelBaseScr* frame);
    // Shows the page, then hides the current one (commited first); nothing for none or the current page.
    void SwitchSubScreen(TVantrelBaseScr* page);
    TVantrelBaseScr* GetCurrentSubScreen() const { return pCurrentSubScreen; }
    QWidget* GetOwner() const { return pOwner; }

    // Runs CommitEdit, then the command unless the commit refused a value (its error shown): the way
    // every command of a screen is run.
    void RunCommand(const std::function<void()>& command);
    // The button's clicks run the command through RunCommand.
    void ConnectCommand(QAbstractButton* button, std::function<void()> command);
    void ConnectCommand(QAction* action, std::function<void()> command);
    // The operator's changes of the tab widget's page (a click or a wheel turn on its tabs, Ctrl+Tab)
    // run through RunCommand: a field whose value is refused keeps its page.
    void CommitBeforePageChange(QTabWidget* tabs);
    // One entry of the screen's pop-up menu: a keyboard shortcut of the frame and its children,
    // named name, running the command through RunCommand. No menu opens on a right click. The key of
    // a button's command acts only while the button takes a click: while it is greyed or disabled, by
    // itself or with its tool bar, the key does nothing and the focused field keeps it.
    QAction* AddShortcut(const char* name, const QKeySequence& key, std::function<void()> command,
                         QAbstractButton* button = nullptr);

private:
    QWidget* pOwner;
    TVantrelBaseScr* pCurrentSubScreen = nullptr;
};
