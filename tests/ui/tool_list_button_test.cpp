/*
 * Drives a TToolListButton in a shown window with simulated mouse clicks and checks what Grey and
 * Ungrey change. While greyed, the face drops clicks and the text colour and icon differ, yet the
 * button stays enabled so that its drop-down menu still works. ButtonFixture builds a new window,
 * button and menu per test and counts face clicks and menu picks apart, which shows where a click
 * went.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "support/EventLoopWatch.h"
#include "support/UiApp.h"
#include "ui/kit/ToolListButton.h"

namespace {

using ToolListButton = UiApp;

struct ButtonFixture {
    ButtonFixture()
    {
        window.resize(200, 100);
        button = new TToolListButton(&window, "RaceRoundBtn");
        button->setText("&Race/Round");
        button->setGeometry(10, 10, 90, 50);
        menu = new QMenu(button);
        QAction* finder = menu->addAction("Frequency finder");
        QObject::connect(finder, &QAction::triggered, [this] { ++menuRuns; });
        button->setMenu(menu);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        button->SetIcons(QIcon(red));
        button->SetClickHandler([this] { ++clicks; });
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The face is hit at x 20, the arrow in PickFromMenu at 90 - 4 = 86; a change of geometry must
    // keep the two points on their own parts.
    void ClickFace() { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 25)); }

    // Clicks the drop-down arrow and picks the menu's entry once it is open.
    void PickFromMenu()
    {
        WatchWhile([this] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 25)); },
                   [this] {
                       // False until this menu is the active popup, so the entry is not triggered
                       // early. trigger() does not close a popup, hence the close() after it.
                       if (QApplication::activePopupWidget() != menu)
                           return false;
                       menu->actions().front()->trigger();
                       menu->close();
                       return true;
                   });
    }

    // Owns the button, which owns the menu, so the raw pointers below need no delete.
    QWidget window;
    TToolListButton* button;
    QMenu* menu;
    int clicks = 0;
    int menuRuns = 0;
};

}  // namespace

TEST_F(ToolListButton, GreyedFaceIgnoresClicksWhileItsMenuWorks)
{
    ButtonFixture f;
    f.ClickFace();
    EXPECT_EQ(f.clicks, 1);

    f.button->Grey();
    f.ClickFace();
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.button->isEnabled());
    EXPECT_NE(f.button->palette().color(QPalette::ButtonText),
              QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    f.PickFromMenu();
    EXPECT_EQ(f.menuRuns, 1);

    f.button->Grey();  // parks nothing more
    // One Ungrey undoes both Grey calls: the next click takes clicks from 1 to 2.
    f.button->Ungrey();
    f.ClickFace();
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(f.button->palette().color(QPalette::ButtonText),
              QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
}

TEST_F(ToolListButton, GreyAndUngreySwapTheIcons)
{
    ButtonFixture f;
    const QImage colour = f.button->icon().pixmap(16, 16).toImage();
    f.button->Grey();
    const QImage grey = f.button->icon().pixmap(16, 16).toImage();
    EXPECT_NE(grey.pixelColor(8, 8), colour.pixelColor(8, 8));
    f.button->Ungrey();
    EXPECT_EQ(f.button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), colour.pixelColor(8, 8));

    int later = 0;
    f.button->Grey();
    f.button->SetClickHandler([&] { ++later; });
    f.ClickFace();
    f.button->Ungrey();
    f.ClickFace();
    EXPECT_EQ(later, 1) << "a handler set while greyed waits for Ungrey";
}
