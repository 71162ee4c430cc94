/*
 * Runs a simulated race through the display manager's queue and checks the texts that reach a
 * recording canvas, along with the calls the views receive. A test selects the race, may start it
 * and feed in crossings, then takes what was drawn since its previous look. Taking the texts
 * empties the record, so the order of looks matters: an unread drawing would turn up in the next
 * comparison. Requests posted straight to the manager are followed by a wait for the queue before
 * anything is compared. The later tests use 25 cars, so that the table needs a second page.
 */
#include <gtest/gtest.h>

#include "display/DisplayManager.h"
#include "display/RaceDisplayController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "support/RaceOnDisplay.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingViews.h"

namespace {

using Texts = std::vector<std::string>;

class RaceDisplayTest : public testing::Test {
protected:
    explicit RaceDisplayTest(RaceLayout layout = {}) : race(layout, "Display 1") {}

    void SelectRace() { race.SelectRace(); }
    void StartRace() { race.StartRace(); }
    // Pairs of a zero-based car index and a crossing time in hundredths of a second: {2, 120} is
    // car 3 crossing at 1.20 s.
    void Laps(std::initializer_list<std::pair<uint8_t, uint32_t>> laps) { race.Laps(laps); }

    // What was drawn since the last look.
    Texts Drawn()
    {
        Texts texts;
        for (const auto& text : displays.Last()->TakeTexts())
            texts.push_back(text.text);
        return texts;
    }

    // Both recorders are declared before the race, so they exist while it is constructed and are
    // destroyed after it.
    RecordingDisplays displays;
    RecordingViews views;
    RaceOnDisplay race;
};

TEST_F(RaceDisplayTest, SelectedRaceShowsItsNumberClockAndEveryCarInQualifyingColumns)
{
    SelectRace();
    // The band is drawn whole with each title.
    EXPECT_EQ(Drawn(), (Texts{"1", "00:00", "1", "Pos", "Car", "Name", "Predicted", "",
                              "1", "1", "Driver 1", " 0 / 0.00", "", "2", "2", "Driver 2", " 0 / 0.00", "",
                              "3", "3", "Driver 3", " 0 / 0.00", "", "4", "4", "Driver 4", " 0 / 0.00", ""}));
    EXPECT_EQ(views.Calls()[0], "ClearStatusTexts");
}

TEST_F(RaceDisplayTest, PassingRewritesTheRowsInRunningOrderRunningCarsGreen)
{
    SelectRace();
    StartRace();
    Laps({{1, 100}, {2, 120}, {1, 3100}});
    // Discards the page and the earlier passings' rows, so that the count below covers the last
    // passing alone.
    Drawn();
    Laps({{2, 3000}});

    std::vector<RecordingCanvas::Text> drawn = displays.Last()->TakeTexts();
    // Four rows of five cells and no title or heading. The fixed indexes below rely on this count:
    // the car number is cell 1 of a row, and rows begin at 0, 5, 10 and 15.
    ASSERT_EQ(drawn.size(), 20u);
    Texts cars;
    for (size_t cell = 1; cell < drawn.size(); cell += 5)
        cars.push_back(drawn[cell].text);
    // Car 3's crossings are 28.80 s apart and car 2's 30.00 s, so car 3 leads; the cars without a
    // crossing follow in number order.
    EXPECT_EQ(cars, (Texts{"3", "2", "1", "4"}));
    EXPECT_EQ(drawn[0].font.colour, DisplayRgb(0, 160, 0));
    EXPECT_EQ(drawn[5].font.colour, DisplayRgb(0, 160, 0));
    // Not yet started.
    EXPECT_EQ(drawn[15].font.colour, DisplayRgb(0, 0, 0));
}

TEST_F(RaceDisplayTest, RepeatedStatusDrawsNothingAndNewSecondsOnlyTheClock)
{
    SelectRace();
    StartRace();
    WaitForDisplayQueue();
    Drawn();

    struct Case {
        RaceDisplayState state;
        int32_t seconds;
        Texts drawn;
    };
    // The cases build on one another and must stay in this order. A new second redraws the title
    // band, clock and race number together. The change to Finishing redraws the whole page
    // although the seconds stay at 65, because the columns go from five to four.
    for (const Case& c : std::vector<Case>{
             {RaceDisplayState_Racing, 0, {}},
             {RaceDisplayState_Racing, 65, {"01:05", "1"}},
             {RaceDisplayState_Racing, 65, {}},
             {RaceDisplayState_Finishing, 65, {"1", "01:05", "1", "Pos", "Car", "Name", "Result",
                                              "1", "1", "Driver 1", " 0 / 0.00", "2", "2", "Driver 2", " 0 / 0.00",
                                              "3", "3", "Driver 3", " 0 / 0.00", "4", "4", "Driver 4", " 0 / 0.00"}},
             {RaceDisplayState_Finishing, 65, {}}}) {
        gDisplayManager.PostRaceStatus(c.state, c.seconds);
        WaitForDisplayQueue();
        EXPECT_EQ(Drawn(), c.drawn) << c.state << " " << c.seconds;
    }
}

TEST_F(RaceDisplayTest, WithoutADisplayNameNothingIsDrawnOrReported)
{
    gSettings.SetRaceDisplayName("");
    SelectRace();
    EXPECT_EQ(displays.Opened(), 0);
    // The views still hear of the selection, and no status text is among the calls, unlike when a
    // display fails to open.
    EXPECT_EQ(views.Calls(), (Texts{"ClearStatusTexts", "RaceSelected 0 0 0,255"}));
}

TEST_F(RaceDisplayTest, DisplayThatCannotOpenBecomesAStatusTextAndTheRequestCompletes)
{
    displays.Unplug();
    SelectRace();
    // A second request after the failed opening: its RaceEnded call shows that the queue still
    // runs, and the exact list that the failure is reported once.
    gDisplayManager.PostRaceEnded();
    WaitForDisplayQueue();
    EXPECT_EQ(views.Calls(), (Texts{"ClearStatusTexts", "RaceSelected 0 0 0,255",
                                    "ShowStatusText Could not open the spectator display.", "RaceEnded"}));
}

TEST_F(RaceDisplayTest, FinalShowsTheLeadersResultAndEveryOtherCarsGap)
{
    // Comes before the selection, so that the race is selected as a final and shows gaps.
    gMeeting.StartFinals();
    SelectRace();
    StartRace();
    // The first crossing is a lap: car 1 three laps, car 2 three 3.25 s later, car 3 two laps 4 s
    // behind the leader's second, car 4 one.
    Laps({{0, 100}, {1, 100}, {2, 100}, {3, 100}, {0, 3100}, {1, 3425}, {2, 3500}, {0, 6100}, {1, 6425}});
    displays.Last()->TakeTexts();
    gDisplayManager.PostRaceRefresh();
    WaitForDisplayQueue();

    Texts gaps;
    // Picks the result column by its left edge, so this number depends on the widths of the
    // columns before it.
    for (const auto& text : displays.Last()->TakeTexts())
        if (text.rect.left == 317)
            gaps.push_back(text.text);
    EXPECT_EQ(gaps, (Texts{" 3 / 61.00", "+ 3.25", "+ 4.00", "+ 1 Lap"}));
}

class RaceDisplayPagesTest : public RaceDisplayTest {
protected:
    RaceDisplayPagesTest() : RaceDisplayTest(TwentyFiveCars()) {}

    // Static because it supplies the base constructor's argument, before the fixture's own members
    // exist.
    static RaceLayout TwentyFiveCars()
    {
        RaceLayout layout;
        layout.cars = 25;
        return layout;
    }

    // The car numbers drawn on a display since the last look.
    static Texts CarsDrawn(RecordingCanvas& canvas)
    {
        // Takes the canvas as a parameter, since the last display opened may be the practice one.
        // The car column starts at x = 57, and the limit of 134 leaves out the title band and
        // heading row.
        Texts cars;
        for (const auto& text : canvas.TakeTexts())
            if (text.rect.left == 57 && text.rect.top >= 134)
                cars.push_back(text.text);
        return cars;
    }

    static Texts Cars(int first, int last)
    {
        Texts cars;
        for (int car = first; car <= last; ++car)
            cars.push_back(std::to_string(car));
        return cars;
    }

    static void Tick(int times)
    {
        for (int i = 0; i < times; ++i)
            gDisplayGridScroller.Tick();
    }
};

TEST_F(RaceDisplayPagesTest, PracticeStopsTheRacePagesUntilARaceIsSelected)
{
    SelectRace();
    // Kept because displays.Last() will return the practice display once that has opened.
    std::shared_ptr<RecordingCanvas> raceDisplay = displays.Last();
    EXPECT_EQ(CarsDrawn(*raceDisplay), Cars(1, 18));
    // A page holds 18 rows, so 25 cars fill one page and leave 7 for the second; five ticks turn
    // the page.
    Tick(5);
    EXPECT_EQ(CarsDrawn(*raceDisplay), Cars(19, 25));

    gDisplayManager.PostPracticeStarted();
    WaitForDisplayQueue();
    ASSERT_NE(displays.Last(), raceDisplay);
    // Twice the ticks that turned the page above, so a race table still being scrolled would have
    // drawn rows by now.
    Tick(10);
    EXPECT_EQ(CarsDrawn(*raceDisplay), Texts{});

    gDisplayManager.PostPracticeStopped();
    SelectRace();
    // Selecting again draws on the same canvas from the first page, and the ticks below show that
    // its pages turn once more.
    EXPECT_EQ(CarsDrawn(*raceDisplay), Cars(1, 18));
    Tick(5);
    EXPECT_EQ(CarsDrawn(*raceDisplay), Cars(19, 25));
}

}  // namespace
