#include <functional>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "support/ScreenFixture.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/drivers/TRaceSortDlg.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/transponders/THandoutTransponderMapDlg.h"
#include "ui/transponders/TTransponderToCarMapDlg.h"

namespace {

// The two screens with a command on Escape (their Cancel), side by side in one window, one shown at
// a time. Alan in car 1 and Bob in car 2 of race 1; one qualifying round, no laps yet.
class GridEscape : public ScreenTest {
protected:
    GridEscape()
    {
        MakeClub();
        gMeeting.SetQualifyingRounds(1);
        gMeeting.AddDriver(Driver(1, true, 0, 0, 0, 0));
        gMeeting.AddDriver(Driver(2, true, 0, 1, 2, 0));
        gMeeting.AddDriver(Driver(3, true, 255, 255, 0, 0));
        window.resize(800, 560);
        drivers = new TDriversScr(&window);
        drivers->resize(800, 560);
        archive = new TArchiveScr(&window);
        archive->resize(800, 560);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void ShowOnly(TVantrelBaseScr* screen)
    {
        for (TVantrelBaseScr* other : {static_cast<TVantrelBaseScr*>(drivers), static_cast<TVantrelBaseScr*>(archive)})
            if (other != screen && other->isVisible())
                TVantrelBaseScr::HideScreen(other);
        if (!screen->isVisible())
            TVantrelBaseScr::ShowScreen(screen);
    }

    // Finds a member as the operator does, which leaves the member shown for Cancel to clear.
    static void Search(TVantrelBaseScr* screen, const char* text)
    {
        auto* search = Find<QLineEdit>(screen, "SearchEdit");
        search->setFocus();
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
    }

    static int Shown(TVantrelBaseScr* screen)
    {
        return static_cast<TArchiveSubScr*>(Find<QWidget>(screen, "ArchiveSubScreen"))->GetArchiveNumber();
    }

    static std::string Text(const QTableWidget* grid, int row, int column)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }

    QWidget window;
    TMemberSelectDlg select{nullptr};
    TDriversScr* drivers = nullptr;
    TArchiveScr* archive = nullptr;
};

std::string Race(uint8_t race)
{
    std::string cars;
    for (uint8_t slot = 0; slot < 3; ++slot)
        cars += std::to_string(gMeeting.GetRaceMember(race, slot)) + " ";
    return cars;
}

// What the meeting holds of a cell's value, and whether anything at all was stored in it.
std::string InMeeting(const std::string& value) { return value + (gMeeting.IsModified() ? " modified" : ""); }

// The first two races' first three cars: what a race-table cell can place, move or remove.
std::string Races() { return InMeeting(Race(0) + "| " + Race(1)); }

// Every grid with an editor on a screen whose Escape runs a command: Escape in an open editor
// abandons the edit (nothing stored, the cell as before, the command not run) and leaving the grid
// then stores nothing; Escape with no editor open runs the screen's Cancel; Enter still stores.
TEST_F(GridEscape, EscapeInACellEditorAbandonsTheEditAndEnterStillStores)
{
    struct Case {
        const char* grid;
        bool onDrivers;
        bool raceTable;  // the drivers screen's race table page, else its list
        int row;
        int column;
        const char* typed;
        std::function<std::string()> stored;
        const char* entered;  // stored after the same typing and Enter
    };
    const auto laps = [] { return InMeeting(std::to_string(gMeeting.GetDriver(2).GetRoundResult(0).GetLaps())); };
    for (const Case& c : std::vector<Case>{
             {"RaceGrid", true, true, 0, 0, "3", Races, "3 2 0 | 0 0 0  modified"},  // over Alan
             {"RaceGrid", true, true, 0, 1, "2", Races, "3 0 0 | 2 0 0  modified"},  // Bob from race 1
             {"TimesGrid", true, false, 0, 0, "7", laps, "7 modified"},
             {"ClassesGrid", false, false, 0, 0, "Saloon", [] { return gArchive.GetClass(0).GetText(); }, "Saloon"},
             {"CarNamesGrid", false, false, 1, 0, "Kyosho", [] { return gArchive.GetCarMake(1).GetText(); }, "Kyosho"},
             {"MemberTypesGrid", false, false, 0, 0, "Veteran", [] { return gArchive.GetMemberType(0).GetText(); },
              "Veteran"}}) {
        TVantrelBaseScr* screen = c.onDrivers ? static_cast<TVantrelBaseScr*>(drivers) : archive;
        ShowOnly(screen);
        if (c.onDrivers)
            Find<QToolButton>(drivers, c.raceTable ? "RaceTableBtn" : "ListButton")->click();
        Search(screen, "jones");
        gMeeting.SetSaved();
        auto* grid = Find<QTableWidget>(screen, c.grid);
        const std::string before = c.stored();
        const std::string cell = Text(grid, c.row, c.column);
        // Guarded: a closed editor is deleted once the events after the key have run.
        QPointer<QLineEdit> editor = TypeIntoCell(grid, c.row, c.column, c.typed);
        ASSERT_NE(editor, nullptr) << c.grid;
        const int shown = Shown(screen);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.stored(), before) << c.grid << " " << c.typed;
        EXPECT_EQ(Text(grid, c.row, c.column), cell) << c.grid << " " << c.typed;
        EXPECT_TRUE(!editor || !editor->isVisible()) << c.grid << ": the editor closed";
        EXPECT_EQ(Shown(screen), shown) << c.grid << ": the screen's Cancel waits for the next Escape";

        // Left for another cell and then for another field, as the operator goes on.
        grid->setCurrentCell(c.row + 2, c.column);
        Find<QLineEdit>(screen, "SearchEdit")->setFocus();
        QCoreApplication::processEvents();
        screen->CommitEdit();
        EXPECT_EQ(c.stored(), before) << c.grid << " " << c.typed << ": left";
        EXPECT_EQ(Text(grid, c.row, c.column), cell) << c.grid << " " << c.typed << ": left";

        Search(screen, "jones");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_EQ(Shown(screen), 0) << c.grid << ": Escape with no editor open is the screen's Cancel";

        if (c.onDrivers && !c.raceTable)
            Search(screen, "jones");  // the times page shows the member found
        editor = TypeIntoCell(grid, c.row, c.column, c.typed);
        ASSERT_NE(editor, nullptr) << c.grid;
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.stored(), c.entered) << c.grid << " " << c.typed << ": Enter";
    }
    EXPECT_TRUE(Boxes().empty());
}


// The dialogs with an editable grid, over the club with its six members booked: Touring and Buggy
// three each.
class DialogGridEscape : public ScreenTest {
protected:
    DialogGridEscape() { MakeClub(); Book({1, 2, 3, 4, 5, 6}); }

    TRaceSortDlg sort{nullptr};
    TTransponderToCarMapDlg carMap{nullptr};
    THandoutTransponderMapDlg handouts{nullptr};
};

// The first row as shown, its cells one after another.
std::string FirstRow(const QTableWidget* grid)
{
    std::string texts;
    for (int column = 0; column < grid->columnCount(); ++column)
        texts += (grid->item(0, column) ? grid->item(0, column)->text().toStdString() : std::string()) + "|";
    return texts;
}

// Every dialog grid cell with an editor: Escape in the open editor abandons the edit (the row shows
// what it did before, derived columns too, and OK stores that) and keeps the dialog open; Escape with
// no editor open cancels the dialog; Enter, and leaving the cell, store the typed value.
TEST_F(DialogGridEscape, EscapeInACellEditorAbandonsTheEditAndEnterOrLeavingTheCellStores)
{
    const auto raceSize = [] { return std::to_string(gMeeting.GetRaceSortInfo().GetRaceSize(0)); };
    const auto car = [] { return std::to_string(gSettings.GetTransponderToCarMap()[0]); };
    const auto handout = [] {
        std::vector<TrMap> list;
        gSettings.GetHandoutTransponders(list);
        return std::to_string(list.at(0).transponder) + " " + std::to_string(list.at(0).car);
    };
    struct Case {
        QDialog* dialog;
        const char* ok;
        int column;
        const char* typed;
        const char* how;  // "Enter", or "leave" for the next row
        std::function<std::string()> stored;
        const char* entered;  // stored after the typing and Enter or leaving, and OK
        const char* shown;    // the row then
    };
    for (const Case& c : std::vector<Case>{{&sort, "OKBtn", 4, "2", "Enter", raceSize, "2", "Touring|3|2|1|2|"},
                                           {&sort, "OKBtn", 4, "2", "leave", raceSize, "2", "Touring|3|2|1|2|"},
                                           {&carMap, "OkBtn", 1, "7", "Enter", car, "6", "1|7|"},
                                           {&carMap, "OkBtn", 1, "7", "leave", car, "6", "1|7|"},
                                           {&handouts, "OkBtn", 0, "6001", "Enter", handout, "6001 0", "6001|1|"},
                                           {&handouts, "OkBtn", 1, "9", "leave", handout, "5001 8", "5001|9|"}}) {
        const std::string what = std::string(c.dialog->objectName().toStdString()) + " " + c.typed + " " + c.how;
        gSettings = Settings();
        gSettings.SetHandoutTransponders({{5001, 0}, {5002, 1}});
        gMeeting.GetRaceSortInfo().SetRaceSize(0, 10);
        const auto open = [&] {
            sort.PrepareForHeats();
            c.dialog->show();
            c.dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(c.dialog)) << what;
            return Find<QTableWidget>(c.dialog, c.dialog == &sort ? "ClassesGrid" : "TransponderMapGrid");
        };
        const std::string before = c.stored();

        QTableWidget* grid = open();
        const std::string row = FirstRow(grid);
        QPointer<QLineEdit> editor = TypeIntoCell(grid, 0, c.column, c.typed);
        ASSERT_NE(editor, nullptr) << what;
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!editor || !editor->isVisible()) << what << ": the editor closed";
        EXPECT_TRUE(c.dialog->isVisible()) << what << ": the dialog waits for the next Escape";
        EXPECT_EQ(FirstRow(grid), row) << what;
        Find<QPushButton>(c.dialog, c.ok)->click();
        EXPECT_FALSE(c.dialog->isVisible()) << what;
        EXPECT_EQ(c.stored(), before) << what << ": OK after Escape";

        grid = open();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_FALSE(c.dialog->isVisible()) << what << ": Escape with no editor open cancels";

        grid = open();
        editor = TypeIntoCell(grid, 0, c.column, c.typed);
        ASSERT_NE(editor, nullptr) << what;
        if (c.how == std::string("Enter"))
            QTest::keyClick(editor, Qt::Key_Return);
        else
            grid->setCurrentCell(1, c.column);
        QCoreApplication::processEvents();
        EXPECT_EQ(FirstRow(grid), c.shown) << what;
        Find<QPushButton>(c.dialog, c.ok)->click();
        EXPECT_FALSE(c.dialog->isVisible()) << what;
        EXPECT_EQ(c.stored(), c.entered) << what;
    }
    EXPECT_TRUE(Boxes().empty());
}

// The race-sort dialog opens with the focus in the first class's Cars/Race cell: a size typed at once
// goes there, at every opening.
TEST_F(DialogGridEscape, TheRaceSortDialogTakesASizeTypedAsSoonAsItOpens)
{
    gMeeting.GetRaceSortInfo().SetRaceSize(0, 10);
    for (const char* opening : {"first", "second"}) {
        sort.PrepareForHeats();
        sort.show();
        sort.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sort)) << opening;
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(FirstRow(Find<QTableWidget>(&sort, "ClassesGrid")), "Touring|3|2|1|2|") << opening;
        Find<QPushButton>(&sort, "CancelBtn")->click();
        EXPECT_FALSE(sort.isVisible()) << opening;
    }
    EXPECT_EQ(gMeeting.GetRaceSortInfo().GetRaceSize(0), 10);
    EXPECT_TRUE(Boxes().empty());
}

}
