#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "support/QtApp.h"
#include "ui/ControlFunctions.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/kit/VantrelStringGrid.h"

namespace {

using BaseScreen = QtApp;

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
