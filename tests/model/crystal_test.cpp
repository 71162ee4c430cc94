/*
 * Looks up crystals by typed text in gCrystalDatabase, reads labels, frequencies and band data
 * from its region tables, and reads the words a region uses. Two globals carry the state: the
 * region held in gSettings, which picks the words, and the table chosen by SelectRegion. They are
 * set separately, so a test that needs both in step sets both, and SelectRegionFromSettings
 * carries the first over to the second.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/RegionHooks.h"
#include "support/TempHome.h"

namespace {

class CrystalTest : public ::testing::Test {
protected:
    // The globals outlive a test, so both go back to the United Kingdom; some tests read its table
    // without selecting it first.
    void TearDown() override
    {
        gSettings.SetRegion(eRegion_UnitedKingdom);
        gCrystalDatabase.SelectRegion(eRegion_UnitedKingdom);
    }

    static void Select(int region)
    {
        gSettings.SetRegion(region);
        gCrystalDatabase.SelectRegion(region);
    }
};

TEST_F(CrystalTest, FindsTypedCrystalsInEachRegion)
{
    struct Case {
        int region;
        const char* typed;
        int crystal;
    };
    // An index has meaning only within its region's table: "2.4" gives 46, 36 and 88, the last
    // entries of tables with 47, 37 and 89 entries. Parts of a label or frequency also match, as
    // "995" finds 33, whose frequency is "40.995".
    const Case cases[] = {
        {eRegion_UnitedKingdom, "brown", 35},      {eRegion_UnitedKingdom, "bRoWN", 35},
        {eRegion_UnitedKingdom, "26.995", 35},     {eRegion_UnitedKingdom, "grey/brown", 34},
        {eRegion_UnitedKingdom, "Brown/Grey", 34}, {eRegion_UnitedKingdom, "Grey/Browns", 34},
        {eRegion_UnitedKingdom, "red/brown", 36},  {eRegion_UnitedKingdom, "6650", 0},
        {eRegion_UnitedKingdom, "995", 33},        {eRegion_UnitedKingdom, "2.4", 46},
        {eRegion_UnitedKingdom, "24", 46},         {eRegion_UsaCanada, "1", 0},
        {eRegion_UsaCanada, "6", 5},               {eRegion_UsaCanada, "61", 6},
        {eRegion_UsaCanada, "90", 35},             {eRegion_UsaCanada, "410", 6},
        {eRegion_UsaCanada, "75.990", 35},         {eRegion_UsaCanada, "2.4", 36},
        {eRegion_UsaCanada, "Yellow", 3},          {eRegion_Africa, "40.610", 0},
        {eRegion_Africa, "665", 13},               {eRegion_Africa, "brown", 48},
        {eRegion_Africa, "430", 59},               {eRegion_Africa, "75.990", 87},
        {eRegion_Africa, "2.4", 88},
    };
    for (const Case& c : cases) {
        Select(c.region);
        EXPECT_EQ(gCrystalDatabase.FindCrystal(c.typed), c.crystal) << c.region << " " << c.typed;
    }
}

TEST_F(CrystalTest, UnknownTextsAreRefused)
{
    TempHome home;  // the null text fails a check, which writes a dump
    // "grey" alone is refused although "grey/brown" is found, and "Brn" is refused here although
    // the USA label of crystal 0 contains it.
    for (const char* typed : {"purple", "", "grey", "Brn"}) {
        try {
            gCrystalDatabase.FindCrystal(typed);
            ADD_FAILURE() << typed << " found";
        } catch (const UnknownCrystalException& e) {
            EXPECT_EQ(e.GetText(), "'" + std::string(typed) + "' is not a valid crystal.");
        }
    }
    try {
        gCrystalDatabase.FindCrystal(nullptr);
        ADD_FAILURE() << "null text found";
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 53);
    }
}

TEST_F(CrystalTest, TablesGiveLabelsFrequenciesAndBands)
{
    const CrystalTable& uk = gCrystalDatabase.GetCurrentTable();
    EXPECT_EQ(uk.GetEntryCount(), 47);
    EXPECT_EQ(uk.GetFlag(), 1);
    EXPECT_EQ(uk.GetCrystalLabel(35), "Brown");
    EXPECT_EQ(uk.GetCrystalLabel(0), "665");
    // Entries run from 0 to 46, so 47 is the first index outside the table; it gets the same
    // placeholder label as cNoCrystal.
    EXPECT_EQ(uk.GetCrystalLabel(47), "??????");
    EXPECT_EQ(uk.GetCrystalLabel(cNoCrystal), "??????");
    EXPECT_STREQ(uk.GetFrequency(33), "40.995");
    // Outside the table the frequency is a null pointer, unlike the label, so a caller must test
    // it before using it as text.
    EXPECT_EQ(uk.GetFrequency(47), nullptr);
    EXPECT_EQ(uk.GetBand(34), 1);
    EXPECT_EQ(uk.GetBandSpacing(34), 2);
    EXPECT_EQ(uk.GetBandCheck(46), 0);
    EXPECT_EQ(uk.GetBand(cNoCrystal), 255);
    EXPECT_EQ(uk.GetBandSpacing(cNoCrystal), 0);
    EXPECT_EQ(uk.GetBandCheck(cNoCrystal), 1);

    Select(eRegion_UsaCanada);
    const CrystalTable& usa = gCrystalDatabase.GetCurrentTable();
    EXPECT_EQ(usa.GetEntryCount(), 37);
    // The database's own getters answer for the table selected last, so they need no table
    // reference.
    EXPECT_EQ(gCrystalDatabase.GetTableFlag(), 0);
    EXPECT_EQ(gCrystalDatabase.GetCrystalLabel(6), "61 (410)");
    EXPECT_EQ(gCrystalDatabase.GetCrystalLabel(0), "1 (Brn)");
    EXPECT_STREQ(gCrystalDatabase.GetCrystalFrequency(35), "75.990");

    Select(eRegion_Africa);
    const CrystalTable& africa = gCrystalDatabase.GetCurrentTable();
    EXPECT_EQ(africa.GetEntryCount(), 89);
    EXPECT_EQ(africa.GetCrystalLabel(13), "40.665");
    EXPECT_EQ(africa.GetCrystalLabel(58), "Blue");
    EXPECT_EQ(africa.GetBand(59), 2);
    EXPECT_EQ(africa.GetBandCheck(88), 0);
}

TEST_F(CrystalTest, SelectingARegionGivesTheRuntimesTextsItsWords)
{
    TempHome home;  // the exceptions open the debug trace here
    Select(eRegion_UsaCanada);
    EXPECT_EQ(GetRegionTerm(eRegionString_BodyName), "ROAR");
    // "Mains" is the USA word for finals, so the exception builds its text from the selected
    // region's terms.
    EXPECT_EQ(NoFinalRoundsException().GetText(), "There are no Mains rounds.");
}

TEST_F(CrystalTest, UnknownRegionKeepsTheCurrentTable)
{
    TempHome home;
    Select(eRegion_Africa);
    // eRegion_Count lies one past the last region and -1 before the first; Africa's 89 entries
    // must survive both.
    gCrystalDatabase.SelectRegion(eRegion_Count);
    gCrystalDatabase.SelectRegion(-1);
    EXPECT_EQ(gCrystalDatabase.GetCurrentTable().GetEntryCount(), 89);
}

TEST_F(CrystalTest, RegionTermsFollowTheSettingsRegion)
{
    struct Case {
        int term;
        const char* terms[eRegion_Count];
    };
    const Case cases[] = {
        {eRegionString_BodyName, {"BRCA", "ROAR", "COMP"}},
        {eRegionString_Finals, {"Finals", "Mains", "Finals"}},
        {eRegionString_GridStart, {"Grid Start", "Full-Field Start", "Grid Start"}},
        {eRegionString_PointsQualifying, {"Round By Round", "ROAR Points", "Round By Round"}},
        {eRegionString_MeetingMenuCaption, {"&Meeting", "E&vent", "&Meeting"}},
        {eRegionString_MeetingAccelerator, {"M", "V", "M"}},
    };
    for (int region = 0; region < eRegion_Count; ++region) {
        // Only the settings change here, which shows that the terms do not depend on the selected
        // crystal table.
        gSettings.SetRegion(region);
        for (const Case& c : cases)
            EXPECT_STREQ(GetRegionString(c.term), c.terms[region]) << region << " " << c.term;
    }
}

TEST_F(CrystalTest, RegionTermOutOfRangeFailsItsCheck)
{
    TempHome home;
    EXPECT_STREQ(GetRegionString(eRegionString_Count), "");
    EXPECT_STREQ(GetRegionString(-1), "");
}

TEST_F(CrystalTest, DamagedSettingsRegionGivesTheFirstRegionsTerms)
{
    TempHome home;
    gSettings = Settings();  // its default folders in this home
    gSettings.Save();
    {
        // Opening for both reading and writing keeps the rest of the saved file, so just one byte
        // changes. The inner block closes the stream before Load reads the file.
        std::fstream file(Settings::GetFileName(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0x183C);
        file.put(7);
    }
    gSettings.Load();
    EXPECT_STREQ(GetRegionString(eRegionString_Meeting), "Meeting");
    gCrystalDatabase.SelectRegionFromSettings();
    // 47 entries is the United Kingdom's table, so a region of 7 falls back to the first one here
    // too.
    EXPECT_EQ(gCrystalDatabase.GetCurrentTable().GetEntryCount(), 47);
}

}  // namespace
