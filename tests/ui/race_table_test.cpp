/*
 * Drives the race table screen in a real window with key strokes, then compares what the grid
 * shows, what gMeeting stores and which message boxes appeared. Tests set up bookings and placings
 * first and then call Show(), which displays the page and looks up the grid; typing and cell reads
 * work only after that. The helpers take race and slot counted from 1, while direct calls on the
 * grid and on gMeeting count from 0. The last test opens the race select dialog by itself and
 * doesn't use the page.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "support/ScreenFixture.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/race/TRaceSelectDlg.h"
#include "ui/race/TRaceTableScr.h"

namespace {

class RaceTable : public ScreenTest {
protected:
    RaceTable()
    {
        MakeClub();
        window.resize(420, 300);
        page = new TRaceTableScr(&window);
        page->resize(400, 280);
        // Records each member number the page reports, so a test can check the latest one with
        // back(); an empty slot reports 0.
        page->SetMemberSelectedCallback([this](uint16_t member) { selected.push_back(member); });
        window.show();
        window.activateWindow();
        // Key strokes go to QApplication::focusWidget(), which is null until a window of the
        // application is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void Show()
    {
        TVantrelBaseScr::ShowScreen(page);
        grid = Find<QTableWidget>(page, "RaceGrid");
    }

    // Race and slot counted from 1, as the operator sees them.
    void TypeInto(int race, int slot, const char* text)
    {
        // Slots are rows and races are columns, so race 2, slot 1 is row 0, column 1. The loop
        // asks for the focus widget again at every key because focus passes from the grid to the
        // editor after the first.
        grid->setCurrentCell(slot - 1, race - 1);
        // The first key opens the cell's editor, which takes the rest.
        for (const char* key = text; *key; ++key)
            QTest::keyClick(QApplication::focusWidget(), *key);
    }

    // A cell without an item reads as an empty string, the same as one that was emptied.
    QString Cell(int race, int slot) const
    {
        const QTableWidgetItem* item = grid->item(slot - 1, race - 1);
        return item ? item->text() : QString();
    }

    // Reads the meeting instead of the grid, so a value shown but not stored is noticed; 0 means
    // an empty slot.
    int Member(int race, int slot) const { return gMeeting.GetRaceMember(uint8_t(race - 1), uint8_t(slot - 1)); }

    QWidget window;
    TRaceTableScr* page = nullptr;
    QTableWidget* grid = nullptr;
    std::vector<uint16_t> selected;
};

TEST_F(RaceTable, EnterPlacesTheMemberEmptiesItsOldCellAndMovesDown)
{
    Book({1, 2});
    CarPosition previous;
    // Race 0, slot 2, member 2: the cell that Cell(1, 3) reads.
    gMeeting.MoveDriverToRace(0, 2, 2, previous, true);
    Show();
    EXPECT_EQ(Cell(1, 3), "2");
    TypeInto(2, 1, "2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Member(2, 1), 2);
    EXPECT_EQ(Cell(2, 1), "2");
    EXPECT_EQ(Member(1, 3), 0);
    EXPECT_EQ(Cell(1, 3), "");
    // The entry was made in row 0, so Return has moved one slot down within the same race.
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(Find<TVantrelStringGrid>(page, "InfoGrid")->Cell(0, 1), "Bob Jones");
    EXPECT_EQ(Find<QWidget>(page, "RaceLabel")->property("text").toString(), "Race 2 - Touring:");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RaceTable, LeavingACellCommitsAndZeroOrEmptyClearsTheSlot)
{
    Book({1, 2, 3});
    Show();
    TypeInto(1, 1, "1");
    grid->setCurrentCell(4, 0);  // a click into another cell
    EXPECT_EQ(Member(1, 1), 1);
    EXPECT_EQ(selected.back(), 0);
    TypeInto(1, 2, "3");
    // Stores the typed number without Return or a change of cell.
    page->CommitEdit();  // a command, with the editor still open
    EXPECT_EQ(Member(1, 2), 3);
    // The 0 is stored as an empty slot and shown as blank text, not as a digit.
    TypeInto(1, 1, "0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Member(1, 1), 0);
    EXPECT_EQ(Cell(1, 1), "");
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(selected.back(), 3);
}

TEST_F(RaceTable, ARefusedNumberShowsOneBoxAndTheCellShowsTheTable)
{
    Book({1});
    Show();
    // 65537 cut to 16 bits would be 1, the booked member, so the number must be refused before it
    // is narrowed.
    for (const char* refused : {"65537", "4096"}) {
        presenter.Clear();
        TypeInto(1, 1, refused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return has already dealt with the entry; a second attempt here would raise the count to
        // two boxes.
        page->CommitEdit();
        EXPECT_EQ(Boxes().size(), 1u) << refused;
        EXPECT_EQ(Cell(1, 1), "") << refused;
        EXPECT_EQ(Member(1, 1), 0) << refused;
    }
}

// Dave races alone in race 1; the groups of a damaged file leave Touring out. Alan, booked, and Bob, not
// booked, typed into race 2, which would take its group from them, are refused with one box each: the cell
// stays empty, Alan keeps no place, Bob is not booked, and the table counts one race still.
TEST_F(RaceTable, AMemberWhoseClassNoGroupHoldsIsRefusedAndNothingChanges)
{
    Book({1, 4});
    CarPosition previous;
    gMeeting.MoveDriverToRace(0, 0, 4, previous, true);
    // Has to follow the placing above, which needs a valid class for race 1 to exist.
    gMeeting.GetClassGroup(0).RemoveClass(0);
    Show();
    for (const char* refused : {"1", "2"}) {
        presenter.Clear();
        TypeInto(2, 1, refused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The text is the same for members 1 and 2, so its number is the class, not what was
        // typed.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"1 is not a valid class."}) << refused;
        EXPECT_EQ(Cell(2, 1), "") << refused;
        EXPECT_EQ(Member(2, 1), 0) << refused;
        EXPECT_EQ(gMeeting.GetNoOfRaces(), 1) << refused;
    }
    // 255 stands for no race.
    EXPECT_EQ(gMeeting.GetDriver(1).GetRace(), 255);
    EXPECT_FALSE(gMeeting.IsDriverBooked(2));
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 2);
}

TEST_F(RaceTable, APlacingThatLeavesTheDriverWithoutACrystalSaysSo)
{
    // Carl takes 665, Alan then moves to his 675, and Gary, who has only 665, is left without.
    gArchive.AddMember(ArchiveMember(7, "Gary White", 0, 255, 50, {0}, 255, 255, 0, 0), true);
    Book({1, 3, 7});
    Show();
    struct Case {
        const char* typed;
        std::vector<std::string> boxes;
    };
    // The order matters: each placing changes which crystals are left for the next.
    for (const Case& c : std::vector<Case>{
             {"3", {}},
             {"1", {}},
             {"7", {"No crystal could be given to:\nGary White in Race 1\n\nOpen the Frequency Finder?"}}}) {
        presenter.Clear();
        // Return moves down after each entry, so the three members land in slots 1, 2 and 3.
        TypeInto(1, grid->currentRow() + 1, c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(BoxTexts(), c.boxes) << c.typed;
    }
    EXPECT_EQ(gMeeting.GetDriver(1).GetCrystal(), 1);
    EXPECT_EQ(gMeeting.GetDriver(7).GetCrystal(), 255);
    EXPECT_EQ(Member(1, 3), 7) << "the driver stays placed";
}

TEST_F(RaceTable, SpacesShiftARacesColumn)
{
    Book({1, 2, 3});
    for (uint16_t member = 1; member <= 3; ++member) {
        CarPosition previous;
        gMeeting.MoveDriverToRace(0, uint8_t(member - 1), member, previous, true);
    }
    Show();
    grid->setCurrentCell(0, 0);
    // Slot 1 still holds member 1, so closing a gap there is refused.
    QTest::keyClick(grid, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"This can only be used on a blank slot"}));
    // Opens a blank at the selected slot and pushes the rest down: 1, 2, 3, 0 becomes 0, 1, 2, 3.
    // The selection stays on that blank, which lets the next Ctrl+F10 close it again.
    QTest::keyClick(grid, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(std::vector<int>({Member(1, 1), Member(1, 2), Member(1, 3), Member(1, 4)}),
              std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Cell(1, 4), "3");
    QTest::keyClick(grid, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(std::vector<int>({Member(1, 1), Member(1, 2), Member(1, 3), Member(1, 4)}),
              std::vector<int>({1, 2, 3, 0}));
    EXPECT_EQ(Cell(1, 1), "1");
}

TEST_F(RaceTable, EnterOnTheLastCellWrapsToTheFirstAndSelectionIsNoneWhenHidden)
{
    Show();
    grid->setCurrentCell(99, 19);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 0);
    // Row 6, column 3 comes back as slot 6 and race 3, both counted from 0; once the page is
    // hidden both read 255.
    grid->setCurrentCell(6, 3);
    EXPECT_EQ(page->GetSelectedRace(), 3);
    EXPECT_EQ(page->GetSelectedSlot(), 6);
    TVantrelBaseScr::HideScreen(page);
    EXPECT_EQ(page->GetSelectedRace(), 255);
    EXPECT_EQ(page->GetSelectedSlot(), 255);
}

TEST_F(RaceTable, RaceSelectShowsTheCurrentRaceAndRoundCountedFromOne)
{
    TRaceSelectDlg dialog(nullptr);
    QString race, round;
    // Set up before exec(), which blocks until the dialog closes, so the fields have to be read
    // from inside this callback.
    WhenModal([&](QWidget* shown) {
        race = Find<QLineEdit>(shown, "RaceNoEdit")->text();
        round = Find<QLineEdit>(shown, "RoundNoEdit")->text();
        // OK on an empty number can leave the dialog open, and exec() would then not return
        // without the close() below.
        Find<QLineEdit>(shown, "RaceNoEdit")->clear();
        Find<QPushButton>(shown, "OkBtn")->click();
        if (shown->isVisible())
            shown->close();
    });
    dialog.exec();
    EXPECT_EQ(race, "1");
    EXPECT_EQ(round, "1");
}

}
