#include <gtest/gtest.h>

#include <string>

#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "support/FakeSurface.h"
#include "support/TempHome.h"

namespace {

bool Start(PagedOutput& out, bool footer) {
    return out.StartJob({"", "", "", ""}, nullptr, "", 1, footer);
}

TEST(PageLayoutTest, WideRowsContinueUnderTheFirstRoundColumn) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    out.StartTable(1, "");
    out.StartRow();
    out.AddCell(3, "Smith", false);  // 20 characters wide and a gap of 4: 480 pixels
    out.SetWrapColumn();
    for (int round = 1; round <= 14; round++)
        out.AddCell(16, std::to_string(round + 10).c_str(), false);  // 2 wide, right-aligned: 120 a column
    out.EndRow(false);
    const FakeSurface::Drawn* first = out.surface.Find("11");
    const FakeSurface::Drawn* last = out.surface.Find("22");
    const FakeSurface::Drawn* wrapped = out.surface.Find("23");
    ASSERT_TRUE(first && last && wrapped);
    EXPECT_EQ(first->x, 480);
    EXPECT_EQ(last->x, 480 + 11 * 120);
    EXPECT_EQ(last->y, first->y);
    EXPECT_EQ(wrapped->x, first->x);
    EXPECT_EQ(wrapped->y, first->y + 40);
    EXPECT_EQ(out.surface.Find("24")->x, first->x + 120);
}

TEST(PageLayoutTest, LinesLeftKeepRoomForTheFooter) {
    for (bool footer : {false, true}) {
        PagedOutput out;
        ASSERT_TRUE(Start(out, footer));
        EXPECT_EQ(out.GetLinesLeft(), footer ? 73 : 75);
        EXPECT_EQ(out.GetColumnsThatFit(9), 2000 / (20 * 9));
    }
}

TEST(PageLayoutTest, OnlyATableAfterTheFirstMovesToANewPage) {
    PagedOutput out;
    ASSERT_TRUE(Start(out, false));
    out.StartTable(200, "First");  // far longer than the page, yet it stays
    EXPECT_EQ(out.pages, 0);
    out.EndTable();
    out.StartTable(80, "Second");  // 80 rows, a heading and a caption: 3280 pixels below 80
    EXPECT_EQ(out.pages, 1);
    EXPECT_EQ(out.surface.Find("Second")->y, 0);
    for (int row = 0; row < 80; row++) {
        out.StartRow();
        out.AddCell(3, ("r" + std::to_string(row)).c_str(), false);
        out.EndRow(false);
    }
    // The row that no longer fit began a page of its own.
    EXPECT_EQ(out.pages, 2);
    EXPECT_EQ(out.surface.Find("r73")->y, 2960);
    EXPECT_EQ(out.surface.Find("r74")->y, 0);
}

TEST(PageLayoutTest, FooterAndRules) {
    TempHome home;
    PagedOutput out;
    ASSERT_TRUE(out.StartJob({"Meeting", "Report", "", ""}, nullptr, "", 1, true));
    EXPECT_EQ(out.surface.Find("Report")->y, 40);
    out.StartHeaderRow();
    out.AddCell(1, "Pos", true);
    out.EndHeaderRow(true);
    EXPECT_EQ(out.surface.lines.size(), 1u);
    ASSERT_TRUE(out.EndJob());
    const FakeSurface::Drawn& footer = out.surface.texts.back();
    EXPECT_EQ(footer.text.rfind("Produced by Vantrel 2010 on ", 0), 0u);
    EXPECT_NE(footer.text.find(".  www.vantrel.org"), std::string::npos);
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

}  // namespace
