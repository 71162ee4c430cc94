/*
 * Opens the crystal finder on a race of a small club's meeting and checks what its grids, entry
 * field and message boxes show. A test books drivers first, then registers a callback that works
 * the dialog while it is open, and only then calls ShowForRace. The callback copies grid texts
 * into locals and closes the dialog, so that the call returns and the copies can be compared.
 * Races and slots count from 0 in the code and from 1 on screen.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "support/ScreenFixture.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "ui/race/TCrystalFindDlg.h"

namespace {

class CrystalFind : public ScreenTest {
protected:
    CrystalFind() { MakeClub(); }

    // Member 'member' in the race's first free slot with that crystal.
    void Place(uint16_t member, uint8_t race, uint8_t slot, uint8_t crystal)
    {
        // A club member keeps the name the tests expect, such as Alan Smith for 1; an unknown
        // number gets a made-up one, such as Driver 100.
        if (!gArchive.MemberExists(member))
            gArchive.AddMember(ArchiveMember(member, ("Driver " + std::to_string(member)).c_str(), 0, 255, 10,
                                             {crystal}, 255, 255, 0, 0),
                               true);
        gMeeting.AddDriver(Driver(member, false, race, slot, crystal, 0));
    }

    static std::vector<QString> Column(QTableWidget* grid, int column)
    {
        std::vector<QString> texts;
        // A cell without an item gives a null string, which compares equal to "", so blank and
        // missing cells look alike to the tests.
        for (int row = 0; row < grid->rowCount(); ++row)
            texts.push_back(grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return texts;
    }

    // Built before the constructor body makes the club and before a test books drivers, so the
    // dialog has to read them when it is shown.
    TCrystalFindDlg dialog{nullptr};
};

TEST_F(CrystalFind, ACrystalInThreeRacesListsEachDriverAndMarksTheOpenedRace)
{
    Place(1, 0, 0, 0);
    Place(3, 1, 0, 0);
    Place(6, 2, 0, 0);
    Place(2, 1, 1, 2);
    std::vector<QString> races, names, cars;
    int marked = -1;
    WhenModal([&](QWidget* shown) {
        auto* entry = Find<QLineEdit>(shown, "CrystalSearchEdit");
        EXPECT_TRUE(entry->hasFocus());
        auto* select = Find<QTableWidget>(shown, "DriverSelectGrid");
        cars = Column(select, 0);
        // 665 finds the drivers booked on crystal 0; member 2, on crystal 2, must stay out of the
        // results.
        entry->setText("665");
        Find<QPushButton>(shown, "SearchBtn")->click();
        auto* results = Find<QTableWidget>(shown, "DriverResultsGrid");
        races = Column(results, 0);
        names = Column(results, 1);
        // With no row selected, value(0) is an invalid index whose row is -1, so the check after
        // the dialog fails instead of the callback crashing.
        marked = results->selectionModel()->selectedRows().value(0).row();
        shown->close();
    });
    dialog.ShowForRace(1);
    EXPECT_EQ(cars, std::vector<QString>({"1", "2"}));
    EXPECT_EQ(races, std::vector<QString>({"1", "2", "3"}));
    EXPECT_EQ(names, std::vector<QString>({"Alan Smith", "Carl Smithers", "Fred Black"}));
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CrystalFind, TheOpenedRacesRowIsScrolledToTheMiddle)
{
    for (uint8_t race = 0; race < 20; ++race)
        Place(uint16_t(100 + race), race, 0, 5);
    int top = -1, visible = 0;
    WhenModal([&](QWidget* shown) {
        Find<QLineEdit>(shown, "CrystalSearchEdit")->setText("715");
        Find<QPushButton>(shown, "SearchBtn")->click();
        auto* results = Find<QTableWidget>(shown, "DriverResultsGrid");
        // The table scrolls by whole rows, so the bar's value is the number of the top row.
        top = results->verticalScrollBar()->value();
        visible = results->viewport()->height() / results->rowHeight(0);
        EXPECT_EQ(results->selectionModel()->selectedRows().value(0).row(), 15);
        shown->close();
    });
    dialog.ShowForRace(15);
    // The list must be longer than the view, or there would be nothing to scroll.
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, 20);
    // Half a view above row 15, but no further than the end of the list. With 7 rows visible the
    // top is min(12, 13) = 12; with 12 visible it is min(9, 8) = 8.
    EXPECT_EQ(top, std::min(15 - visible / 2, 20 - visible));
}

TEST_F(CrystalFind, ChoosingADriverSearchesItsCrystalAndNoneEmptiesTheResults)
{
    Place(1, 0, 0, 0);
    Place(2, 0, 1, 2);
    Place(3, 1, 0, 0);
    // 255 stands for no crystal: member 2 stays in race 1 without one.
    gMeeting.GetDriver(2).SetCrystal(255);
    std::vector<QString> afterFirst, afterSecond;
    QString entryAfterSearch;
    WhenModal([&](QWidget* shown) {
        auto* select = Find<QTableWidget>(shown, "DriverSelectGrid");
        auto* results = Find<QTableWidget>(shown, "DriverResultsGrid");
        auto* entry = Find<QLineEdit>(shown, "CrystalSearchEdit");
        entry->setText("blue");
        Find<QPushButton>(shown, "SearchBtn")->click();  // nobody on blue
        // The entry is rewritten in the crystal's own spelling, even when nobody is found on it.
        entryAfterSearch = entry->text();
        // Choosing a driver searches at once, without the button.
        select->setCurrentCell(0, 1);
        afterFirst = Column(results, 1);
        select->setCurrentCell(1, 1);
        afterSecond = Column(results, 1);
        entry->setText("purple");
        Find<QPushButton>(shown, "SearchBtn")->click();
        shown->close();
    });
    dialog.ShowForRace(0);
    EXPECT_EQ(entryAfterSearch, "Blue");
    EXPECT_EQ(afterFirst, std::vector<QString>({"Alan Smith", "Carl Smithers"}));
    // The results of the first driver are cleared down to one blank row, and no box is raised for
    // it: the two recorded belong to blue and purple.
    EXPECT_EQ(afterSecond, std::vector<QString>({""}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"No drivers are using this crystal.", "'purple' is not a valid crystal."}));
}

// Member 7, booked in race 2 on the crystal of race 1's driver, was deleted from the archive since: the
// finder opens without a box and names him as the other screens do, among the drivers to choose and
// among those on the crystal.
TEST_F(CrystalFind, ADriverWhoseMemberWasDeletedIsNamedAsTheOtherScreensDo)
{
    Place(1, 0, 0, 0);
    Place(7, 1, 0, 0);
    Place(2, 1, 1, 2);
    // Only the archive loses him; his booking in the meeting stays.
    gArchive.DeleteMember(7);
    std::vector<QString> choices, onTheCrystal;
    std::vector<std::string> boxesWhenShown;
    WhenModal([&](QWidget* shown) {
        // Read before anything is chosen, so a box raised by the opening itself can be told from a
        // later one.
        boxesWhenShown = BoxTexts();
        auto* select = Find<QTableWidget>(shown, "DriverSelectGrid");
        choices = Column(select, 1);
        select->setCurrentCell(0, 1);
        onTheCrystal = Column(Find<QTableWidget>(shown, "DriverResultsGrid"), 1);
        shown->close();
    });
    dialog.ShowForRace(1);
    // The message is built only when the check fails, and then the list has a first element.
    EXPECT_TRUE(boxesWhenShown.empty()) << boxesWhenShown.front();
    EXPECT_EQ(choices, std::vector<QString>({"???Deleted Member???", "Bob Jones"}));
    EXPECT_EQ(onTheCrystal, std::vector<QString>({"Alan Smith", "???Deleted Member???"}));
    EXPECT_TRUE(Boxes().empty());
}

}
