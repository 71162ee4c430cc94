/*
 * Drives DisplayOutput against recording displays and checks the texts, positions and colours that
 * would reach the screen. A frame is opened, given its table, filled cell by cell and closed;
 * after that the scroller's ticks turn the pages. The tests call Tick themselves, so page turns
 * can be counted exactly. Reading a page also empties the recording, so the next reading shows
 * only what was drawn in between, and an empty one means that nothing was redrawn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "display/DisplayOutput.h"
#include "runtime/errors/VantrelException.h"
#include "support/RecordingCanvas.h"
#include "support/TempHome.h"

namespace {

using Texts = std::vector<std::string>;

// The ids of the columns headed "Pos" and "Name".
const uint8_t cPosName[] = {1, 3};

// Keeps the texts that start at or below the given height, in drawing order. With the large title
// the grid begins at 100 and a row is 34 high, so 134 leaves out the title and the headings.
Texts BodyTexts(const std::vector<RecordingCanvas::Text>& drawn, int32_t belowY)
{
    Texts texts;
    for (const auto& text : drawn)
        if (text.rect.top >= belowY)
            texts.push_back(text.text);
    return texts;
}

Texts Cars(int first, int last)
{
    Texts texts;
    for (int car = first; car <= last; ++car) {
        texts.push_back(std::to_string(car));
        texts.push_back("Driver " + std::to_string(car));
    }
    return texts;
}

class DisplayOutputTest : public testing::Test {
protected:
    // A 1024 by 768 display with the large title: 19 rows a page, one of them the headings.
    void OpenDisplay()
    {
        output.Open("Display 1");
        output.SelectTitleStyle(2);
    }

    // A table of cars on an opened display, in one frame.
    void DrawCars(int cars)
    {
        ASSERT_TRUE(output.BeginFrame());
        output.SetUpTable(cPosName, 2, cars);
        for (int car = 1; car <= cars; ++car) {
            // AddCell moves on to the next column by itself; EndRow is what starts the next car's
            // row.
            output.AddCell(std::to_string(car).c_str());
            output.AddCell(("Driver " + std::to_string(car)).c_str());
            output.EndRow();
        }
        output.EndFrame();
    }

    // Body rows lie below the heading row of a large title.
    Texts Page() { return BodyTexts(displays.Last()->TakeTexts(), 134); }

    void Tick(int times)
    {
        for (int i = 0; i < times; ++i)
            scroller.Tick();
    }

    TempHome home;
    RecordingDisplays displays;
    // The output refers to the scroller, so it is declared after it and is destroyed first.
    DisplayGridScroller scroller{false};
    DisplayOutput output{scroller};
};

TEST_F(DisplayOutputTest, RowsPerPageFollowTheScreenAndTheTitleStyle)
{
    struct Case {
        int32_t height;
        int style;
        int32_t gridTop;
        int32_t rowsPerPage;
    };
    // The rows are the whole multiples of 34 pixels below the grid's top: (768 - 100) / 34 gives
    // 19, (768 - 42) / 34 gives 21 and (480 - 42) / 34 gives 12.
    for (Case c : std::vector<Case>{{768, 2, 100, 19}, {768, 1, 42, 21}, {768, 0, 2, 22},
                                    {600, 2, 100, 14}, {1080, 2, 100, 28}, {480, 1, 42, 12}}) {
        // Created before the display is opened, so that the display gets this case's height
        // instead of the fixture's.
        RecordingDisplays sized(1024, c.height);
        DisplayOutput display(scroller);
        display.Open("Display 1");
        display.SelectTitleStyle(c.style);
        EXPECT_EQ(display.Grid().GetArea().top, c.gridTop) << c.height << " style " << c.style;
        EXPECT_EQ(display.Grid().GetArea().bottom, c.height) << c.height << " style " << c.style;
        EXPECT_EQ(display.Grid().RowsPerPage(), c.rowsPerPage) << c.height << " style " << c.style;
    }
}

TEST_F(DisplayOutputTest, TwentyFiveCarsTurnPagesEveryFifthTickAndComeBack)
{
    OpenDisplay();
    // A page of 19 rows has 18 left for cars after the headings, so 25 cars fill one page and put
    // 7 on the second.
    DrawCars(25);
    EXPECT_EQ(Page(), Cars(1, 18));

    // Four ticks draw nothing and the fifth turns the page; five more lead back from the last page
    // to the first.
    Tick(4);
    EXPECT_EQ(Page(), Texts{});
    Tick(1);
    EXPECT_EQ(Page(), Cars(19, 25));
    Tick(5);
    EXPECT_EQ(Page(), Cars(1, 18));

    // A new frame starts again on the first page, with the count restarted.
    Tick(3);
    // Three ticks have already passed. Had the count gone on, the second of the next four would
    // turn the page; none of them does.
    DrawCars(25);
    EXPECT_EQ(Page(), Cars(1, 18));
    Tick(4);
    EXPECT_EQ(Page(), Texts{});
}

TEST_F(DisplayOutputTest, TableThatFitsNeverTurnsPages)
{
    OpenDisplay();
    // Eighteen cars and the headings fill the 19 rows exactly, the largest table that needs no
    // second page.
    DrawCars(18);
    // Discards the texts of the first drawing, so the check after the ticks sees only later ones.
    Page();
    Tick(20);
    EXPECT_EQ(Page(), Texts{});
}

TEST_F(DisplayOutputTest, PausedPagingStaysStillUntilResumedAndDrawnAgain)
{
    OpenDisplay();
    DrawCars(25);
    output.PausePaging();
    Page();
    // Ten ticks would turn the page twice if paging were not paused.
    Tick(10);
    EXPECT_EQ(Page(), Texts{});

    output.ResumePaging();
    // The new frame starts the count afresh, so the fifth tick after it turns to the second page.
    DrawCars(25);
    Page();
    Tick(5);
    EXPECT_EQ(Page(), Cars(19, 25));
}

TEST_F(DisplayOutputTest, CellTextsAreCutAtTwentyFourCharacters)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    output.Open("Display 1");
    // The cases lie on both sides of the limit: 24 characters stay whole, while 25 lose the last
    // one.
    for (const Case& c : std::vector<Case>{{"", ""},
                                           {"Twenty-four characters!!", "Twenty-four characters!!"},
                                           {"Twenty-five characters!!!", "Twenty-five characters!!"},
                                           {std::string(40, 'x'), std::string(24, 'x')}}) {
        ASSERT_TRUE(output.BeginFrame());
        output.SetUpTable(cPosName, 2, 1);
        output.AddCell(c.text.c_str());
        output.EndFrame();
        // Row 0 of the grid holds the headings, so the first body row is row 1.
        EXPECT_EQ(output.Grid().GetCell(1, 0).text, c.shown);
        // An empty cell that was added is still drawn, as an empty text, while the second column,
        // never filled, draws nothing.
        EXPECT_EQ(Page(), Texts{c.shown}) << c.text;
    }
}

TEST_F(DisplayOutputTest, ColumnsTakeTheirPrintFieldsWidthAndHeadingAndOnlyWholeColumnsShow)
{
    struct Case {
        int32_t screenWidth;
        Texts headings;
    };
    const uint8_t names[] = {1, 3, 3, 3, 3, 3};
    // The heading font is 20 points, 10 pixels a character on the recording display; the table spans
    // the screen from x = 5 to 5 pixels short of its right edge.
    for (const Case& c : std::vector<Case>{{640, {"Pos@7", "Name@57", "Name@267"}},
                                           {1024, {"Pos@7", "Name@57", "Name@267", "Name@477", "Name@687"}}}) {
        // The table ends at x = 635 or 1019. Columns are 10 pixels apart, so a third name on the
        // narrow screen would run from 475 to 675 and is dropped whole. On the wide one a fifth
        // would run from 895 to 1095.
        RecordingDisplays sized(c.screenWidth, 768);
        DisplayOutput display(scroller);
        display.Open("Display 1");
        ASSERT_TRUE(display.BeginFrame());
        // No body rows are asked for, so the headings are the only texts recorded.
        display.SetUpTable(names, 6, 0);
        display.EndFrame();

        EXPECT_EQ(display.Grid().GetColumnWidth(0), 40);
        EXPECT_EQ(display.Grid().GetColumnWidth(1), 200);
        Texts headings;
        for (const auto& text : sized.Last()->Texts())
            headings.push_back(text.text + "@" + std::to_string(text.rect.left));
        EXPECT_EQ(headings, c.headings) << c.screenWidth;
    }
}

TEST_F(DisplayOutputTest, WithoutADisplayNothingIsDrawnAndAFailedOpenIsError52)
{
    EXPECT_FALSE(output.BeginFrame());
    EXPECT_FALSE(output.BeginRows(3));
    // Without an open display these calls must simply return, with nothing opened and no error
    // raised.
    output.SetTitle("Title", DisplayTextAlignment_Left);
    output.ShowTestScreen();

    try {
        output.Open("Display 9");
        // Makes the test fail if Open returns normally, since the catch block would then be
        // skipped.
        FAIL() << "opened a display that does not exist";
    } catch (const VantrelException& error) {
        EXPECT_EQ(error.GetType(), MessageCode_SpectatorDisplayFailed);
    }
    EXPECT_FALSE(output.BeginFrame());
    EXPECT_EQ(displays.Opened(), 0);
}

TEST_F(DisplayOutputTest, RowUpdateRewritesTheRowsInPlace)
{
    output.Open("Display 1");
    DrawCars(2);
    Page();
    // Rows are rewritten without a new frame. The second row gets only its number, so three texts
    // are drawn and the second name is not repeated.
    ASSERT_TRUE(output.BeginRows(2));
    output.SetRowColour(DisplayRgb(0, 0, 255));
    output.AddCell("1");
    output.AddCell("Leader");
    output.EndRow();
    // The row colour stays set until changed; cNoColour returns to the normal colour, which is the
    // red expected for the last text.
    output.SetRowColour(DisplayOutput::cNoColour);
    output.AddCell("2");
    output.EndRows();

    std::vector<RecordingCanvas::Text> drawn = displays.Last()->TakeTexts();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].text, "Leader");
    EXPECT_EQ(drawn[1].font.colour, DisplayRgb(0, 0, 255));
    // The second row lies one row height, 34 pixels, below the first, so the update did not move
    // the rows.
    EXPECT_EQ(drawn[2].rect.top, drawn[0].rect.top + 34);
    EXPECT_EQ(drawn[2].font.colour, DisplayRgb(255, 0, 0));
}

// A practice display opened and closed over and over while the scroller turns its pages: the
// display leaves the scroller before it frees its grid.
TEST(DisplayOutputConcurrency, DisplaysComeAndGoWhileTheScrollerTicks)
{
    TempHome home;
    RecordingDisplays displays;
    DisplayGridScroller scroller(false);
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        // Ticks without a pause, so that they fall at any point of opening, drawing and destroying
        // a display.
        while (!done)
            scroller.Tick();
    });
    const uint8_t columns[] = {1, 3, 10, 11, 7};
    for (int round = 0; round < 300; ++round) {
        // A new output each round, so its destructor runs 300 times against the ticking thread.
        DisplayOutput output(scroller);
        output.Open("Display 1");
        output.SelectTitleStyle(1);
        ASSERT_TRUE(output.BeginFrame());
        // Forty rows are more than the 21 a page holds with this title style, so the scroller has
        // pages to turn.
        output.SetUpTable(columns, 5, 40);
        for (int row = 0; row < 40; ++row) {
            for (int column = 0; column < 5; ++column)
                output.AddCell("12.34");
            output.EndRow();
        }
        output.EndFrame();
        // Gives the ticker a chance to run while the finished table is still on the scroller.
        std::this_thread::yield();
    }
    // Must come before the join, which would otherwise wait for ever. There is no check at the
    // end: the test passes by getting here without a crash or a deadlock.
    done = true;
    ticker.join();
}

}  // namespace
