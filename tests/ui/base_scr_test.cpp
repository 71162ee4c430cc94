#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "support/UiApp.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/kit/VantrelStringGrid.h"

namespace {

using BaseScreen = UiApp;

// A page that writes its hooks into one shared log.
class LoggingPage : public TVantrelBaseScr {
public:
    LoggingPage(QWidget* owner, std::string name, std::vector<std::string>& log)
        : TVantrelBaseScr(owner), name(std::move(name)), log(log)
    {
    }
    void OnScreenShown() override { log.push_back("shown " + name + (isVisible() ? "" : " (hidden)")); }
    void OnScreenHidden() override { log.push_back("hidden " + name); }
    void CommitEdit() override
    {
        log.push_back("commit " + name);
        TVantrelBaseScr::CommitEdit();
    }

private:
    std::string name;
    std::vector<std::string>& log;
};

using Log = std::vector<std::string>;

// Opens the editor of cell (1, 1) and types the text into it.
void TypeAndKeep(TVantrelStringGrid* grid, const char* text)
{
    grid->SetCurrentCell(1, 1);
    grid->edit(grid->IndexOf(1, 1));
    QTest::keyClicks(QApplication::focusWidget(), text);
}

}  // namespace

TEST_F(BaseScreen, SwitchSubScreenShowsTheNewPageBeforeHidingTheOld)
{
    Log log;
    TVantrelBaseScr screen(nullptr);
    LoggingPage a(&screen, "a", log);
    LoggingPage b(&screen, "b", log);
    screen.show();
    EXPECT_FALSE(a.isVisible()) << "a screen is created hidden";

    struct Step {
        TVantrelBaseScr* page;
        Log expected;
    };
    const std::vector<Step> steps = {
        {&a, {"shown a"}},                                  // no current page: nothing to hide
        {&a, {}},                                           // the current page: no hook
        {nullptr, {}},                                      // none: nothing
        {&b, {"commit a", "shown b", "hidden a"}},          // the old one commits, then show before hide
        {&a, {"commit b", "shown a", "hidden b"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        log.clear();
        screen.SwitchSubScreen(steps[i].page);
        EXPECT_EQ(log, steps[i].expected) << "step " << i;
    }
    EXPECT_EQ(screen.GetCurrentSubScreen(), &a);
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(b.isVisible());

    log.clear();
    TVantrelBaseScr::ShowScreen(&b);
    TVantrelBaseScr::ShowScreen(&b);
    EXPECT_EQ(log, (Log{"shown b", "shown b"}));
}

TEST_F(BaseScreen, CommandsCommitTheFocusedFieldAndGridCellFirst)
{
    TVantrelBaseScr screen(nullptr);
    screen.resize(400, 300);
    auto* field = new QLineEdit(&screen);
    auto* grid = new TVantrelStringGrid(&screen, "Grid");
    grid->setGeometry(0, 40, 300, 200);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* button = new QToolButton(&screen);
    button->setGeometry(350, 0, 40, 30);
    button->setFocusPolicy(Qt::NoFocus);
    TVantrelBaseScr::ShowScreen(&screen);
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    std::string stored;
    SetExitHandler(field, [&](QWidget*) { stored = field->text().toStdString(); });
    std::vector<std::string> seen;
    screen.ConnectCommand(button, [&] { seen.push_back(stored + "|" + grid->Cell(1, 1).toStdString()); });

    field->setFocus();
    QTest::keyClicks(field, "Smith");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"Smith|"}));

    grid->setFocus();
    grid->SetCurrentCell(1, 1);
    grid->edit(grid->IndexOf(1, 1));
    QTest::keyClicks(QApplication::focusWidget(), "42");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen.back(), "Smith|42");
}

TEST_F(BaseScreen, PopUpEntriesAreShortcutsOfTheFrameAndItsChildren)
{
    TVantrelBaseScr screen(nullptr);
    auto* field = new QLineEdit(&screen);
    int runs = 0;
    QAction* action = screen.AddShortcut("SaveItem", QKeySequence("Ctrl+S"), [&] { ++runs; });
    TVantrelBaseScr::ShowScreen(&screen);
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    field->setFocus();
    QTest::keySequence(field, QKeySequence("Ctrl+S"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(action->objectName(), "SaveItem");
    EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_EQ(screen.contextMenuPolicy(), Qt::NoContextMenu);
}

// Each field kind of the screens, and the screen's commands on the keys that the fields take for
// themselves (select all, undo, redo, word and line moves): the command runs and the text stays. Copy and
// paste, which no command of the screen has, stay with the field.
TEST_F(BaseScreen, ScreenCommandsWinOverTheFieldsOwnKeysOfTheSameSequence)
{
    TVantrelBaseScr screen(nullptr);
    screen.resize(400, 300);
    auto* page = new TVantrelBaseScr(&screen);
    page->setGeometry(0, 0, 400, 300);
    auto* field = new QLineEdit(page);
    auto* date = new QDateEdit(QDate(2026, 5, 12), page);
    date->move(0, 30);
    auto* combo = new QComboBox(page);
    combo->setEditable(true);
    combo->move(0, 60);
    auto* grid = new TVantrelStringGrid(page, "Grid");
    grid->setGeometry(0, 100, 300, 150);
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TVantrelBaseScr::ShowScreen(&screen);
    TVantrelBaseScr::ShowScreen(page);
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    std::vector<std::string> runs;
    const std::vector<std::string> keys = {"Ctrl+A", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+Left",
                                           "Ctrl+U", "Ctrl+K", "Ctrl+E", "Ctrl+Backspace", "Home"};
    for (const std::string& key : keys)
        screen.AddShortcut(key.c_str(), QKeySequence(QString::fromStdString(key)), [&runs, key] { runs.push_back(key); });

    // Each field gets the focus and gives the text it then holds.
    struct Field {
        const char* kind;
        std::function<QString()> focus;
        std::function<QString()> text;
    };
    const std::vector<Field> fields = {
        {"line edit", [&] { field->setFocus(); field->setText("Smith"); return field->text(); },
         [&] { return field->text(); }},
        {"date field", [&] { date->setFocus(); return date->text(); }, [&] { return date->text(); }},
        {"editable combo", [&] { combo->setFocus(); combo->setEditText("Buggy"); return combo->currentText(); },
         [&] { return combo->currentText(); }},
        {"grid cell", [&] { grid->setFocus(); TypeAndKeep(grid, "42"); return QString("42"); },
         [&] { return grid->Cell(1, 1); }},
    };
    for (const Field& f : fields) {
        const QString before = f.focus();
        runs.clear();
        // A command closes a grid's editor (keeping its value), so each key is pressed where the focus is.
        for (const std::string& key : keys)
            QTest::keySequence(QApplication::focusWidget(), QKeySequence(QString::fromStdString(key)));
        EXPECT_EQ(runs, keys) << f.kind;
        EXPECT_EQ(f.text(), before) << f.kind;
    }

    field->setFocus();
    field->selectAll();
    QTest::keySequence(field, QKeySequence::Copy);
    field->setCursorPosition(field->text().size());
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), "SmithSmith");
    EXPECT_EQ(runs.size(), keys.size());
}

// A command of a button: its key does nothing while the button takes no click, greyed or disabled, or
// disabled with its tool bar, and the focused field keeps the key then (Ctrl+A selects its text).
// Back in use, the button's key runs the command again.
TEST_F(BaseScreen, ACommandsKeyDoesNothingWhileItsButtonIsGreyedAndTheFieldKeepsIt)
{
    TVantrelBaseScr screen(nullptr);
    auto* bar = new QWidget(&screen);
    auto* plain = new QToolButton(bar);
    auto* listed = new TToolListButton(bar, "ListedBtn");
    auto* field = new QLineEdit(&screen);
    field->move(0, 40);
    TVantrelBaseScr::ShowScreen(&screen);
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    struct Case {
        const char* greyed;
        QAbstractButton* button;
        std::function<void(bool)> grey;
    };
    const std::vector<Case> cases = {
        {"a disabled button", plain, [&](bool on) { plain->setEnabled(!on); }},
        {"a greyed list button", listed, [&](bool on) { on ? listed->Grey() : listed->Ungrey(); }},
        {"a disabled tool bar", plain, [&](bool on) { bar->setEnabled(!on); }},
    };
    for (const Case& c : cases) {
        int runs = 0;
        QAction* command = screen.AddShortcut("Command1", QKeySequence("Ctrl+A"), [&] { ++runs; }, c.button);
        c.grey(true);
        field->setFocus();
        field->setText("Smith");
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+A"));
        EXPECT_EQ(runs, 0) << c.greyed;
        EXPECT_EQ(field->selectedText(), "Smith") << c.greyed;
        c.grey(false);
        field->deselect();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+A"));
        EXPECT_EQ(runs, 1) << c.greyed;
        EXPECT_EQ(field->selectedText(), "") << c.greyed;
        delete command;
    }
}
