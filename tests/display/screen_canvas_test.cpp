#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "display/DisplayManager.h"
#include "display/DisplayOutput.h"
#include "display/RaceDisplayController.h"
#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "platform/qt/DisplayScreens.h"
#include "platform/qt/ScreenNames.h"
#include "platform/qt/SystemDevices.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "support/AmbRcSimulator.h"
#include "support/ExceptionCode.h"
#include "support/HandClock.h"
#include "support/RaceOnDisplay.h"
#include "support/RecordingViews.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "timing/practice/PracticeTimer.h"
#include "timing/race/RaceTimer.h"

namespace {

// Named screens side by side: the operator's and the spectators', and a second screen of the
// spectators' name, as two X screens of one server are both "screen" (the offscreen platform gives
// screens of one name one geometry).
class ScreenCanvasTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new TempHome;
        std::ofstream(home->File("screens.json")) << R"({"screens": [
            {"name": "Operator", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
            {"name": "Rostrum", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1},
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

    // A spectator display's window, other than the one given, once the queued frames have reached it.
    static QWidget* DisplayWindow(const QWidget* other = nullptr)
    {
        QApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "SpectatorDisplay" && widget->isVisible() && widget != other)
                return widget;
        return nullptr;
    }

    static int CountPixels(const QImage& image, const QRect& area, const QColor& colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }

    // Whether anything is drawn on the white of the area.
    static bool Inked(const QImage& image, const QRect& area)
    {
        return CountPixels(image, area, Qt::white) != area.width() * area.height();
    }

    // Waits until the views have been called count times by that name.
    static bool WaitForCalls(RecordingViews& views, const std::string& name, size_t count)
    {
        for (auto giveUp = std::chrono::steady_clock::now() + cStateWait; std::chrono::steady_clock::now() < giveUp;) {
            std::vector<std::string> calls = views.Calls();
            if (static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
                    return call.starts_with(name);
                })) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // What a display window on the spectators' screen shows now, of those that pass the test given;
    // a null image without one.
    static QImage Shown(const std::function<bool(const QImage&)>& wanted = [](const QImage&) { return true; })
    {
        QApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "SpectatorDisplay" && widget->isVisible())
                if (QImage shown = widget->grab().toImage(); wanted(shown))
                    return shown;
        return QImage();
    }

    // A heat of eight counting down from 10 and then running, with the display open from the start or
    // chosen in the settings at the moment given; what it shows at that moment's next update.
    static QImage RaceShown(bool chosenLate, RaceDisplayState chosenAt)
    {
        RaceLayout layout;
        layout.cars = 8;
        RaceOnDisplay race(layout, chosenLate ? "" : "Rostrum");
        race.SelectRace();
        for (int32_t seconds : {10, 9})
            gDisplayManager.PostRaceStatus(RaceDisplayState_Countdown, seconds);
        if (chosenLate && chosenAt == RaceDisplayState_Countdown)
            gRaceDisplayController.SelectDisplay("Rostrum");
        gDisplayManager.PostRaceStatus(RaceDisplayState_Countdown, 8);
        WaitForDisplayQueue();
        if (chosenAt == RaceDisplayState_Countdown)
            return Shown();
        race.StartRace();
        race.Laps({{1, 1500}, {2, 1700}, {3, 1900}});
        gDisplayManager.PostRaceStatus(RaceDisplayState_Racing, 11);
        if (chosenLate)
            gRaceDisplayController.SelectDisplay("Rostrum");
        race.Laps({{1, 3100}});
        return Shown();
    }

    // Practice timed from a simulated decoder, three passings, with the display open from the start or
    // chosen in the settings before the last passing; the practice table's window, under its small
    // title band, in front of the race's.
    static QImage PracticeShown(bool chosenLate)
    {
        AmbRcSimulator decoder;
        RecordingViews views;
        GetTimingHardwareController().SetLapCounterType(LapCounterType_AMBrc);
        GetTimingHardwareController().SetLapCounterPort(1);
        gSettings.SetRaceDisplayName(chosenLate ? "" : "Rostrum");
        gPracticeTimer.SetMinLap(5);
        gPracticeTimer.Clear();
        gPracticeTimer.Start(PracticeTimer::PostPassingToDisplay);
        gDisplayManager.PostPracticeStarted();
        decoder.SendPassing(RaceMeeting::TransponderOf(1), "1.00", 150, 0);
        decoder.SendPassing(RaceMeeting::TransponderOf(2), "2.00", 150, 0);
        EXPECT_TRUE(WaitForCalls(views, "OnPassing", 2));
        if (chosenLate)
            gRaceDisplayController.SelectDisplay("Rostrum");
        decoder.SendPassing(RaceMeeting::TransponderOf(1), "31.00", 150, 0);
        EXPECT_TRUE(WaitForCalls(views, "OnPassing", 3));
        WaitForDisplayQueue();
        QImage shown = Shown([](const QImage& image) { return image.pixelColor(5, 50) == QColor(212, 208, 200); });
        gPracticeTimer.Stop();
        GetTimingHardwareController().SetLapCounterType(LapCounterType_None);
        gDisplayManager.PostPracticeStopped();
        gPracticeTimer.Clear();
        WaitForDisplayQueue();
        gRaceDisplayController.CloseDisplay();
        return shown;
    }

    static inline TempHome* home;
    static inline QApplication* application;
    DisplayGridScroller scroller{false};
};

TEST_F(ScreenCanvasTest, ScreensAreKnownByName)
{
    EXPECT_EQ(DisplayScreens::Names(), (std::vector<std::string>{"Operator", "Rostrum", "Rostrum #2"}));
    std::optional<ScreenArea> rostrum = DisplayScreens::Find("Rostrum");
    ASSERT_TRUE(rostrum);
    EXPECT_EQ(rostrum->x, 1024);
    EXPECT_EQ(rostrum->width, 800);
    EXPECT_FALSE(DisplayScreens::Find("Projector"));
}

TEST_F(ScreenCanvasTest, ScreensOfOneNameAreToldApartAndTheOneChosenOpens)
{
    struct Case {
        std::vector<std::string> system;
        std::vector<std::string> distinct;
    };
    for (const Case& c : std::vector<Case>{
             {{"screen", "screen"}, {"screen", "screen #2"}},
             {{"HDMI-1", "screen", "DP-1", "screen", "screen"}, {"HDMI-1", "screen", "DP-1", "screen #2", "screen #3"}},
             {{"HDMI-1", "DP-1"}, {"HDMI-1", "DP-1"}}})
        EXPECT_EQ(DistinctScreenNames(c.system), c.distinct);

    std::vector<std::string> listed;
    for (const DisplayDevice& device : DisplayDevices())
        listed.push_back(device.name + ": " + device.description);
    EXPECT_EQ(listed, (std::vector<std::string>{"Operator: Operator", "Rostrum: Rostrum", "Rostrum #2: Rostrum #2"}));

    DisplayOutput output(scroller);
    output.Open("Rostrum #2");
    output.ShowTestScreen();
    QWidget* window = DisplayWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->screen(), QGuiApplication::screens()[2]);
}

// Beside the operator's window the display lies beneath the program's windows; only on a screen of
// its own is it kept above other windows. Anywhere, it takes no key and no click.
TEST_F(ScreenCanvasTest, TheDisplayTakesNoKeyOrClickAndIsKeptAboveOnlyOffTheProgramsScreen)
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 640, 480);
    mainWindow.show();
    struct Case {
        const char* screen;
        bool keptAbove;
    };
    for (const Case& c : std::vector<Case>{{"Operator", false}, {"Rostrum", true}}) {
        DisplayOutput output(scroller);
        output.Open(c.screen);
        output.ShowTestScreen();
        QWidget* window = DisplayWindow();
        ASSERT_TRUE(window) << c.screen;
        EXPECT_TRUE(window->windowFlags() & Qt::WindowTransparentForInput) << c.screen;
        EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus) << c.screen;
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating)) << c.screen;
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), c.keptAbove) << c.screen;
    }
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

// A heat of eight timed from a simulated decoder on the spectators' screen, then practice on the same
// screen; the heat's page is saved as race_display_page.png beside the test for a look.
TEST_F(ScreenCanvasTest, HeatFromTheDecoderThenPracticeOnTheSecondScreen)
{
    AmbRcSimulator decoder;
    RecordingViews views;
    RaceLayout layout;
    layout.cars = 8;
    RaceOnDisplay race(layout, "Rostrum", LapCounterType_AMBrc);
    race.SelectRace();
    race.StartRace();
    struct Passing {
        uint16_t member;
        const char* seconds;
    };
    const Passing passings[] = {{1, "1.10"},  {2, "1.30"},  {3, "1.50"},  {4, "1.70"},  {5, "1.90"},
                                {6, "2.10"},  {7, "2.30"},  {2, "29.90"}, {1, "30.50"}, {3, "31.20"},
                                {5, "33.00"}, {4, "34.20"}, {6, "35.10"}, {7, "38.00"}};
    for (const Passing& passing : passings)
        decoder.SendPassing(RaceMeeting::TransponderOf(passing.member), passing.seconds, 150, 0);
    ASSERT_TRUE(WaitForCalls(views, "CarPassed", std::size(passings)));
    gDisplayManager.PostRaceStatus(RaceDisplayState_Racing, 95);
    WaitForDisplayQueue();

    QWidget* raceWindow = DisplayWindow();
    ASSERT_TRUE(raceWindow);
    EXPECT_EQ(raceWindow->screen()->name(), "Rostrum");
    QImage page = raceWindow->grab().toImage();
    page.save("race_display_page.png");
    // The leader's row, under the heading row, is written in the running cars' green.
    EXPECT_GT(CountPixels(page, QRect(7, 134, 400, 33), QColor(0, 160, 0)), 20);

    race.StopRace();
    gPracticeTimer.Clear();
    gPracticeTimer.Start(PracticeTimer::PostPassingToDisplay);
    gDisplayManager.PostPracticeStarted();
    decoder.SendPassing(RaceMeeting::TransponderOf(1), "50.00", 150, 0);
    ASSERT_TRUE(WaitForCalls(views, "OnPassing", 1));
    WaitForDisplayQueue();
    gPracticeTimer.Stop();

    QWidget* practiceWindow = DisplayWindow(raceWindow);
    ASSERT_TRUE(practiceWindow);
    EXPECT_EQ(practiceWindow->screen()->name(), "Rostrum");
    QImage practice = practiceWindow->grab().toImage();
    practice.save("practice_display_page.png");
    // The practice table's heading row lies under the small title band; its first row is green.
    EXPECT_EQ(practice.pixelColor(5, 50), QColor(212, 208, 200));
    EXPECT_GT(CountPixels(practice, QRect(7, 76, 400, 33), QColor(0, 160, 0)), 20);
    gDisplayManager.PostPracticeStopped();
    WaitForDisplayQueue();
}

// Chosen during the countdown only the clock was drawn; during the race, rows without their headings
// at the grid's first widths over a short grid; during practice, nothing.
TEST_F(ScreenCanvasTest, ADisplayChosenDuringARaceOrPracticeShowsWhatOneOpenFromTheStartShows)
{
    for (RaceDisplayState moment : {RaceDisplayState_Countdown, RaceDisplayState_Racing}) {
        const QImage fromTheStart = RaceShown(false, moment);
        ASSERT_FALSE(fromTheStart.isNull()) << moment;
        // The heading row shows under the large title band.
        EXPECT_EQ(fromTheStart.pixelColor(5, 110), QColor(212, 208, 200)) << moment;
        EXPECT_EQ(RaceShown(true, moment), fromTheStart) << moment;
    }
    const QImage practiceFromTheStart = PracticeShown(false);
    ASSERT_FALSE(practiceFromTheStart.isNull());
    EXPECT_EQ(PracticeShown(true), practiceFromTheStart);
}

// A meeting's first heat counted down on the spectators' screen by the race timer, or run, and then
// the countdown stopped; then the meeting changes, and the race timer hears of it as the race screen
// tells it. The large title band holds the clock on its left and the race number on its right; the
// cars' rows lie under the heading row.
TEST_F(ScreenCanvasTest, AMeetingWithNoRaceToShowLeavesNoDriverRaceNumberOrClockOfTheLastOne)
{
    VisualThread::SetVisualThreadId(CurrentThreadId());
    RaceLayout layout;
    layout.races = 2;
    layout.startType = 2;  // rolling: the race starts at the signal, with no random delay to sleep
    RaceOnDisplay heats(layout, "Rostrum");
    HandClock hand(gRaceTimer.GetClock());
    // Each meeting file names the archive, which its load brings back.
    const auto file = [&](const char* name) { return heats.meeting.home.File(name); };
    gArchive.SaveAs(file("Club.kar").c_str());
    gMeeting.SetArchiveFileName(file("Club.kar").c_str());
    MeetingFile::SaveAs(gMeeting, file("Heats.kmt").c_str());
    gMeeting.NextRound();
    MeetingFile::SaveAs(gMeeting, file("AllRun.kmt").c_str());
    MeetingFile::Load(gMeeting, file("Heats.kmt").c_str(), 0);
    gMeeting.ClearRaces();
    MeetingFile::SaveAs(gMeeting, file("Unsorted.kmt").c_str());

    const auto load = [&](const char* name) {
        return [path = file(name)] { MeetingFile::Load(gMeeting, path.c_str(), 0); };
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool aRace;  // to show: the race timer takes it, else it raises the meeting's error
    };
    const std::vector<Case> cases = {{"New", [] { gMeeting.New(true); }, false},
                                     {"every race run", load("AllRun.kmt"), false},
                                     {"no heats sorted", load("Unsorted.kmt"), false},
                                     {"a race to run", load("Heats.kmt"), true}};
    const QRect clock(0, 0, 400, 100), raceNumber(400, 0, 400, 100), cars(0, 134, 800, 466);
    for (bool raced : {false, true})
        for (const Case& c : cases) {
            const std::string where = std::string(c.name) + (raced ? " after a heat" : " after a countdown");
            // The day's meeting, which the end of a heat saves.
            std::filesystem::copy_file(file("Heats.kmt"), file("Day.kmt"),
                                       std::filesystem::copy_options::overwrite_existing);
            load("Day.kmt")();
            gRaceTimer.RaceNoChanged();
            gRaceTimer.Start();
            ASSERT_TRUE(hand.WaitTicks()) << where;
            if (raced) {
                gRaceTimer.SetCountdown(0);
                ASSERT_TRUE(hand.NextTick()) << where;  // the start signal
                gRaceTimer.Stop(true);
                ASSERT_TRUE(hand.WaitTicks()) << where;  // the next heat's countdown
            }
            gRaceTimer.Stop(false);
            ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_Paused) << where;
            WaitForDisplayQueue();
            const QImage before = Shown();
            ASSERT_FALSE(before.isNull()) << where;
            ASSERT_TRUE(Inked(before, clock) && Inked(before, raceNumber) && Inked(before, cars)) << where;

            c.change();
            EXPECT_EQ(ExceptionCodeOf([] { gRaceTimer.RaceNoChanged(); }) == 0, c.aRace) << where;
            WaitForDisplayQueue();
            const QImage after = Shown();
            EXPECT_EQ(Inked(after, clock), c.aRace) << where;
            EXPECT_EQ(Inked(after, raceNumber), c.aRace) << where;
            EXPECT_EQ(Inked(after, cars), c.aRace) << where;
            // The heading row stands over the table, empty or not.
            EXPECT_EQ(after.pixelColor(5, 110), QColor(212, 208, 200)) << where;
        }
    gMeeting.ClearRaces();
    ExceptionCodeOf([] { gRaceTimer.RaceNoChanged(); });  // back to the initial state
}

TEST_F(ScreenCanvasTest, AShorterTitleLeavesNothingOfALongerOne)
{
    const auto titled = [&](std::vector<const char*> clocks) {
        DisplayOutput output(scroller);
        output.Open("Rostrum");
        EXPECT_TRUE(output.BeginFrame());
        output.SetTitle("7", DisplayTextAlignment_Right);
        for (const char* clock : clocks)
            output.SetTitle(clock, DisplayTextAlignment_Left);
        output.EndFrame();
        return Shown();
    };
    EXPECT_EQ(titled({"1:00:00", "59:59"}), titled({"59:59"}));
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
