/*
 * Drives the dialog that gives a driver an unknown transponder or a loan, first on its own and
 * then through the select buttons of the member frame and the Drivers screen. The fixture fills
 * the global settings and meeting before a test body runs, and the outcome is read back from those
 * globals, the archive and the widgets. The call that opens the dialog does not return until the
 * dialog is closed, so a test first hands WhenModal the clicks to make and then opens it. What a
 * callback sees is mostly kept in locals and compared after the dialog has closed.
 */
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "support/ScreenFixture.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/transponders/TTransponderSelectDlg.h"

namespace {

// Members 1 and 2 in race 1 of a meeting of three qualifying rounds and one final; member 2 has
// loan transponder 9004. Unknown transponders of race 1: 2500000 in rounds 1 and 3, 2600000 in the
// final, and a transponder 0.
class TransponderSelect : public ScreenTest {
protected:
    TransponderSelect()
    {
        // The settings are a global shared by the tests of the program, so they start from
        // defaults here and are put back in the destructor; otherwise the handout list below would
        // reach later tests.
        gSettings = Settings();
        MakeClub();
        gMeeting.SetQualifyingRounds(3);
        gMeeting.SetFinalRounds(1);
        gMeeting.AddDriver(Driver(1, false, 0, 0, 0, 0));
        gMeeting.AddDriver(Driver(2, false, 0, 1, 2, 9004));
        // These four entries make two rows in the dialog: the two rounds of 2500000 share one row,
        // and transponder 0 is left out.
        AddUnknown(2500000, 0, 5, 12345);
        AddUnknown(2600000, 3, 7, 30000);
        AddUnknown(2500000, 2, 12, 31050);
        AddUnknown(0, 1, 3, 1000);
        // 9003 is tied to car 4 and 9004 is member 2's loan, which leaves 9001, 9002 and 10000
        // free for a driver without a loan.
        gSettings.SetHandoutTransponders({{9001, Settings::cNoCar},
                                          {9002, Settings::cNoCar},
                                          {9003, 4},
                                          {9004, Settings::cNoCar},
                                          {10000, Settings::cNoCar}});
    }
    ~TransponderSelect() override { gSettings = Settings(); }

    // Rounds count from zero here, so with three qualifying rounds 0 to 2 are Round 1 to Round 3
    // and 3 is the final. The time is in hundredths: 12345 shows as 123.45. A second call for the
    // same transponder and round would overwrite the first.
    static void AddUnknown(uint32_t transponder, uint8_t round, uint16_t laps, uint32_t time)
    {
        UnknownResult& result = gMeeting.FindOrAddUnknownResult(transponder, 0, round);
        result.SetLaps(laps);
        result.SetTime(time);
    }
    // Asks the meeting afresh on each call, so a count taken after an assignment shows which
    // entries are left. Race 0 is the first race.
    static std::vector<UnknownResult*> RaceOneUnknowns()
    {
        std::vector<UnknownResult*> results;
        gMeeting.GetUnknownResults(0, results);
        return results;
    }
    static void SelectRow(QWidget* dialog, int row) { Find<QTableWidget>(dialog, "TrGrid")->selectRow(row); }
    static void Ok(QWidget* dialog) { Find<QPushButton>(dialog, "OkBtn")->click(); }
    // Turns to the second page and picks the loan by its exact text. If the text is not offered,
    // findText gives -1 and the combo is left with no selection, so the mistake shows in the
    // checks that follow.
    static void OnLoanPage(QWidget* dialog, const char* text)
    {
        Find<QTabWidget>(dialog, "PageControl")->setCurrentIndex(1);
        auto* combo = Find<QComboBox>(dialog, "LoanTransponderCombo");
        combo->setCurrentIndex(combo->findText(text));
    }

    // As a member it is built before the constructor body fills the settings and the meeting. The
    // loans it offers must therefore be read when it is opened, not when it is built.
    TTransponderSelectDlg dialog{nullptr};
};

}  // namespace

// Opens the same dialog object three times with one choice carried through: OK on a selected row,
// a double click, then Cancel. That shows both what an opening writes and what it must leave
// alone.
TEST_F(TransponderSelect, UnknownResultsAreListedByTransponderInTheColumnsOfTheirRounds)
{
    std::vector<QString> headings;
    std::vector<std::vector<QString>> rows;
    bool stayedOpen = false;
    WhenModal([&](QWidget* shown) {
        auto* grid = Find<QTableWidget>(shown, "TrGrid");
        for (int column = 0; column < grid->columnCount(); ++column)
            headings.push_back(grid->horizontalHeaderItem(column)->text());
        for (int row = 0; row < grid->rowCount(); ++row) {
            rows.emplace_back();
            // A cell without an item has no text to ask for, so it is read as an empty string, the
            // same as a round without a result.
            for (int column = 0; column < grid->columnCount(); ++column)
                rows.back().push_back(grid->item(row, column) ? grid->item(row, column)->text() : QString());
        }
        // OK without a row puts up the error box but does not close the dialog, so this one
        // callback can go on to select a row and press OK again.
        Ok(shown);  // nothing chosen yet
        stayedOpen = shown->isVisible();
        SelectRow(shown, 0);
        Find<QCheckBox>(shown, "ResultsOnlyCheckBox")->setChecked(true);
        Ok(shown);
    });
    TTransponderSelectDlg::Choice choice;
    // A loan set beforehand shows whether taking results from the first page disturbs it.
    choice.loanTransponder = 9002;
    EXPECT_TRUE(dialog.SelectTransponder(RaceOneUnknowns(), choice));
    EXPECT_EQ(headings, (std::vector<QString>{"Tr No", "Round 1", "Round 2", "Round 3", "Final 1"}));
    // Laps are padded to two places, hence the blank before 5 and 7. Round 2 is empty in both rows
    // although transponder 0 has 3 laps there, since that transponder gets no row.
    const std::vector<std::vector<QString>> expected = {
        {"2500000", " 5 / 123.45", "", "12 / 310.50", ""},
        {"2600000", "", "", "", " 7 / 300.00"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select a transponder to assign"});
    EXPECT_EQ(Boxes().at(0).caption, "Error");
    EXPECT_EQ(choice.resultsTransponder, 2500000u);
    EXPECT_EQ(choice.assignTransponder, 0u) << "results only";
    EXPECT_EQ(choice.loanTransponder, 9002u) << "kept";

    // A double click takes the row and, the box cleared again, its transponder too.
    WhenModal([&](QWidget* shown) {
        auto* grid = Find<QTableWidget>(shown, "TrGrid");
        EXPECT_FALSE(Find<QCheckBox>(shown, "ResultsOnlyCheckBox")->isChecked());
        // visualItemRect gives viewport coordinates, so the clicks must go to the viewport and not
        // to the grid itself. No OK follows: the double click has to close the dialog by itself.
        const QPoint at = grid->visualItemRect(grid->item(1, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_TRUE(dialog.SelectTransponder(RaceOneUnknowns(), choice));
    EXPECT_EQ(choice.resultsTransponder, 2600000u);
    EXPECT_EQ(choice.assignTransponder, 2600000u);

    WhenModal([](QWidget* shown) { Find<QPushButton>(shown, "CancelBtn")->click(); });
    EXPECT_FALSE(dialog.SelectTransponder({}, choice));
    EXPECT_EQ(choice.assignTransponder, 2600000u) << "unchanged by Cancel";
}

// A loan is offered if it is tied to no car and held by no other driver. The loan passed in with
// the choice counts as the driver's own, so 9004 is in the first list and missing from the second.
TEST_F(TransponderSelect, LoanTransponderListOffersOnlyFreeLoansAndTheDriversOwn)
{
    std::vector<QString> offered;
    QString preselected;
    // No row count can be -1, so a callback that did not run cannot be taken for an empty grid.
    int emptyGridRows = -1;
    WhenModal([&](QWidget* shown) {
        emptyGridRows = Find<QTableWidget>(shown, "TrGrid")->rowCount();
        auto* combo = Find<QComboBox>(shown, "LoanTransponderCombo");
        for (int i = 0; i < combo->count(); ++i)
            offered.push_back(combo->itemText(i));
        preselected = combo->currentText();
        OnLoanPage(shown, "9001");
        Ok(shown);
    });
    TTransponderSelectDlg::Choice choice;
    choice.loanTransponder = 9004;  // member 2's
    EXPECT_TRUE(dialog.SelectTransponder({}, choice));
    // With no unknown results the grid still keeps one row.
    EXPECT_EQ(emptyGridRows, 1);
    // 10000 comes before 9001, as text sorts and not as numbers do, although it was entered last.
    // 9003 is missing because it is tied to car 4.
    EXPECT_EQ(offered, (std::vector<QString>{"10000", "9001", "9002", "9004", "<None>"}));
    EXPECT_EQ(preselected, "9004");
    EXPECT_EQ(choice.loanTransponder, 9001u);
    EXPECT_EQ(choice.assignTransponder, 0u);
    EXPECT_EQ(choice.resultsTransponder, 0u);

    // For member 1, member 2's loan is taken.
    offered.clear();
    WhenModal([&](QWidget* shown) {
        auto* combo = Find<QComboBox>(shown, "LoanTransponderCombo");
        for (int i = 0; i < combo->count(); ++i)
            offered.push_back(combo->itemText(i));
        // Closing the window counts as Cancel: the call returns false.
        shown->close();
    });
    choice.loanTransponder = 0;
    EXPECT_FALSE(dialog.SelectTransponder({}, choice));
    EXPECT_EQ(offered, (std::vector<QString>{"10000", "9001", "9002", "<None>"}));
}

// Three openings build on one another. An unknown transponder becomes the member's own number in
// the archive, while a loan goes to the driver in the meeting, so taking the loan back brings the
// own number into view again.
TEST_F(TransponderSelect, TheMemberFramesSelectButtonAssignsResultsAndLoans)
{
    QWidget window;
    window.resize(320, 420);
    // The window is the parent and deletes the frame when it goes out of scope, so the frame is
    // not deleted here.
    auto* frame = new TArchiveSubScr(&window);
    frame->SetMeetingMode(true);
    window.show();
    TVantrelBaseScr::ShowScreen(frame);
    ASSERT_TRUE(frame->ShowMember(1));
    auto* field = Find<QLineEdit>(frame, "TrEdit");
    auto* select = Find<QPushButton>(frame, "SelectTrBtn");

    // Row 0 is 2500000. Its results of rounds 1 and 3 both go to member 1, which takes the unknown
    // entries from four to two.
    WhenModal([](QWidget* shown) {
        SelectRow(shown, 0);
        Ok(shown);
    });
    select->click();
    EXPECT_EQ(gArchive.GetMember(1).GetTransponder(), 2500000u);
    EXPECT_EQ(field->text(), "2500000");
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(2).GetLaps(), 12);
    EXPECT_EQ(RaceOneUnknowns().size(), 2u) << "2600000 and transponder 0 remain";

    WhenModal([](QWidget* shown) {
        OnLoanPage(shown, "9001");
        Ok(shown);
    });
    select->click();
    // A loan shows in brackets and locks the field, as the number there is not the member's own to
    // edit.
    EXPECT_EQ(field->text(), "(9001)");
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(gMeeting.GetDriver(1).GetTransponder(), 9001u);
    EXPECT_EQ(frame->GetMeetingTransponder(), 9001u);

    WhenModal([](QWidget* shown) {
        OnLoanPage(shown, "<None>");
        Ok(shown);
    });
    select->click();
    // 0 stands for no loan. The field falls back to 2500000, so the archive number outlasted the
    // loan.
    EXPECT_EQ(gMeeting.GetDriver(1).GetTransponder(), 0u);
    EXPECT_EQ(field->text(), "2500000");
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front().text);
}

// On the Drivers screen, the results that the select gives member 1 show in his results grid at once:
// 2500000's 5 laps in round 1 and 12 in round 3, round 2 still empty.
TEST_F(TransponderSelect, ResultsGivenOnTheDriversScreenShowInItsResultsGridAtOnce)
{
    QWidget window;
    window.resize(800, 560);
    auto* screen = new TDriversScr(&window);
    screen->resize(800, 560);
    window.show();
    TVantrelBaseScr::ShowScreen(screen);
    auto* search = Find<QLineEdit>(screen, "SearchEdit");
    // Typing the number and pressing Return brings up member 1, as a user would do it.
    search->setText("1");
    QTest::keyClick(search, Qt::Key_Return);
    auto* times = Find<TVantrelStringGrid>(screen, "TimesGrid");
    // Cells are addressed by column and then row: column 1 holds laps, column 2 the time, and the
    // row is the round. Starting from 0 laps, the 5 seen later can only come from the assignment.
    ASSERT_EQ(times->Cell(1, 1).toStdString(), "0");

    WhenModal([](QWidget* shown) {
        SelectRow(shown, 0);
        Ok(shown);
    });
    Find<QPushButton>(screen, "SelectTrBtn")->click();
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(0).GetLaps(), 5);
    EXPECT_EQ(times->Cell(1, 1).toStdString(), "5");
    EXPECT_EQ(times->Cell(2, 1).toStdString(), "123.45");
    EXPECT_EQ(times->Cell(1, 2).toStdString(), "0");
    EXPECT_EQ(times->Cell(1, 3).toStdString(), "12");
    EXPECT_EQ(times->Cell(2, 3).toStdString(), "310.50");
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front().text);
}

// 2700000 made no lap in round 2, where member 1 holds 8 laps: given to him with its transponder, it
// leaves the list and his 8 laps stand.
TEST_F(TransponderSelect, AnUnknownTransponderThatMadeNoLapLeavesTheResultHeld)
{
    // Only the entry is made and no laps are set, in round index 1, the same round that gets the 8
    // laps on the next line.
    gMeeting.FindOrAddUnknownResult(2700000, 0, 1);
    gMeeting.GetDriver(1).GetRoundResult(1).SetLaps(8);
    QWidget window;
    auto* frame = new TArchiveSubScr(&window);
    frame->SetMeetingMode(true);
    window.show();
    TVantrelBaseScr::ShowScreen(frame);
    ASSERT_TRUE(frame->ShowMember(1));
    WhenModal([](QWidget* shown) {
        auto* grid = Find<QTableWidget>(shown, "TrGrid");
        // The row is looked up by its text, so the test does not depend on where 2700000 stands in
        // the grid.
        grid->selectRow(grid->row(grid->findItems("2700000", Qt::MatchExactly).at(0)));
        Ok(shown);
    });
    Find<QPushButton>(frame, "SelectTrBtn")->click();
    EXPECT_EQ(gArchive.GetMember(1).GetTransponder(), 2700000u);
    EXPECT_EQ(gMeeting.GetDriver(1).GetRoundResult(1).GetLaps(), 8);
    std::vector<uint32_t> listed;
    for (const UnknownResult* result : RaceOneUnknowns())
        listed.push_back(result->GetTransponder());
    // The list holds one entry per transponder and round, so 2500000 is there twice. The four
    // entries of the fixture remain, in the order they were added.
    EXPECT_EQ(listed, (std::vector<uint32_t>{2500000, 2600000, 2500000, 0}));
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front().text);
}
