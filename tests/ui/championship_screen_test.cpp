/*
 * Drives the championship screen and its points page through their widgets, then compares the
 * global championship with the text in the grids and the boxes raised. The first fixture sets up
 * the archive and the championship before it builds the screen in a plain window; the second runs
 * the main window, to follow points from the end of a meeting into the championship. Modal dialogs
 * are answered by a callback set up before the click that opens them, and file choosers by
 * scripted answers. Grids count their headings as row 0, so the first member is in row 1, while
 * the model counts rounds from 0, so round 3 is index 2.
 */
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "runtime/threads/VisualThread.h"
#include "support/KindFiles.h"
#include "support/MainWindowRun.h"
#include "support/ScreenFixture.h"
#include "ui/championship/TChampPointsScr.h"
#include "ui/championship/TChampScr.h"
#include "ui/championship/TChampSelectDlg.h"
#include "ui/championship/TSelectMemberTypesDlg.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/members/TMemberFindDlg.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/print/TPrintChampTablesDlg.h"

namespace {

// The club's championship: ten rounds, the best six count; Touring's overall table gives 20 for
// first place and holds Alan (round 1: 20, round 2: 12) and Bob (round 1: 12, round 2: 19).
class ChampScreen : public ScreenTest {
protected:
    // The championship is complete before the screen is built, so the screen opens with it.
    // SetMemberRoundPoints takes the member's number, the round from 0 and the points: Alan has 20
    // + 12 = 32 and Bob 12 + 19 = 31, so Alan ranks first by a single point. Several tests rest on
    // that narrow lead.
    ChampScreen()
    {
        gChampionship.Reset(false);
        MakeClub();
        gChampionship.New();
        gChampionship.SetNoOfRounds(10);
        gChampionship.SetRoundsToCount(6);
        gChampionship.SetClassTablePoints(0, 20);
        ChampTable& touring = gChampionship.GetClassTable(0);
        touring.AddMember(1);
        touring.AddMember(2);
        touring.SetMemberRoundPoints(1, 0, 20);
        touring.SetMemberRoundPoints(1, 1, 12);
        touring.SetMemberRoundPoints(2, 0, 12);
        touring.SetMemberRoundPoints(2, 1, 19);

        window.resize(800, 560);
        screen = new TChampScr(&window);
        screen->resize(800, 560);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(screen);
    }
    ~ChampScreen() override
    {
        // The screen goes while the championship it shows is still filled. The window, a member,
        // is destroyed after this body, and a QObject deleted early takes itself off its parent's
        // list, so it is not deleted twice.
        delete screen;
        gChampionship.Reset(false);
    }

    template <class T>
    T* Get(const char* name) { return Find<T>(screen, name); }
    TVantrelStringGrid* Grid(const char* name) { return Get<TVantrelStringGrid>(name); }

    // Switches to the points page and forgets the boxes raised on the way, so that a test counts
    // only its own.
    void ShowPoints()
    {
        Get<QToolButton>("PointsBtn")->click();
        presenter.Clear();
    }

    // Types into a grid cell (counted as the grid counts, headings row 0) and leaves it as told:
    // "Enter", "Tab" or "command".
    void EnterInCell(TVantrelStringGrid* grid, int col, int row, const QString& text, const std::string& how)
    {
        // TypeIntoCell takes the row before the column and counts rows without the headings, so
        // row 1 here becomes 0 there. The column is passed as it is. The callback is what
        // "command" does: it commits the open edit as a button of the screen would.
        LeaveField(TypeIntoCell(grid, row - 1, col, text), how, [&] { screen->CommitEdit(); });
    }

    // The names down the points grid.
    std::vector<std::string> Names()
    {
        TVantrelStringGrid* grid = Grid("PointsGrid");
        std::vector<std::string> names;
        // Starts at 1 to leave out the headings, which RowCount includes.
        for (int row = 1; row < grid->RowCount(); ++row)
            names.push_back(grid->Cell(1, row).toStdString());
        return names;
    }

    QWidget window;
    TChampSelectDlg selectDlg{nullptr};
    TSelectMemberTypesDlg memberTypesDlg{nullptr};
    TMemberSelectDlg memberSelectDlg{nullptr};
    TMemberFindDlg memberFindDlg{nullptr};
    TChampScr* screen = nullptr;
    ScriptedChooser chooser;
};

TEST_F(ChampScreen, AFileOfAnotherKindIsRefusedAndTheModifiedChampionshipStaysWithoutAQuestion)
{
    ShowPoints();
    const std::vector<std::string> names = Names();
    for (const KindFile& file : FilesOfEveryKind(home.Path())) {
        if (file.kind == std::string("championship"))
            continue;
        // The championship's suffix hides the kind, so a refusal must rest on the contents.
        const std::string renamed = CopyAs(file.path, ".kch");
        chooser.answers = {renamed};
        presenter.Clear();
        Get<QToolButton>("LoadChampBtn")->click();
        const std::string refusal = "Could not load '" + renamed + "'.\nFile is damaged or missing.";
        // Exactly one text is expected. The championship is modified, so a question about saving
        // it would show up here as well; a file that cannot be loaded must be refused before that
        // question.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{refusal})
            << file.kind;
        EXPECT_TRUE(gChampionship.IsModified()) << file.kind;
        EXPECT_EQ(gChampionship.GetNoOfRounds(), 10) << file.kind;
        EXPECT_EQ(Names(), names) << file.kind;
    }
    EXPECT_EQ(chooser.asked.back().title, "Load Championship");
}

TEST_F(ChampScreen, RulesFieldsAndPointsCellsStoreWhenLeftAndARefusalPutsTheStoredValueBack)
{
    // One entry typed into a field: how the field is left, the value the model must then hold, the
    // text the field must show and the number of boxes raised.
    struct Case {
        const char* field;  // an edit, or "Overall"/"F2" of Touring's row
        const char* typed;
        const char* how;
        int stored;
        const char* shown;
        size_t boxes;
    };
    // Reads the model's value for a field. A name other than the first three falls through to
    // formula table 1 of class 0, the one behind column "F2".
    const auto stored = [](const std::string& field) -> int {
        if (field == "RoundsEdit")
            return gChampionship.GetNoOfRounds();
        if (field == "CountRoundsEdit")
            return gChampionship.GetRoundsToCount();
        if (field == "Overall")
            return gChampionship.GetClassTable(0).GetNoOfPoints();
        return gChampionship.GetFormulaTable(0, 1).GetNoOfPoints();
    };
    // The cases run in order and build on each other. 60 rounds is refused and leaves 10; 12 is
    // taken, so 13 to count is one too many and leaves 6. 65540 is 65536 + 4, a number that 16
    // bits would turn into 4, and it must be refused, not stored cut. An empty entry is refused
    // for the rounds but stands for 0 points in a table.
    for (const Case& c : std::vector<Case>{{"RoundsEdit", "60", "Tab", 10, "10", 1},
                                           {"RoundsEdit", "", "Enter", 10, "10", 1},
                                           {"RoundsEdit", "12", "command", 12, "12", 0},
                                           {"CountRoundsEdit", "13", "Enter", 6, "6", 1},
                                           {"CountRoundsEdit", "8", "Tab", 8, "8", 0},
                                           {"Overall", "251", "Enter", 20, "20", 1},
                                           {"Overall", "25", "Tab", 25, "25", 0},
                                           {"F2", "65540", "command", 0, "0", 1},
                                           {"F2", "", "Enter", 0, "0", 0},
                                           {"F2", "7", "command", 7, "7", 0}}) {
        presenter.Clear();
        const std::string field = c.field;
        QString shown;
        if (field.ends_with("Edit")) {
            auto* edit = Get<QLineEdit>(c.field);
            edit->setFocus();
            edit->setText(c.typed);
            LeaveField(edit, c.how, [&] { screen->CommitEdit(); });
            // After a refusal the user has to be back in the field, to correct it at once.
            if (c.boxes) {
                EXPECT_TRUE(edit->hasFocus()) << c.field << " " << c.typed;
            }
            screen->CommitEdit();  // once more, as the next command would: no second box
            shown = edit->text();
        } else {
            // Column 0 has the class name, 1 the overall table and the formulas follow from 2, so
            // F2 is column 3.
            const int col = field == "Overall" ? 1 : 3;
            EnterInCell(Grid("TablesGrid"), col, 1, c.typed, c.how);
            screen->CommitEdit();
            shown = Grid("TablesGrid")->Cell(col, 1);
        }
        EXPECT_EQ(stored(field), c.stored) << c.field << " " << c.typed;
        EXPECT_EQ(shown.toStdString(), c.shown) << c.field << " " << c.typed;
        EXPECT_EQ(Boxes().size(), c.boxes) << c.field << " " << c.typed;
    }

    // Fewer rounds than count lowers the count on the page too.
    auto* rounds = Get<QLineEdit>("RoundsEdit");
    rounds->setFocus();
    rounds->setText("5");
    QTest::keyClick(rounds, Qt::Key_Return);
    // The count was 8 after the cases above, more than the 5 rounds now left, so it comes down
    // with them.
    EXPECT_EQ(gChampionship.GetRoundsToCount(), 5);
    EXPECT_EQ(Get<QLineEdit>("CountRoundsEdit")->text(), "5");

    // A points cell: 25 over the table's 20 (its maximum after the edits above is 25, so 26).
    ShowPoints();
    TVantrelStringGrid* grid = Grid("PointsGrid");
    ASSERT_EQ(grid->Cell(1, 1), "Alan Smith");
    // "R3" is only a label here; the cell is always the third round's, in row 1. With a maximum of
    // 25, 26 is refused and 25 is taken, and an empty entry counts as 0 without a box.
    for (const Case& c : std::vector<Case>{{"R3", "26", "command", 0, "0", 1},
                                           {"R3", "", "Enter", 0, "0", 0},
                                           {"R3", "25", "Enter", 25, "25", 0},
                                           {"R3", "0", "command", 0, "0", 0}}) {
        presenter.Clear();
        EnterInCell(grid, TChampPointsScr::cRoundColumn + 2, 1, c.typed, c.how);
        screen->CommitEdit();
        // GetRow takes a member's number, not a position in the table; 1 is Alan wherever he
        // ranks.
        EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(1).GetRoundPoints(2, false), c.stored) << c.typed;
        EXPECT_EQ(grid->Cell(TChampPointsScr::cRoundColumn + 2, 1).toStdString(), c.shown) << c.typed;
        EXPECT_EQ(Boxes().size(), c.boxes) << c.typed;
    }
}

TEST_F(ChampScreen, ClassRowsFollowTheArchiveAndWithoutClassNamesOneRowStandsForClassZero)
{
    TVantrelStringGrid* grid = Grid("TablesGrid");
    // The headings and one row for each of the two classes with a name.
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cell(0, 2), "Buggy");
    EXPECT_EQ(grid->Cell(1, 1), "20");
    gArchive.GetClass(0).Clear();
    gArchive.GetClass(1).Clear();
    screen->Refresh();
    // The headings and a single row with no name. That row still edits the table of class 0, as
    // the entry of 9 below shows.
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cell(0, 1), "");
    EnterInCell(grid, 1, 1, "9", "Enter");
    EXPECT_EQ(gChampionship.GetClassTable(0).GetNoOfPoints(), 9);

    // The points page has no class to show: choosing a formula says so and leaves the grid.
    ShowPoints();
    EXPECT_EQ(Get<QComboBox>("ClassBox")->count(), 0);
    // The class box is empty, so there is no class to go with the formula chosen. The page has to
    // answer with a message and keep its grid of two rows.
    Get<QComboBox>("FormulaBox")->setCurrentIndex(2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"256 is not a valid class."});
    EXPECT_EQ(Grid("PointsGrid")->RowCount(), 2);
}

TEST_F(ChampScreen, MemberTypesChosenInTheDialogScoreAndTheLabelListsThem)
{
    // All slots are emptied, then 0, 2 and 5 are named, so that list rows and slots differ: the
    // dialog's row 2 is slot 5. A dialog that took its row for the slot would switch off slot 2
    // instead.
    for (uint8_t slot = 0; slot < Archive::cMaxNoOfMemberTypes; ++slot)
        gArchive.GetMemberType(slot).Clear();
    gArchive.GetMemberType(0).Set("Junior");
    gArchive.GetMemberType(2).Set("Senior");
    gArchive.GetMemberType(5).Set("Veteran");
    auto* label = Get<QLabel>("PointsForMembersEdit");
    EXPECT_EQ(label->text(), "All Member Types");
    WhenModal([](QWidget* dialog) {
        auto* list = Find<QListWidget>(dialog, "MemberTypesCheckList");
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), "Veteran");
        list->item(2)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(Find<QPushButton>(dialog, "OkayBtn"), Qt::LeftButton);
    });
    Get<QPushButton>("SelectMemberTypesBtn")->click();
    // The label puts a comma and a space after each name, the last one too.
    EXPECT_EQ(label->text(), "Junior, Senior, ");
    const Championship::MemberTypes flags = gChampionship.GetMemberTypes();
    EXPECT_EQ(flags[5], 0);
    // Only slot 5 was switched off, which leaves 19 of the 20. The slots without a name are not in
    // the dialog's list, and its OK must not clear them.
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 19);  // slots without a name stay selected

    gArchive.Reset(false);
    // No dialog answer is set up here: without an archive the button must raise the message and
    // not open the dialog.
    Get<QPushButton>("SelectMemberTypesBtn")->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please load an archive first."});
}

TEST_F(ChampScreen, PointsPageRanksAfterAnEditOnlyWhenTheRowChangesAndTheCurrentCellFollowsTheMember)
{
    ShowPoints();
    TVantrelStringGrid* grid = Grid("PointsGrid");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alan Smith", "Bob Jones"}));
    // The fixed columns come first, then one for each of the ten rounds.
    EXPECT_EQ(grid->ColCount(), TChampPointsScr::cRoundColumn + 10);
    EXPECT_EQ(grid->Cell(3, 1), "32");
    const int r3 = TChampPointsScr::cRoundColumn + 2;
    // Makes Bob 12 + 19 + 5 = 36 against Alan's 32, but the order holds as long as the current
    // cell is in the row that was edited.
    EnterInCell(grid, r3, 2, "5", "Enter");  // Bob 36
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alan Smith", "Bob Jones"}));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Up);  // to Alan, who is ranked second now
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob Jones", "Alan Smith"}));
    EXPECT_EQ(grid->Cell(3, 1), "36");
    // The key moved to row 1, where Alan was. The ranking that this set off took him to row 2, and
    // the current cell went with him in the same column.
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(grid->CurrentCol(), r3);
    // The next edit, typed where the cell now is, is Alan's.
    QTest::keyClicks(grid, "3");
    // Goes to the focus widget, because the first key opened an editor in the cell and that editor
    // now has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(1).GetRoundPoints(2, false), 3);
    EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(2).GetRoundPoints(2, false), 5);
    EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
}

TEST_F(ChampScreen, BestToWorstOrderShowsBestRoundsAndRefusesEdits)
{
    ShowPoints();
    Get<QRadioButton>("OrderByPointsCheck")->click();
    TVantrelStringGrid* grid = Grid("PointsGrid");
    EXPECT_EQ(grid->Cell(TChampPointsScr::cRoundColumn, 0), "B1");
    // Bob's 19 comes from round 2 and stands before his 12 from round 1: columns now go by size,
    // so a column no longer tells which round it is.
    EXPECT_EQ(grid->Cell(TChampPointsScr::cRoundColumn, 2), "19");  // Bob's best round first
    grid->setFocus();
    grid->SetCurrentCell(TChampPointsScr::cRoundColumn, 1);
    // One key is enough to be refused, and Alan's 20 in round 1 stays.
    QTest::keyClicks(grid, "5");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Points must be ordered by round to allow editing."});
    EXPECT_EQ(Boxes()[0].caption, "Information");
    EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(1).GetRoundPoints(0, false), 20);
    // A new championship has no rounds yet, and still one round column.
    gChampionship.Reset(false);
    gChampionship.New();
    screen->Refresh();
    // At least one round column is kept, even with no rounds set.
    EXPECT_EQ(grid->ColCount(), TChampPointsScr::cRoundColumn + 1);
}

TEST_F(ChampScreen, InsertFindsTheMemberAndRemoveAsksOnlyForArchiveMembers)
{
    ShowPoints();
    WhenModal([](QWidget* dialog) {
        // The find dialog takes an archive number; 3 is Carl, who is not yet in the table.
        QTest::keyClicks(Find<QLineEdit>(dialog, "SearchEdit"), "3");
        QTest::mouseClick(Find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    });
    Get<TToolListButton>("InsertMemberBtn")->click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alan Smith", "Bob Jones", "Carl Smithers"}));
    TVantrelStringGrid* grid = Grid("PointsGrid");
    // The new member has no points and ranks last, in row 3, and the current cell moves to him.
    EXPECT_EQ(grid->CurrentRow(), 3);

    // The menu entry is taken by its position, so a change in the menu's order has to be followed
    // here.
    QAction* remove = Get<QMenu>("EditTableMenu")->actions().at(1);
    grid->SetCurrentCell(1, 1);
    presenter.QueueAnswers({cMessageNo});
    remove->trigger();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure you want to remove Alan Smith from this championship table?"});
    EXPECT_TRUE(gChampionship.GetClassTable(0).HasRow(1));
    // Remove works on the member of the current row, so the cell is set again before each trigger.
    grid->SetCurrentCell(1, 1);
    presenter.QueueAnswers({cMessageYes});
    remove->trigger();
    EXPECT_FALSE(gChampionship.GetClassTable(0).HasRow(1));

    gArchive.DeleteMember(3);
    screen->Refresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob Jones", "???Deleted Member???"}));
    presenter.Clear();
    grid->SetCurrentCell(1, 2);
    // With nobody in the archive to name, the row goes without a question. No answer was queued
    // for one.
    remove->trigger();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(gChampionship.GetClassTable(0).HasRow(3));
}

// Returns the whole file as text. A file that cannot be opened gives an empty string, in which the
// searches below find nothing.
std::string FileText(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The points page's name column holds a deleted member's stand-in whole as the grid's item delegate
// lays the cell out, in the desktop's font at each common size, where it is wider than any name: Bob,
// deleted, second in Touring's table.
TEST_F(ChampScreen, ThePointsPagesNamesHoldADeletedMembersStandInWholeInEveryFontSize)
{
    gArchive.DeleteMember(2);
    // A new parent and page for each size, with the font set before the page is built, so the
    // column width is worked out for that font.
    for (int size : {8, 9, 10, 11, 12}) {
        QWidget desktop;
        desktop.setFont(QFont("DejaVu Sans", size));
        TChampPointsScr page(&desktop);
        TVantrelBaseScr::ShowScreen(&page);
        auto* grid = Find<TVantrelStringGrid>(&page, "PointsGrid");
        ASSERT_EQ(grid->Cell(1, 2), "???Deleted Member???") << size;
        // Model rows leave out the headings, so row 1 here is the same cell as row 2 in the check
        // above. The extra pixel is for the grid line, which takes its space from the column's
        // width.
        const int needed = grid->sizeHintForIndex(grid->model()->index(1, 1)).width() + (grid->showGrid() ? 1 : 0);
        EXPECT_GE(grid->columnWidth(1), needed) << size;
    }
}

TEST_F(ChampScreen, OutputAsksWhichTablesOnlyWhenBothKindsAreInUse)
{
    // Made for this test alone, since the fixture has no such dialog and the second half of the
    // test needs it.
    TPrintChampTablesDlg tablesDlg(nullptr);
    chooser.answers = {home.File("season.htm")};
    QAction* web = Get<QMenu>("SavePopupMenu")->actions().at(2);
    web->trigger();  // only class tables: no question
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Save As Web");
    EXPECT_EQ(chooser.asked[0].defaultSuffix, "htm");
    const std::string html = FileText(home.File("season.htm"));
    // Alan's 32 points come before Bob's 31, so the page follows the ranking.
    EXPECT_LT(html.find("Alan Smith"), html.find("Bob Jones"));
    EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();

    // Gives Touring a formula table with a member in it. Both kinds of table are now in use, which
    // is what brings up the question.
    gChampionship.SetFormulaTablePoints(0, 1, 10);
    gChampionship.GetFormulaTable(0, 1).AddMember(3);
    QAction* csv = Get<QMenu>("SavePopupMenu")->actions().at(3);
    // A file name is ready, so it is the cancel in the tables dialog, not a cancelled chooser,
    // that must keep the file from being written.
    chooser.answers = {home.File("cancelled.csv")};
    WhenModal([](QWidget* dialog) { QTest::mouseClick(Find<QPushButton>(dialog, "CancelBtn"), Qt::LeftButton); });
    csv->trigger();
    EXPECT_FALSE(std::ifstream(home.File("cancelled.csv")).good());
    chooser.answers = {home.File("formula.csv")};
    WhenModal([](QWidget* dialog) {
        Find<QRadioButton>(dialog, "FormulaTablesBtn")->click();
        QTest::mouseClick(Find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    });
    csv->trigger();
    const std::string text = FileText(home.File("formula.csv"));
    EXPECT_NE(text.find("Carl Smithers"), std::string::npos);
    // Carl is only in the formula table and Alan only in the class table, so one name found and
    // the other missing shows that the choice was kept.
    EXPECT_EQ(text.find("Alan Smith"), std::string::npos);
}

TEST_F(ChampScreen, SaveWithoutAFileGoesToSaveAsAndASaveFirstYesWhoseSaveFailedEndsTheNew)
{
    auto* save = Get<TToolListButton>("SaveChampBtn");
    VisualThread::RunPending();
    EXPECT_FALSE(save->IsGreyed());
    // The result tells whether the championship was saved; with no chooser answer scripted it is
    // false.
    EXPECT_FALSE(screen->SaveChampionship());  // Save As, cancelled
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Save Championship");
    EXPECT_TRUE(gChampionship.IsModified());

    // New asks to save first; the Save As is cancelled, so the championship stays.
    presenter.QueueAnswers({cMessageYes});
    Get<QToolButton>("CreateChampBtn")->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save the current Championship?"});
    EXPECT_EQ(gChampionship.GetClassTable(0).GetMemberCount(), 2);
    EXPECT_TRUE(gChampionship.IsModified());

    // The same New and Yes again, now with a file to save to. The save goes through, so the New
    // goes on and leaves Touring's table without members.
    chooser.answers = {home.File("season.kch")};
    presenter.QueueAnswers({cMessageYes});
    Get<QToolButton>("CreateChampBtn")->click();
    EXPECT_TRUE(std::ifstream(home.File("season.kch")).good());
    EXPECT_EQ(gChampionship.GetClassTable(0).GetMemberCount(), 0);

    // Saved, the Save button greys and its menu item goes off.
    gChampionship.SaveAs(home.File("season.kch").c_str());
    VisualThread::RunPending();
    EXPECT_TRUE(save->IsGreyed());
    // Entry 0 of the menu is the plain save, which has to follow the button when that is greyed.
    EXPECT_FALSE(Get<QMenu>("SavePopupMenu")->actions().at(0)->isEnabled());
}

// The club's meeting: one qualifying round, Carl ahead of Alan ahead of Bob.
void MakeMeetingWithResults()
{
    gMeeting.SetQualifyingRounds(1);
    // The times set below are equal, so the laps alone decide: Carl with 10, Alan with 9, Bob with
    // 8. Tests count on this order for the points they expect.
    const std::vector<std::pair<uint16_t, uint16_t>> laps = {{1, 9}, {2, 8}, {3, 10}};
    for (auto [member, count] : laps) {
        gMeeting.AddDriver(Driver(member, true, 0, static_cast<uint8_t>(member - 1), 255, 0));
        RaceResult& result = gMeeting.GetDriver(member).GetRoundResult(0);
        result.SetLaps(count);
        result.SetTime(300000);
    }
}

TEST_F(ChampScreen, AddPointsRefusesARoundOutOfRangeWholeAndKeepsTheModeWithOneFinalRound)
{
    MakeMeetingWithResults();
    gChampionship.SetMultiLegMode(ChampMultiLegMode_PerLeg);
    screen->Refresh();
    auto* add = Get<QToolButton>("AddPointsBtn");
    ASSERT_TRUE(add->isEnabled());
    // Prepares the answer for the next dialog and returns at once. The inner callback copies the
    // pointer, since it runs only later, inside the click on the button. With one final round
    // there is no choice of mode, so neither option may be ticked.
    const auto typeRound = [](const char* round) {
        WhenModal([round](QWidget* dialog) {
            auto* edit = Find<QLineEdit>(dialog, "RoundNoEdit");
            EXPECT_EQ(edit->text(), "1");
            EXPECT_FALSE(Find<QRadioButton>(dialog, "OneChampRoundRadio")->isEnabled());
            EXPECT_FALSE(Find<QRadioButton>(dialog, "OneChampRoundRadio")->isChecked());
            EXPECT_FALSE(Find<QRadioButton>(dialog, "MultiChampRoundsRadio")->isChecked());
            edit->setText(round);
            QTest::mouseClick(Find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        });
    };
    // 257 is 256 + 1 and would become round 1 if it were cut to 8 bits. Alan's points for that
    // round, 20, must therefore still be there after the refusal.
    typeRound("257");
    add->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"257 is not a valid round number."});
    EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(1).GetRoundPoints(0, false), 20);

    presenter.Clear();
    typeRound("3");
    add->click();
    EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
    ChampTable& touring = gChampionship.GetClassTable(0);
    // Round 3 is index 2. Carl, the winner, gets the table's 20 and is added to it, and Alan in
    // second place gets 19.
    EXPECT_EQ(touring.GetRow(3).GetRoundPoints(2, false), 20);
    EXPECT_EQ(touring.GetRow(1).GetRoundPoints(2, false), 19);
    // The dialog had no mode ticked, and its OK must not write that back over the stored one.
    EXPECT_EQ(gChampionship.GetMultiLegMode(), ChampMultiLegMode_PerLeg);

    // With two final legs the stored mode is offered.
    gMeeting.SetFinalRounds(2);
    // Closed with reject, since only the state of the options matters here and no more points
    // should be added.
    WhenModal([](QWidget* dialog) {
        EXPECT_TRUE(Find<QRadioButton>(dialog, "MultiChampRoundsRadio")->isEnabled());
        EXPECT_TRUE(Find<QRadioButton>(dialog, "MultiChampRoundsRadio")->isChecked());
        static_cast<QDialog*>(dialog)->reject();
    });
    add->click();

    // Ctrl+A in a field of the page is the screen's Add Points, the field's text committed first.
    window.activateWindow();
    // The dialogs took the activation away, and the keys below need the window to be active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* description = Get<QLineEdit>("DescriptionEdit");
    description->setFocus();
    QTest::keyClicks(description, "winter cup");
    bool asked = false;
    WhenModal([&asked](QWidget* dialog) {
        asked = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    QTest::keyClick(description, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    // Storing the text capitalises each word. That it is stored at all shows the field was
    // committed before the dialog came up.
    EXPECT_EQ(gChampionship.GetDescription(), "Winter Cup");
    // Ctrl+A is also the field's own select all. With nothing selected, the key went to the
    // screen's command alone.
    EXPECT_FALSE(description->hasSelectedText());
}

// The main window with the club's meeting and a championship of four rounds, whose Touring table
// gives 10 for first place.
class ChampionshipUpdate : public ScreenTest {
protected:
    ChampionshipUpdate()
    {
        MakeClub();
        MakeMeetingWithResults();
        gSettings.Save();  // a settings file, so start-up asks for no region
        run = std::make_unique<MainWindowRun>();
        gChampionship.New();
        gChampionship.SetNoOfRounds(4);
        gChampionship.SetClassTablePoints(0, 10);
    }
    ~ChampionshipUpdate() override
    {
        // The main window and its screens are closed before the championship behind them is
        // emptied.
        run.reset();
        gChampionship.Reset(false);
    }

    // The Add Points dialog, when it opens, closed with OK.
    static void AnswerOk()
    {
        // Must be called before the update that opens the dialog, since the dialog holds up its
        // caller until it is closed. The name check catches a different dialog coming up in its
        // place.
        WhenModal([](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "ChampSelectDlg");
            QTest::mouseClick(Find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        });
    }

    std::string StatusText() const
    {
        // Lets posted calls finish first, so the text read is the one the user would be left with.
        MainWindowRun::Settle();
        return run->window->GetStatusPanelText(1).toStdString();
    }

    std::unique_ptr<MainWindowRun> run;
};

// The end-of-meeting question's Yes, as the race timer hands it on: the main window shows the
// championship screen and its Add Points dialog.
TEST_F(ChampionshipUpdate, EndOfMeetingYesAddsTheRoundPointsThroughTheChampionshipScreen)
{
    AnswerOk();
    // The first pair of brackets fetches the stored callback and the second calls it.
    gMeeting.GetUpdatePointsCallback()();
    MainWindowRun::Settle();
    EXPECT_EQ(run->window->GetCurrentScreen(), ChampScr);
    EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(3).GetRoundPoints(0, false), 10);
    // Counted from 0, as in the model: round 0 is filled, so the next is 1.
    EXPECT_EQ(gChampionship.GetNextRound(), 1);
}

// Carl, ahead of Alan and Bob, is deleted from the archive since the meeting: an update of the points,
// from the Add button or from the Yes at the meeting's end, gives him none, Alan the first place's,
// and names him in a box and in the status bar. An update that passes nobody over takes that away.
TEST_F(ChampionshipUpdate, AnUpdateOfThePointsNamesAMemberNoLongerInTheArchive)
{
    gArchive.DeleteMember(3);
    const std::string told = "Points of archive no. 3 passed over: no longer in the archive";
    struct Case {
        const char* name;
        std::function<void()> update;
    };
    for (const Case& c : std::vector<Case>{
             {"Add", [&] {
                  run->window->ShowScreenWithButton(ChampScr);
                  Find<QToolButton>(ChampScr, "AddPointsBtn")->click();
              }},
             {"the Yes at the meeting's end", [] { gMeeting.GetUpdatePointsCallback()(); }}}) {
        // Each case starts away from the championship screen with an empty status bar, so that
        // neither the screen nor the text can be left over from the case before.
        run->window->ShowScreenWithButton(MeetingScr);
        run->window->SetStatusText("");
        presenter.Clear();
        // Read before the update, which moves it on: the first case fills round 0 and the second
        // round 1.
        const uint8_t round = gChampionship.GetNextRound();
        AnswerOk();
        c.update();
        EXPECT_EQ(StatusText(), told) << c.name;
        EXPECT_EQ(run->window->GetCurrentScreen(), ChampScr) << c.name;
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].text, told + ".") << c.name;
        EXPECT_EQ(Boxes()[0].caption, "Information") << c.name;
        ChampTable& touring = gChampionship.GetClassTable(0);
        // The places close up over the member who is passed over: Alan gets the 10 for first place
        // and Bob 9, where they would have had 9 and 8 behind Carl.
        EXPECT_EQ(touring.GetRow(1).GetRoundPoints(round, false), 10) << c.name;
        EXPECT_EQ(touring.GetRow(2).GetRoundPoints(round, false), 9) << c.name;
        EXPECT_FALSE(touring.HasRow(3)) << c.name;
    }

    // Carl unbooked from the next heat: the race screen's status text names who of its drivers holds
    // a result, in place of the notice or after it.
    gMeeting.RemoveDriver(3);
    presenter.Clear();
    AnswerOk();
    Find<QToolButton>(ChampScr, "AddPointsBtn")->click();
    // Checks only that the notice is gone, because the status bar may well show another text by
    // now.
    EXPECT_NE(StatusText(), told);
    EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
}

}  // namespace
