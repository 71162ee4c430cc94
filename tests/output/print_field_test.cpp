/*
 * Checks the fixed table of print fields, the order in which fields become columns, and the small
 * value types handed to reports. A field id picks a table row, AddPrintFields puts a list of ids
 * into a bit set, and GetPrintFieldAt maps column positions to ids, so the order comes from the
 * table and not from the list. Refused ids and overlong lists write a dump, which the tests
 * measure against a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "output/fields/FontSpec.h"
#include "output/fields/OutputTarget.h"
#include "output/fields/PrintField.h"
#include "output/fields/RaceGap.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/CommaLocale.h"
#include "support/TempHome.h"

namespace {

// The headings of a set in the order every device lays its columns out.
std::vector<std::string> Headings(const PrintFieldSet& set) {
    // Walks positions, not ids. Several positions hold 0, so a set containing field 0 would give
    // its heading eleven times; AddPrintFields leaves 0 out.
    std::vector<std::string> headings;
    for (int position = 0; position < ePrintFieldCount; position++) {
        int id = GetPrintFieldAt(position);
        if (set.IsSet(static_cast<uint8_t>(id)))
            headings.push_back(GetPrintFieldHeading(id));
    }
    return headings;
}

TEST(PrintFieldTest, TableRowsAsStored) {
    struct Case { int id; const char* heading; int width; uint8_t alignment; };
    // 16 and 17 share heading and width and differ in alignment alone. 42 has an empty heading but
    // a real width, so an empty heading does not mark a missing field.
    for (auto c : std::vector<Case>{{0, "", 0, 1}, {3, "Name", 20, 0}, {13, "Gap To P1", 11, 0}, {16, "R%i", 2, 1},
                                    {17, "R%i", 2, 0}, {36, "Member Type No", 14, 1}, {42, "", 20, 0},
                                    {45, "Date", 10, 0}}) {
        EXPECT_STREQ(GetPrintField(c.id).heading, c.heading) << c.id;
        EXPECT_EQ(GetPrintField(c.id).width, c.width) << c.id;
        EXPECT_EQ(GetPrintField(c.id).alignment, c.alignment) << c.id;
    }
}

TEST(PrintFieldTest, DefaultOrderDecidesNotTheList) {
    PrintFieldSet set;
    AddPrintFields(set, {3, 1, 2, -1});
    EXPECT_EQ(Headings(set), (std::vector<std::string>{"Pos", "Car", "Name"}));
    // Every id of the order appears once; the ten last positions are 0.
    std::vector<int> seen(ePrintFieldCount, 0);
    for (int position = 0; position < ePrintFieldCount; position++)
        seen[GetPrintFieldAt(position)]++;
    // The ten last positions plus one place of field 0's own. The ids below have no position, so a
    // walk over positions does not reach them even when they are set.
    EXPECT_EQ(seen[0], 11);
    for (int id : {9, 10, 13, 20, 22, 23, 41, 42, 43, 44})
        EXPECT_EQ(seen[id], 0) << id;
}

TEST(PrintFieldTest, OptionalColumnsAndListLimit) {
    TempHome home;
    PrintFieldSet set;
    AddPrintFields(set, {24, 0, 46, 3, -1, 5});
    // 0 and 46 are left out and -1 ends the list before 5, which leaves fields 24 and 3.
    EXPECT_EQ(set.GetBits(), (uint64_t{1} << 24) | (uint64_t{1} << 3));
    int dumps = DumpsWritten();
    PrintFieldSet full;
    // 31 ids and the -1 make 32 entries, which pass without a dump. The second list has 33 ids: 32
    // is still taken, 33 is dropped and one dump is written.
    std::initializer_list<int> thirtyOne = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, -1};
    AddPrintFields(full, thirtyOne);
    EXPECT_EQ(full.Count(), 31);
    EXPECT_EQ(DumpsWritten(), dumps);
    AddPrintFields(full, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, -1});
    EXPECT_EQ(DumpsWritten(), dumps + 1);
    EXPECT_TRUE(full.IsSet(32));
    EXPECT_FALSE(full.IsSet(33));
}

TEST(PrintFieldTest, BodyNameHeadingFollowsRegion) {
    // The region is global, so it is put back before the checks. The headings are copied into
    // strings to outlast the change of region.
    int region = gSettings.GetRegion();
    gSettings.SetRegion(eRegion_UnitedKingdom);
    std::string uk = GetPrintFieldHeading(34);
    gSettings.SetRegion(eRegion_UsaCanada);
    std::string usa = GetPrintFieldHeading(34);
    gSettings.SetRegion(region);
    EXPECT_EQ(uk, "BRCA");
    EXPECT_NE(usa, uk);
    EXPECT_NE(usa, "ERROR");
}

TEST(PrintFieldTest, OutOfRangeIdsAndPositionsAreRefused) {
    TempHome home;
    int dumps = DumpsWritten();
    EXPECT_STREQ(GetPrintField(-1).heading, "");
    EXPECT_STREQ(GetPrintField(46).heading, "");
    EXPECT_STREQ(GetPrintFieldHeading(-3), "");
    EXPECT_EQ(GetPrintFieldAt(46), 0);
    EXPECT_EQ(GetPrintFieldAt(-1), 0);
    // One dump for each of the five refused calls, rows, headings and positions alike.
    EXPECT_EQ(DumpsWritten(), dumps + 5);
}

TEST(PrintFieldTest, RaceGapTextInTheCForm) {
    CommaLocale comma;
    struct Case { int16_t laps; int32_t time; const char* text; };
    // A lap count above 0 wins over the time: {3, 500} shows the laps and drops the 5.00. With 0
    // or -1 laps, a time from 0 up is shown in hundredths, 5 as 0.05 and 12345 as 123.45, without
    // minutes. -1 in both gives the dash. The decimal point stays a point under a comma locale.
    for (auto c : std::vector<Case>{{0, 0, "+ 0.00"}, {-1, -1, " - "}, {3, 500, "+ 3 Laps"}, {1, -1, "+ 1 Lap"},
                                    {-1, 325, "+ 3.25"}, {0, 12345, "+ 123.45"}, {0, 5, "+ 0.05"}})
        EXPECT_EQ((RaceGap{c.laps, c.time}.GetText()), c.text) << c.laps << " " << c.time;
}

TEST(PrintFieldTest, TargetAndFontDefaults) {
    OutputTarget printer(OutputKind_Printer);
    EXPECT_STREQ(printer.fileName, "");
    EXPECT_EQ(printer.copies, 1);
    std::string longName(2000, 'x');
    OutputTarget html(OutputKind_Html, longName.c_str());
    // Long names are cut, not refused: the file name at 1024 characters, the face below at 31.
    EXPECT_EQ(std::string(html.fileName), longName.substr(0, 1024));
    FontSpec standard;
    EXPECT_EQ(standard.size, 12);
    EXPECT_STREQ(standard.face, "Arial");
    FontSpec named(20, "A face name that is longer than thirty-one", 0xFF, true, false);
    EXPECT_EQ(std::string(named.face).size(), 31u);
    EXPECT_EQ(named.bold, 1);
}

}  // namespace
