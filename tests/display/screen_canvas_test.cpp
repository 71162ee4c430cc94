#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <fstream>

#include "display/DisplayManager.h"
#include "display/DisplayOutput.h"
#include "platform/qt/DisplayScreens.h"
#include "runtime/VantrelException.h"
#include "support/RaceOnDisplay.h"
#include "support/RecordingViews.h"
#include "support/TempHome.h"

namespace {

// Two named screens side by side: the operator's and the spectators'.
class ScreenCanvasTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new TempHome;
        std::ofstream(home->File("screens.json")) << R"({"screens": [
            {"name": "Operator", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
            {"name": "Rostrum", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + home->File("screens.json")).c_str());
        static int argc = 1;
        static char name[] = "screen_canvas_test";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
        DisplayScreens::Follow();
    }

    static void TearDownTestSuite()
    {
        delete application;
        delete home;
    }

    // The spectator display's window once the queued frames have reached it.
    static QWidget* DisplayWindow()
    {
        QApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "SpectatorDisplay" && widget->isVisible())
                return widget;
        return nullptr;
    }

    static inline TempHome* home;
    static inline QApplication* application;
    DisplayGridScroller scroller{false};
};

TEST_F(ScreenCanvasTest, ScreensAreKnownByName)
{
    EXPECT_EQ(DisplayScreens::Names(), (std::vector<std::string>{"Operator", "Rostrum"}));
    std::optional<ScreenArea> rostrum = DisplayScreens::Find("Rostrum");
    ASSERT_TRUE(rostrum);
    EXPECT_EQ(rostrum->x, 1024);
    EXPECT_EQ(rostrum->width, 800);
    EXPECT_FALSE(DisplayScreens::Find("Projector"));
}

TEST_F(ScreenCanvasTest, DisplayOpensFullScreenOnTheSecondScreenWithItsHeadingBand)
{
    {
        DisplayOutput output(scroller);
        output.Open("Rostrum");
        EXPECT_EQ(output.GetScreenWidth(), 800);
        EXPECT_EQ(output.GetScreenHeight(), 600);
        output.SelectTitleStyle(2);
        const uint8_t columns[] = {1, 3};
        ASSERT_TRUE(output.BeginFrame());
        output.SetTitle("7", DisplayTextAlignment_Right);
        output.SetUpTable(columns, 2, 1);
        output.AddCell("1");
        output.AddCell("Driver");
        output.ShowGrid();
        output.EndFrame();

        QWidget* window = DisplayWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->screen()->name(), "Rostrum");
        EXPECT_EQ(window->geometry(), QRect(1024, 0, 800, 600));
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

        QImage shown = window->grab().toImage();
        // The heading row, under a 98-pixel title band: grey from 2 pixels left of the first cell.
        EXPECT_EQ(shown.pixelColor(5, 110), QColor(212, 208, 200));
        EXPECT_EQ(shown.pixelColor(4, 110), QColor(Qt::white));
        EXPECT_EQ(shown.pixelColor(5, 99), QColor(Qt::white));
        EXPECT_EQ(shown.pixelColor(5, 134), QColor(Qt::white));
    }
    EXPECT_FALSE(DisplayWindow());
}

// A heat of eight under way on the spectators' screen; the page is saved as race_display_page.png
// beside the test for a look.
TEST_F(ScreenCanvasTest, RunningRaceIsShownOnTheSecondScreen)
{
    RaceLayout layout;
    layout.cars = 8;
    RaceOnDisplay race(layout, "Rostrum");
    race.SelectRace();
    race.StartRace();
    race.Laps({{0, 110}, {1, 130}, {2, 150}, {3, 170}, {4, 190}, {5, 210}, {6, 230},
               {1, 2990}, {0, 3050}, {2, 3120}, {4, 3300}, {3, 3420}, {5, 3510}, {6, 3800}});
    gDisplayManager.PostRaceStatus(RaceDisplayState_Racing, 95);
    WaitForDisplayQueue();

    QWidget* window = DisplayWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->screen()->name(), "Rostrum");
    QImage page = window->grab().toImage();
    page.save("race_display_page.png");
    // The leader's row, under the heading row, is written in the running cars' green.
    int green = 0;
    for (int y = 134; y < 167; ++y)
        for (int x = 7; x < 400; ++x)
            green += page.pixelColor(x, y) == QColor(0, 160, 0);
    EXPECT_GT(green, 20);
}

TEST_F(ScreenCanvasTest, ScreenThatIsNotThereFailsWithError52)
{
    DisplayOutput output(scroller);
    try {
        output.Open("Projector");
        FAIL() << "opened a screen that is not there";
    } catch (const VantrelException& error) {
        EXPECT_EQ(error.GetType(), MessageCode_SpectatorDisplayFailed);
    }
}

}  // namespace
