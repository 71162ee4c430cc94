#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "display/DisplayManager.h"
#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "support/AmbRcSimulator.h"
#include "support/CarLaps.h"
#include "support/HandClock.h"
#include "support/MainWindowRun.h"
#include "support/RaceMeeting.h"
#include "support/RaceWindowRun.h"
#include "support/ScreenFixture.h"
#include "support/StateWait.h"
#include "timing/race/RaceTimer.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/main/StatusPanel.h"
#include "ui/race/TLamp.h"
#include "ui/race/TRaceScr.h"

// Cell texts in the failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QColor cGrey(0x80, 0x80, 0x80);
const QColor cRed(0xFF, 0x31, 0x31);
const QColor cYellow(0xED, 0xF7, 0x49);
const QColor cGreen(0x31, 0xD6, 0x31);
const QColor cRunning(0x00, 0x60, 0x00);
const QColor cBlack(0, 0, 0);

QString LabelText(QWidget* screen, const char* label) { return Find<QLabel>(screen, label)->text(); }
QColor LampColour(QWidget* screen, int i) { return Find<TLamp>(screen, ("Light" + std::to_string(i)).c_str())->GetColour(); }

// Two qualifying heats of twelve cars (members 1 to 12, then 13 to 24, named "Driver N", transponder
// 3000000 + N), one final round, rolling starts, five-second minimum lap.
RaceLayout TwelveCarHeats()
{
    RaceLayout layout;
    layout.races = 2;
    layout.cars = 12;
    layout.startType = 2;
    layout.minimumLap = 5;
    layout.finalRounds = 1;
    return layout;
}

// The race screen in the main window, the race timer on a hand-moved clock, an AMBrc decoder
// simulated on COM1 and the display manager's thread between them, as at the track.
class RaceScreen : public ScreenTest {
protected:
    RaceScreen()
    {
        PerformanceInfo::SetSource(OsVersion_Linux);
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
        gSettings.Save();
        run = std::make_unique<RaceWindowRun>();
        run->window->resize(800, 600);
        run->window->ShowScreenWithButton(RaceScr);
        screen = dynamic_cast<TRaceScr*>(RaceScr);
        cars = Find<TVantrelStringGrid>(screen, "CarsGrid");
        aux = Find<TVantrelStringGrid>(screen, "AuxGrid");
    }

    ~RaceScreen() override
    {
        try {
            gRaceTimer.Stop(true);
            MainWindowRun::Settle();
            gRaceTimer.Stop(false);
            gMeeting.ClearRaces();
            if (gRaceTimer.GetState() == RaceTimerState_Paused)
                gRaceTimer.RaceNoChanged();  // no race to load: back to the initial state
        } catch (const VantrelException&) {
        }
        MainWindowRun::Settle();
        run.reset();
    }

    QString Text(const char* label) const { return LabelText(screen, label); }
    QToolButton* Button(const char* name) const { return Find<QToolButton>(screen, name); }
    QAction* Action(const char* name) const { return Find<QAction>(screen, name); }
    QColor Lamp(int i) const { return LampColour(screen, i); }

    // Waits until the drawing posted by the display manager has shown the text.
    bool Shows(const char* label, const QString& text) const
    {
        return QTest::qWaitFor([&] { return Text(label) == text; }, cStateWait.count());
    }
    bool ClockShows(int32_t seconds) const
    {
        char text[32];
        FormatDuration(text, sizeof text, seconds, 2, false);
        return Shows("TimeLabelBig", text);
    }
    // The passing at race time seconds, counted by the lap counter.
    void Pass(uint16_t member, const char* seconds, int strength)
    {
        const int before = CarLaps(member);
        decoder.SendPassing(RaceMeeting::TransponderOf(member), seconds, strength, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return CarLaps(member) != before; }, cStateWait.count()))
            << "passing of " << member << " at " << seconds;
    }
    // Waits until the posted drawing shows the cell's text.
    bool CellShows(TVantrelStringGrid* grid, int col, int row, const QString& text) const
    {
        return QTest::qWaitFor([&] { return grid->Cell(col, row) == text; }, cStateWait.count());
    }
    // The colour of a grid pixel in the cell, `along` pixels from its left edge.
    QColor CellPixel(TVantrelStringGrid* grid, int col, int row, int along) const
    {
        const QRect cell = grid->visualRect(grid->IndexOf(col, row));
        return grid->viewport()->grab().toImage().pixelColor(cell.left() + along, cell.center().y());
    }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(hand->NextTick());
    }

    AmbRcSimulator decoder;
    RaceMeeting meeting{TwelveCarHeats()};
    std::unique_ptr<HandClock> hand = std::make_unique<HandClock>(gRaceTimer.GetClock());
    std::unique_ptr<RaceWindowRun> run;
    TRaceScr* screen = nullptr;
    TVantrelStringGrid* cars = nullptr;
    TVantrelStringGrid* aux = nullptr;
};

// Driver 24 of the heat before the next race's is unbooked on the Drivers screen, which leaves the next
// race as it was: back on the race screen, the Marshalls column names the others of that heat, not him.
TEST_F(RaceScreen, TheMarshallsAreThePreviousHeatsDriversAsTheyStandAfterAnUnbooking)
{
    gMeeting.NotifyListeners();
    ASSERT_TRUE(CellShows(aux, 0, 12, "Driver 24"));
    run->window->ShowScreenWithButton(DriversScr);
    gMeeting.RemoveDriver(24);
    run->window->ShowScreenWithButton(RaceScr);
    MainWindowRun::Settle();
    EXPECT_EQ(aux->Cell(0, 12), "");
    EXPECT_EQ(aux->Cell(0, 11), "Driver 23");
    EXPECT_EQ(aux->Cell(0, 1), "Driver 13");
}

TEST_F(RaceScreen, AHeatFromGoToStoredResults)
{
    ASSERT_NE(screen, nullptr);
    // A loaded meeting selects its race: the details, the marshals (the last heat's drivers), red lamps.
    gMeeting.NotifyListeners();
    ASSERT_TRUE(Shows("RaceNoLabel", "1 of 2"));
    EXPECT_EQ(Text("RoundNoLabel"), "1 of 1");
    EXPECT_EQ(Text("StartOrderLabel"), "1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9 - 10 - 11 - 12");
    EXPECT_EQ(Text("MinLapLabel"), "5s");
    EXPECT_EQ(aux->Cell(0, 0), "Marshalls");
    ASSERT_TRUE(QTest::qWaitFor([&] { return aux->Cell(0, 12) == "Driver 24"; }, cStateWait.count()));
    EXPECT_EQ(aux->Cell(0, 1), "Driver 13");
    EXPECT_EQ(cars->RowCount(), 13);
    EXPECT_EQ(cars->Cell(0, 12), "12");
    EXPECT_EQ(cars->Cell(2, 1), "Driver 1");
    // At 800 by 600 the twelve rows all show: no screen text asks for the arrow keys.
    EXPECT_EQ(run->window->GetStatusPanelText(2), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lamp(0) == cRed; }, cStateWait.count()));
    EXPECT_FALSE(Button("StopBtn")->isEnabled());
    EXPECT_FALSE(Find<TToolListButton>(screen, "SetRaceBtn")->IsGreyed());

    // The race select menu entry opens its dialog while stopped, and so does Alt+R, the main window's
    // key of this screen and the "&Race/Round" button's.
    // The loaded meeting enables the main window's key, as a load does.
    run->window->UpdateSaveAllButtons();
    MainWindowRun::Settle();
    QString opened;
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"menu entry", [&] { Action("RaceRoundMenuItem")->trigger(); }},
        {"Alt+R", [&] {
             // The offscreen platform leaves the closed dialog active; the desktop gives the window back.
             QApplication::setActiveWindow(run->window);
             QTest::keyClick(Find<QWidget>(screen, "ManualLapsEdit"), Qt::Key_R, Qt::AltModifier);
         }}};
    for (const auto& [way, open] : ways) {
        opened.clear();
        WhenModal([&](QWidget* dialog) {
            opened = dialog->objectName();
            dialog->close();
        });
        open();
        EXPECT_EQ(opened, "RaceSelectDlg") << way;
        EXPECT_EQ(run->window->GetCurrentScreen(), screen) << way;
    }

    // Go, then the countdown moved to 10 s: the lamps light yellow from the bottom as it runs out.
    Button("StartBtn")->click();
    ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownCon);
    ASSERT_TRUE(hand->WaitTicks());  // the clock's first tick, at once
    Button("StartBeepsBtn")->click();
    struct Second {
        int32_t seconds;
        int rowsLit;
    };
    for (const Second& s : std::vector<Second>{{10, 5}, {9, 5}, {8, 4}, {7, 4}, {6, 3}, {5, 3}, {4, 2}, {3, 2},
                                               {2, 1}, {1, 1}}) {
        Tick();
        ASSERT_TRUE(ClockShows(s.seconds)) << s.seconds;
        for (int lamp = 0; lamp < 10; ++lamp)
            EXPECT_EQ(Lamp(lamp), lamp / 2 >= 5 - s.rowsLit ? cYellow : cGrey) << s.seconds << " s, lamp " << lamp;
    }
    EXPECT_EQ(Find<QWidget>(screen, "Light9")->grab().toImage().pixelColor(9, 9), cYellow);
    EXPECT_TRUE(Button("StopBtn")->isEnabled());
    EXPECT_TRUE(Button("StartOrderBtn")->isEnabled());

    // The start: every lamp green; Go and the countdown moves are off, race select greyed but its
    // menu's Frequency Finder still opens.
    Tick();
    ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lamp(0) == cGreen && Lamp(9) == cGreen; }, cStateWait.count()));
    EXPECT_FALSE(Button("StartBtn")->isEnabled());
    EXPECT_FALSE(Button("StartBeepsBtn")->isEnabled());
    EXPECT_TRUE(Find<TToolListButton>(screen, "SetRaceBtn")->IsGreyed());
    EXPECT_FALSE(Action("RaceRoundMenuItem")->isEnabled());
    WhenModal([&](QWidget* dialog) {
        opened = dialog->objectName();
        dialog->close();
    });
    Action("CrystalFinderMenuItem")->trigger();
    EXPECT_EQ(opened, "CrystalFindDlg");
    // The offscreen platform leaves the closed dialog active; the desktop gives the window back.
    QApplication::setActiveWindow(run->window);

    // Every car crosses the loop once (a rolling start); car 12 is the last, still waiting at first.
    for (uint16_t member = 1; member <= 11; ++member)
        Pass(member, ("1." + std::to_string(10 + member)).c_str(), 150);
    ASSERT_TRUE(CellShows(cars, 3, 11, "0"));
    EXPECT_EQ(cars->GetFontColor(2, 1), cRunning);
    EXPECT_EQ(cars->GetFontColor(2, 12), cBlack);
    EXPECT_EQ(cars->Cell(2, 12), "Driver 12");
    EXPECT_EQ(cars->Cell(3, 12), "");
    Pass(12, "2.50", 150);

    // Laps by hand: each digit key counts a lap for its slot, "0" for the tenth; letters nothing.
    Tick(10);
    QWidget* manualLaps = Find<QWidget>(screen, "ManualLapsEdit");
    ASSERT_TRUE(manualLaps->hasFocus());
    struct Key {
        char key;
        uint16_t member;
    };
    for (const Key& k : std::vector<Key>{{'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}, {'7', 7},
                                         {'8', 8}, {'9', 9}, {'0', 10}}) {
        QTest::keyClick(manualLaps, k.key);
        EXPECT_EQ(CarLaps(k.member), 1) << k.key;
    }
    for (char letter : {'a', 'x'})
        QTest::keyClick(manualLaps, letter);
    EXPECT_EQ(CarLaps(11), 0);
    EXPECT_EQ(CarLaps(12), 0);

    // Decoder laps with strong, middling and weak signals: rows in running order with laps and times.
    Pass(1, "17.00", 150);
    Pass(2, "18.01", 60);
    Pass(11, "19.00", 10);
    ASSERT_TRUE(CellShows(cars, 5, 11, "17.79"));  // 1.21 to 19.00
    EXPECT_EQ(cars->Cell(2, 1), "Driver 1");
    EXPECT_EQ(cars->Cell(3, 1), "2");
    EXPECT_EQ(cars->Cell(2, 2), "Driver 2");
    EXPECT_EQ(cars->Cell(2, 12), "Driver 12");
    EXPECT_EQ(cars->Cell(3, 12), "0");
    EXPECT_EQ(cars->Cell(2, 11), "Driver 11");
    struct Bar {
        int row;
        QColor colour;
        bool full;
    };
    for (const Bar& bar : std::vector<Bar>{{1, QColor(0, 0x80, 0), true}, {2, QColor(0x80, 0x80, 0), false},
                                           {11, QColor(0xFF, 0, 0), false}}) {
        EXPECT_EQ(CellPixel(cars, 7, bar.row, 1), bar.colour) << bar.row;
        EXPECT_EQ(CellPixel(cars, 7, bar.row, 20) == bar.colour, bar.full) << bar.row;
    }
    // The weakest signal still shows its 15 % sliver: 3 of the cell's 23 pixels.
    EXPECT_EQ(CellPixel(cars, 7, 11, 2), QColor(0xFF, 0, 0));
    EXPECT_NE(CellPixel(cars, 7, 11, 4), QColor(0xFF, 0, 0));

    // Thirty seconds in, the side view turns to the predictions (qualifying).
    EXPECT_EQ(screen->GetAuxGridMode(), TRaceScr::AuxGridMode_Marshalls);
    Tick(20);  // the race's first tick shows 0 s
    ASSERT_TRUE(ClockShows(29));
    EXPECT_EQ(screen->GetAuxGridMode(), TRaceScr::AuxGridMode_Marshalls);
    Tick();
    ASSERT_TRUE(ClockShows(30));
    EXPECT_EQ(screen->GetAuxGridMode(), TRaceScr::AuxGridMode_Predictions);
    EXPECT_TRUE(Button("PredictionsBtn")->isChecked());
    EXPECT_EQ(aux->Cell(0, 0), "Predicted");

    // Gaps: the leader's row empty, a car on the leader's lap in time, lapped cars in laps.
    Pass(1, "24.00", 150);
    Button("GapsBtn")->click();
    EXPECT_EQ(aux->Cell(0, 0), "To Leader");
    EXPECT_EQ(aux->Cell(1, 0), "To Next");
    ASSERT_TRUE(CellShows(aux, 0, 12, "+ 2 Laps"));
    EXPECT_EQ(aux->Cell(0, 1), "");
    EXPECT_EQ(aux->Cell(1, 1), "");
    EXPECT_EQ(aux->Cell(0, 2), "+ 1.00");
    EXPECT_EQ(aux->Cell(1, 2), "+ 1.00");
    EXPECT_EQ(aux->Cell(0, 3), "+ 1 Lap");
    EXPECT_EQ(aux->GetFontColor(0, 12), cRunning);
    EXPECT_EQ(aux->RowCount(), cars->RowCount());

    // Stop in a race asks first, No the default: No keeps the race running, Yes ends it.
    presenter.SetAnswer(cMessageNo);
    Button("StopBtn")->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Are you sure you want to stop the race?");
    EXPECT_EQ(Boxes()[0].caption, "Confirm");
    EXPECT_EQ(Boxes()[0].defaultAnswer, cMessageNo);
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress);
    presenter.SetAnswer(cMessageYes);
    Button("StopBtn")->click();
    EXPECT_EQ(Boxes().size(), 2u);

    // The results are stored; the screen keeps the heat's running order, no row highlighted, while
    // the next heat is counted down; stopping that countdown turns the lamps red.
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(0).GetLaps(), 3);
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(0).GetTime(), 2289u);
    EXPECT_EQ(gMeeting.GetDriver(11).GetRoundResult(0).GetLaps(), 1);
    EXPECT_EQ(gMeeting.GetDriver(12).GetRoundResult(0).GetLaps(), 0);
    EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cars->selectedItems().isEmpty(); }, cStateWait.count()));
    EXPECT_EQ(cars->Cell(2, 1), "Driver 1");
    EXPECT_EQ(cars->Cell(3, 1), "3");
    EXPECT_EQ(cars->GetFontColor(2, 1), QColor(0, 0, 0xC8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lamp(0) == cYellow; }, cStateWait.count()));
    Button("StopBtn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lamp(0) == cRed && Lamp(9) == cRed; }, cStateWait.count()));
    EXPECT_FALSE(Button("StopBtn")->isEnabled());
    EXPECT_EQ(Boxes().size(), 2u);
}

// The second heat's drivers who hold a result of the round, as the status bar names them at 800 by 600
// once the heat is chosen: the names first and the rule after them; where the panel cannot take every
// name, the others counted. Whatever the panel shows, it shows whole.
TEST_F(RaceScreen, TheNextHeatsDriversHoldingAResultAreNamedFirstAndTheOthersCounted)
{
    const auto status = [] { return MainDlg->GetStatusPanelText(1).toStdString(); };
    const std::string rule = " hold a result: a lap replaces it";
    struct Holders {
        uint16_t count;  // the heat's first cars, members 13 on
        std::string told;  // empty: named and counted, checked below
    };
    for (const Holders& holders : std::vector<Holders>{{1, "Driver 13 holds a result: a lap replaces it"},
                                                       {2, "Driver 13 and Driver 14" + rule},
                                                       {3, "Driver 13, Driver 14 and Driver 15" + rule},
                                                       {12, ""}}) {
        for (uint16_t member = 13; member < 13 + holders.count; ++member) {
            gMeeting.GetDriver(member).GetRoundResult(0).SetLaps(5);
            gMeeting.GetDriver(member).GetRoundResult(0).SetTime(6000);
        }
        gRaceTimer.SetRaceAndRound(1, 0);
        ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
        MainWindowRun::Settle();
        const std::string told = status();
        const QString shown = Find<StatusPanel>(run->window, "StatusPanel")->ShownText();
        EXPECT_EQ(shown.toStdString(), told) << holders.count;
        if (!holders.told.empty()) {
            EXPECT_EQ(told, holders.told);
            continue;
        }
        ASSERT_TRUE(told.starts_with("Driver 13, Driver 14, ")) << told;
        ASSERT_TRUE(told.ends_with(" more" + rule)) << told;
        const size_t counted = told.rfind(" and ");
        const std::string names = told.substr(0, counted);
        const long named = std::count(names.begin(), names.end(), ',') + 1;
        EXPECT_EQ(named + std::stol(told.substr(counted + 5)), 12) << told;
    }
}

// The race select's number fields take digits only, typed (an Alt key's letter too) or pasted; OK on
// an empty field or on 0 is refused in a box that says they count from 1, the dialog staying open on
// that field.
TEST_F(RaceScreen, TheRaceSelectsNumbersTakeDigitsOnlyAndAnEmptyOneOrZeroIsRefused)
{
    gMeeting.NotifyListeners();
    QClipboard* clipboard = QApplication::clipboard();
    const QString clipped = clipboard->text();
    WhenModal([&](QWidget* select) {
        auto* race = Find<QLineEdit>(select, "RaceNoEdit");
        auto* round = Find<QLineEdit>(select, "RoundNoEdit");
        for (QLineEdit* field : {race, round}) {
            field->clear();
            for (Qt::Key key : {Qt::Key_D, Qt::Key_N, Qt::Key_R})
                QTest::keyClick(field, key, Qt::AltModifier);
            QTest::keyClicks(field, "x2");
            clipboard->setText("1x");
            field->paste();
            EXPECT_EQ(field->text(), "2") << field->objectName().toStdString();
            clipboard->setText("1");
            field->paste();
            EXPECT_EQ(field->text(), "21") << field->objectName().toStdString();
        }
        struct Refused {
            QLineEdit* field;
            const char* typed;
            const char* told;
        };
        const char* raceTold = "Please enter the number of the race, counted from 1.";
        const char* roundTold = "Please enter the number of the round, counted from 1.";
        for (const Refused& refused : {Refused{race, "", raceTold}, Refused{race, "0", raceTold},
                                       Refused{race, "00", raceTold}, Refused{round, "", roundTold},
                                       Refused{round, "0", roundTold}}) {
            const std::string label = refused.field->objectName().toStdString() + " \"" + refused.typed + "\"";
            race->setText("2");
            round->setText("1");
            refused.field->setText(refused.typed);
            Find<QAbstractButton>(select, "OkBtn")->click();
            ASSERT_EQ(BoxTexts(), std::vector<std::string>{refused.told}) << label;
            EXPECT_EQ(Boxes()[0].caption, "Error");
            EXPECT_EQ(Boxes()[0].icon, MessageIcon_Error);
            EXPECT_TRUE(select->isVisible()) << label;
            EXPECT_EQ(select->focusWidget(), refused.field) << label;
            EXPECT_EQ(gMeeting.GetCurrentRace(), 0) << label;
            presenter.Clear();
        }
        race->setText("2");
        round->setText("1");
        Find<QAbstractButton>(select, "OkBtn")->click();
    });
    Action("RaceRoundMenuItem")->trigger();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    clipboard->setText(clipped);
}

// The race screen alone in a window. Not a *Concurrency suite: Qt's libraries are not built for the
// thread sanitizer, and its reports from their drawing threads are false.
class RaceScreenThreads : public ScreenTest {
protected:
    RaceScreenThreads()
    {
        VisualThreadHandOff::Bind();
        window.resize(800, 560);
        screen = new TRaceScr(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.show();
        TVantrelBaseScr::ShowScreen(screen);
    }
    ~RaceScreenThreads() override
    {
        delete screen;
        VisualThreadHandOff::Unbind();
    }

    RaceMeeting meeting{TwelveCarHeats()};
    QWidget window;
    TRaceScr* screen = nullptr;
};

// Reports from another thread while the screen draws: each drawing shows one report whole.
TEST_F(RaceScreenThreads, EachDrawingShowsOneWholeReport)
{
    const QString tenCars = "1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9 - 10";
    QStringList eights;
    for (int i = 0; i < 100; ++i)
        eights << "8";
    const QString allEights = eights.join(" - ");
    std::atomic<bool> done{false};
    std::thread reporter([&] {
        uint8_t order[100];
        for (int i = 0; i < 300; ++i) {
            const bool odd = i % 2 != 0;
            std::fill(std::begin(order), std::end(order), static_cast<uint8_t>(odd ? 7 : 255));
            if (!odd)
                for (uint8_t slot = 0; slot < 10; ++slot)
                    order[slot] = slot;
            screen->RaceSelected(0, 0, order);
            screen->RaceStatusChanged(odd ? RaceDisplayState_Countdown : RaceDisplayState_Racing, odd ? 5 : 100);
            screen->CarPassed(nullptr);
        }
        done = true;
    });
    int drawings = 0;
    while (!done || drawings < 2) {
        QApplication::processEvents();
        const QString order = LabelText(screen, "StartOrderLabel");
        EXPECT_TRUE(order == tenCars || order == allEights || order.isEmpty() ||
                    order == "1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9 - 10 - 11 - 12")
            << order.toStdString();
        const QString clock = LabelText(screen, "TimeLabelBig");
        if (clock == "00:05") {
            EXPECT_EQ(LampColour(screen, 9), cYellow);
        } else if (clock == "01:40") {
            EXPECT_EQ(LampColour(screen, 9), cGreen);
        }
        ++drawings;
    }
    reporter.join();
    // The last report is the one shown in the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LabelText(screen, "StartOrderLabel") == allEights; }, cStateWait.count()));
    EXPECT_EQ(LabelText(screen, "TimeLabelBig"), "00:05");
}

}  // namespace
