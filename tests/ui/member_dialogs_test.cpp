/*
 * Drives the member find and select dialogs as a user would and checks the member number each one
 * returns. Both dialogs block while open, so a test first hands its actions to WhenModal, then
 * opens the dialog, and checks the result once the call returns. A single match gives its number,
 * several matches open the select dialog on top of the find dialog, and a miss shows an error box
 * and keeps the search open. Cancelling gives -1.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "model/archive/Archive.h"
#include "runtime/errors/Exceptions.h"
#include "support/ScreenFixture.h"
#include "ui/members/TMemberFindDlg.h"
#include "ui/members/TMemberSelectDlg.h"

namespace {

class MemberDialogs : public ScreenTest {
protected:
    MemberDialogs() { MakeClub(); }

    // Types the text into the open find dialog and presses OK.
    static void Search(QWidget* dialog, const char* text)
    {
        Find<QLineEdit>(dialog, "SearchEdit")->setText(text);
        Find<QPushButton>(dialog, "OKBtn")->click();
    }

    TMemberSelectDlg select{nullptr};
    TMemberFindDlg find{nullptr};
};

TEST_F(MemberDialogs, FindReturnsNumbersAsTypedAndSingleNameMatches)
{
    struct Case {
        const char* text;
        int result;
    };
    // Names match in part and in either case. A number from 1 to 4095 comes back without needing a
    // member behind it: the club has no member 12.
    for (const Case& c : std::vector<Case>{{"12", 12}, {"4095", 4095}, {"jones", 2}, {"GREEN", 5}}) {
        WhenModal([&](QWidget* dialog) { Search(dialog, c.text); });
        find.exec();
        EXPECT_EQ(find.GetMemberNumber(), c.result) << c.text;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MemberDialogs, NoMatchShowsTheUnknownMemberErrorAndStaysOpen)
{
    struct Case {
        const char* text;
        const char* box;
    };
    // Numbers outside the archive's 1..4095 name nobody (65537 is not member 1).
    for (const Case& c : std::vector<Case>{{"", "'' is not in the archive."},
                                           {"zebedee", "'zebedee' is not in the archive."},
                                           {"65537", "'65537' is not in the archive."},
                                           {"0", "'0' is not in the archive."},
                                           {"-3", "'-3' is not in the archive."}}) {
        presenter.Clear();
        bool stayedOpen = false;
        WhenModal([&](QWidget* dialog) {
            Search(dialog, c.text);
            // Read here, while exec is still running; after the Cancel below the dialog is hidden
            // whatever the search did.
            stayedOpen = dialog->isVisible();
            Find<QPushButton>(dialog, "CancelBtn")->click();
        });
        find.exec();
        EXPECT_TRUE(stayedOpen) << c.text;
        EXPECT_EQ(find.GetMemberNumber(), -1) << c.text;
        ASSERT_EQ(Boxes().size(), 1u) << c.text;
        EXPECT_EQ(Boxes()[0].text, c.box);
        EXPECT_EQ(Boxes()[0].caption, "Error");
    }
}

TEST_F(MemberDialogs, SeveralMatchesGoToTheSelectDialogWhoseCancelKeepsTheSearch)
{
    int rows = 0;
    QString textAfterCancel;
    WhenModal([&](QWidget* dialog) {
        // Queued before Search, because the OK click inside Search opens the select dialog and
        // does not return until that one is closed.
        WhenModal([&](QWidget* selectDialog) {
            rows = Find<QTableWidget>(selectDialog, "MemberList")->rowCount();
            Find<QPushButton>(selectDialog, "CancelBtn")->click();
        });
        Search(dialog, "smith");
        textAfterCancel = Find<QLineEdit>(dialog, "SearchEdit")->text();
        WhenModal([&](QWidget* selectDialog) {
            auto* list = Find<QTableWidget>(selectDialog, "MemberList");
            // Rows count from 0. "smith" matches member 1, Alan Smith, and member 3, Carl
            // Smithers, so row 1 is member 3.
            list->selectRow(1);
            Find<QPushButton>(selectDialog, "OKBtn")->click();
        });
        // Nothing is typed again: the text kept after the cancel has to find the same two members.
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    find.exec();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(textAfterCancel, "smith");
    EXPECT_EQ(find.GetMemberNumber(), 3);
}

TEST_F(MemberDialogs, SelectListsTheMembersAndADoubleClickChoosesAtOnce)
{
    // Formulas count from 0 in the archive and from 1 on screen, so 1 is listed as F2.
    gArchive.GetMember(3).SetFormula(1);
    QStringList firstRow, secondRow;
    WhenModal([&](QWidget* dialog) {
        auto* list = Find<QTableWidget>(dialog, "MemberList");
        for (int column = 0; column < 4; ++column) {
            firstRow << list->item(0, column)->text();
            secondRow << list->item(1, column)->text();
        }
        EXPECT_EQ(list->currentRow(), 0);
        const QRect cell = list->visualItemRect(list->item(1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // A dialog still open would block SelectMember for good, so the failure is recorded and
        // the dialog closed by hand.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "a double click left the dialog open";
            dialog->close();
        }
    });
    EXPECT_EQ(select.SelectMember({1, 3}), 3);
    EXPECT_EQ(firstRow, QStringList({"1", "Alan Smith", "Touring", ""}));
    EXPECT_EQ(secondRow, QStringList({"3", "Carl Smithers", "Touring", "F2"}));

    WhenModal([&](QWidget* dialog) { Find<QPushButton>(dialog, "CancelBtn")->click(); });
    EXPECT_EQ(select.SelectMember({1, 3}), -1);
    // No actions are queued for this call: the unknown number 99 has to throw before a dialog
    // opens.
    EXPECT_THROW(select.SelectMember({1, 99}), UnknownMemberException);
}

}
