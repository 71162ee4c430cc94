#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "support/FakeSurface.h"
#include "support/TempHome.h"

namespace {

bool Start(PagedOutput& out, bool footer) {
    return out.StartJob({"", "", "", ""}, nullptr, "", 1, footer);
}

void AddRow(PagedOutput& out, const std::vector<std::string>& texts, uint8_t id = 3) {
    out.StartRow();
    for (const std::string& text : texts)
        out.AddCell(id, text.c_str(), false);
    out.EndRow(false);
}

TEST(PageLayoutTest, ColumnsAreAsWideAsTheirTexts) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    out.StartTable(2, "");
    out.StartHeaderRow();
    for (uint8_t id : {1, 3, 4})
        out.AddCell(id, GetPrintFieldHeading(id), true);
    out.EndHeaderRow(false);
    out.StartRow();
    out.AddCell(1, "1", false);
    out.AddCell(3, "Bartholomew", false);
    out.AddCell(4, "12", false);
    out.EndRow(false);
    out.EndTable();
    // "Pos" 60 wide, "Bartholomew" 220, "Laps" 80; four characters (80) between them.
    EXPECT_EQ(out.surface.Find("Pos")->x, 0);
    EXPECT_EQ(out.surface.Find("1")->x, 60 - 20);  // right-aligned in its column
    EXPECT_EQ(out.surface.Find("Name")->x, 140);
    EXPECT_EQ(out.surface.Find("Bartholomew")->x, 140);
    EXPECT_EQ(out.surface.Find("Laps")->x, 140 + 220 + 80);
    EXPECT_EQ(out.surface.Find("12")->x, 440 + 80 - 40);
    EXPECT_EQ(out.surface.Find("12")->y, 40);
}

TEST(PageLayoutTest, ARowTooWideNarrowsItsGapsThenItsFontThenTurnsThePage) {
    // n cells of ten characters on a page 2000 wide (3000 when turned); at p points a character
    // is 2p wide, the gap 4 characters at full size and 2 when narrowed.
    struct Case {
        int cells;
        int points;
        bool landscape;
        int secondX;  // where the second cell starts across the page
    };
    for (const Case& c : std::vector<Case>{{7, 10, false, 200 + 80},
                                           {8, 10, false, 200 + 40},
                                           {9, 9, false, 180 + 36},
                                           {12, 7, false, 140 + 28},
                                           {16, 7, true, 140 + 28}}) {
        PagedOutput out;
        ASSERT_TRUE(out.StartJob({"", "Report", "", ""}, nullptr, "", 1, false));
        out.StartTable(1, "");
        std::vector<std::string> texts;
        for (int i = 0; i < c.cells; i++)
            texts.push_back("Cell " + std::to_string(i) + std::string(10 - 5 - std::to_string(i).size(), '.'));
        AddRow(out, texts);
        out.EndTable();
        const FakeSurface::Drawn* second = out.surface.Find(texts[1]);
        ASSERT_NE(second, nullptr) << c.cells;
        EXPECT_EQ(second->font.points, c.points) << c.cells;
        EXPECT_EQ(second->landscape, c.landscape) << c.cells;
        EXPECT_FALSE(second->font.vertical) << c.cells;
        // The report's heading waited for the table: the first page itself is landscape.
        EXPECT_EQ(out.surface.Find("Report")->landscape, c.landscape) << c.cells;
        EXPECT_EQ(out.pages, 0) << c.cells;
        EXPECT_EQ(second->x, c.secondX) << c.cells;
    }
}

TEST(PageLayoutTest, OnlyATableAfterTheFirstTurnsOnAPageOfItsOwn) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, true));
    out.StartTable(1, "Narrow");
    AddRow(out, {"Smith"});
    out.EndTable();
    out.StartTable(1, "Wide");
    AddRow(out, std::vector<std::string>(16, "Jones....."));
    out.EndTable();
    out.StartTable(1, "Narrow again");
    AddRow(out, {"Brown"});
    out.EndTable();
    ASSERT_TRUE(out.EndJob());
    EXPECT_EQ(out.pages, 1);
    EXPECT_FALSE(out.surface.Find("Smith")->landscape);
    // The rest of the report stays on landscape pages, its footer too.
    for (const char* text : {"Wide", "Jones.....", "Narrow again", "Brown"})
        EXPECT_TRUE(out.surface.Find(text)->landscape) << text;
    EXPECT_TRUE(out.surface.texts.back().landscape);
    EXPECT_EQ(out.surface.Find("Wide")->y, 0);
}

TEST(PageLayoutTest, ALineTooLongForThePageIsSetSmaller) {
    // The report title is 32 points: characters 64 wide on a page 2000 wide.
    struct Case {
        size_t length;
        int points;
    };
    for (const Case& c : std::vector<Case>{{31, 32}, {40, 25}}) {
        PagedOutput out;
        std::string title(c.length, 'T');
        ASSERT_TRUE(out.StartJob({"", title, "", ""}, nullptr, "", 1, false));
        ASSERT_TRUE(out.EndJob());
        EXPECT_EQ(out.surface.Find(title)->font.points, c.points) << c.length;
    }
}

TEST(PageLayoutTest, WideRowsContinueUnderTheFirstRoundColumn) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    out.StartTable(1, "");
    out.StartRow();
    out.AddCell(3, "Smith", false);
    out.SetWrapColumn();
    // Too wide even turned and at 6 points (characters 12 wide, gaps 24): 80 rounds of 24 each.
    for (int round = 1; round <= 80; round++)
        out.AddCell(16, std::to_string(round + 9).c_str(), false);
    out.EndRow(false);
    out.EndTable();
    const FakeSurface::Drawn& first = *out.surface.Find("10");
    const FakeSurface::Drawn& last = *out.surface.Find("70");
    const FakeSurface::Drawn& wrapped = *out.surface.Find("71");
    EXPECT_EQ(first.font.points, 6);
    EXPECT_TRUE(first.landscape);
    EXPECT_EQ(first.x, 60 + 24);
    EXPECT_EQ(last.x, first.x + 60 * 48);
    EXPECT_EQ(last.y, first.y);
    EXPECT_EQ(wrapped.x, first.x);
    EXPECT_EQ(wrapped.y, first.y + 24);
    EXPECT_EQ(out.surface.Find("72")->x, first.x + 48);
}

TEST(PageLayoutTest, LinesLeftKeepRoomForTheFooter) {
    for (bool footer : {false, true}) {
        PagedOutput out;
        ASSERT_TRUE(Start(out, footer));
        EXPECT_EQ(out.GetLinesLeft(), footer ? 73 : 75);
        // Columns of "Car 00" in bold (120 wide) with gaps of two characters (40).
        EXPECT_EQ(out.GetColumnsThatFit(9), (2000 + 40) / (120 + 40));
    }
}

TEST(PageLayoutTest, OnlyATableAfterTheFirstMovesToANewPage) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    for (const char* table : {"First", "Second"}) {
        out.StartTable(80, table);
        for (int row = 0; row < 80; row++)
            AddRow(out, {table + std::to_string(row)});
        out.EndTable();
    }
    // The first, longer than the page, stays and runs over; the second, 80 rows of 40 and a
    // caption of 56, does not fit below it and begins the third page.
    EXPECT_EQ(out.surface.Find("First")->y, 0);
    EXPECT_EQ(out.pages, 3);
    EXPECT_EQ(out.surface.Find("Second")->y, 0);
    // The row that no longer fit began a page of its own.
    EXPECT_EQ(out.surface.Find("Second72")->y, 56 + 72 * 40);
    EXPECT_EQ(out.surface.Find("Second73")->y, 0);
}

TEST(PageLayoutTest, FooterAndRules) {
    TempHome home;
    PagedOutput out;
    ASSERT_TRUE(out.StartJob({"Meeting", "Report", "", ""}, nullptr, "", 1, true));
    out.StartHeaderRow();
    out.AddCell(1, "Pos", true);
    out.EndHeaderRow(true);
    ASSERT_TRUE(out.EndJob());
    EXPECT_EQ(out.surface.Find("Report")->y, 64);  // below the 16-point meeting title
    EXPECT_EQ(out.surface.lines.size(), 1u);
    const FakeSurface::Drawn& footer = out.surface.texts.back();
    EXPECT_EQ(footer.text.rfind("Produced by Vantrel 2010 on ", 0), 0u);
    EXPECT_NE(footer.text.find(".  www.vantrel.org"), std::string::npos);
}

TEST(PageLayoutTest, TheFooterGoesOverleafOnlyWhenItsOwnLineNoLongerFits) {
    TempHome home;
    // Rows of 40 on a page of 3000, the table ending in an empty line; the footer wants an empty
    // line and its own, and at the foot of the page goes without the empty one.
    struct Case {
        int rows;
        int pages;
        int footerY;
    };
    for (const Case& c : std::vector<Case>{{72, 0, 2960}, {73, 0, 2960}, {74, 1, 0}, {75, 1, 0}, {76, 1, 120}}) {
        PagedOutput out;
        ASSERT_TRUE(Start(out, true));
        out.StartTable(static_cast<uint16_t>(c.rows), "");
        for (int row = 0; row < c.rows; row++)
            AddRow(out, {"r" + std::to_string(row)});
        out.EndTable();
        ASSERT_TRUE(out.EndJob());
        EXPECT_EQ(out.pages, c.pages) << c.rows;
        EXPECT_EQ(out.surface.texts.back().y, c.footerY) << c.rows;
    }
}

TEST(PageLayoutTest, LabelFooterOnlyWhenItFits) {
    for (uint16_t height : {400, 200}) {
        LabelPreset& preset = gSettings.GetLabelPreset(9);
        preset.SetHeight(height);  // tenths of a millimetre: 400 or 200 pixels
        uint8_t before = gSettings.GetLabelPresetIndex();
        gSettings.SetLabelPresetIndex(9);
        PagedOutput out;
        ASSERT_TRUE(Start(out, false));
        out.StartLabels();
        out.SelectLabel(0, 0);
        for (int line = 0; line < 4; line++) {
            out.StartLabelLine();
            out.AddCell(41, "Name:", true);
            out.EndLabelLine();
        }
        out.AddLabelFooter("Meeting title");
        gSettings.SetLabelPresetIndex(before);
        EXPECT_EQ(out.surface.Find("Meeting title") != nullptr, height == 400) << height;
    }
}

TEST(PageLayoutTest, LabelLinesAreAsHighInTheRightColumnAsInTheLeft) {
    // Labels 1100 pixels wide: the right column's four cells (980 across) end past the page's edge.
    LabelPreset& preset = gSettings.GetLabelPreset(9);
    const LabelPreset saved = preset;
    preset.SetWidth(1100);
    preset.SetLeftMargin(0);
    preset.SetColumnGap(0);
    uint8_t before = gSettings.GetLabelPresetIndex();
    gSettings.SetLabelPresetIndex(9);
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    out.StartLabels();
    for (int column = 0; column < 2; column++) {
        out.SelectLabel(column, 0);
        for (const char* caption : {"Name:", "Class:"}) {
            out.StartLabelLine();
            for (uint8_t id = 41; id <= 44; id++)
                out.AddCell(id, caption, id % 2 == 1);
            out.EndLabelLine();
        }
    }
    gSettings.SetLabelPresetIndex(before);
    preset = saved;
    std::vector<int> classTops;
    for (const FakeSurface::Drawn& drawn : out.surface.texts)
        if (drawn.text == "Class:")
            classTops.push_back(drawn.y);
    EXPECT_EQ(classTops, std::vector<int>(8, classTops.front()));
}

TEST(PageLayoutTest, ChartScalesAndRoom) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    // Places 1 to 4 over laps 1 to 3, place 1 at the top.
    ASSERT_TRUE(out.StartGraph({1, 3, 1, 4, 2, true, 1, "Lap", "Position"}));
    GraphLine line(0, 0xFF, "Car 1");
    for (int lap = 1; lap <= 3; lap++)
        line.AddPoint({lap, lap});
    out.DrawGraphLine(line);
    out.EndGraph();
    // Each place has a line of its own, place 1 at the top (integer scales put them all on one).
    const std::vector<DrawingSurface::Point>& drawn = out.surface.lines.back();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_LT(drawn[0].y, drawn[1].y);
    EXPECT_LT(drawn[1].y, drawn[2].y);
    EXPECT_LT(drawn[0].x, drawn[1].x);
    EXPECT_GT(out.surface.Find("Car 1")->x, drawn[2].x);
    EXPECT_NE(out.surface.Find("Position"), nullptr);

    PagedOutput small;
    small.surface.pageHeight = 200;
    ASSERT_TRUE(Start(small, false));
    EXPECT_FALSE(small.StartGraph({1, 3, 1, 4, 2, true, 1, "Lap", "Position"}));
    EXPECT_EQ(small.pages, 1);
}

TEST(PageLayoutTest, AChartOnALandscapePageHasItsAxisTitleUpItsSide) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    out.StartTable(1, "");
    AddRow(out, std::vector<std::string>(16, "Jones....."));
    out.EndTable();
    ASSERT_TRUE(out.StartGraph({1, 3, 1, 4, 2, true, 1, "Lap", "Position"}));
    out.EndGraph();
    const std::vector<FakeSurface::Drawn>& texts = out.surface.texts;
    auto titleAt = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "Position"; });
    auto placeOne = std::find_if(titleAt, texts.end(), [](const auto& t) { return t.text == "1"; });
    ASSERT_NE(placeOne, texts.end());
    // The title runs up the page left of the y axis's labels.
    EXPECT_TRUE(titleAt->font.vertical);
    EXPECT_LT(titleAt->x, placeOne->x);
    for (const char* text : {"Position", "Lap", "1", "4"}) {
        const FakeSurface::Drawn& at = *out.surface.Find(text);
        EXPECT_TRUE(at.landscape) << text;
        EXPECT_TRUE(at.x >= 0 && at.x < 3000 && at.y >= 0 && at.y < 2000) << text;
    }
}

}  // namespace
