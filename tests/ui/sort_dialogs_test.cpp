/*
 * Operates the sort, combine, class order, race reorder and tie-break dialogs as a user would,
 * then checks what reached gMeeting. Since exec blocks, each test first hands WhenModal a callback
 * that finds widgets by object name, acts on them and ends by pressing a button that closes the
 * dialog, which lets exec return. Results come out through captured locals, IsConfirmed or the
 * meeting, and refusal messages through Boxes or BoxTexts.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "support/ScreenFixture.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "ui/drivers/TClassOrderDlg.h"
#include "ui/drivers/TCombineClassesDlg.h"
#include "ui/drivers/TRaceReorderDlg.h"
#include "ui/drivers/TRaceSortDlg.h"
#include "ui/meeting/TFinalTieBreakDlg.h"

namespace {

class SortDialogs : public ScreenTest {
protected:
    // The dialog members are built before this body runs, so they exist before the club does and
    // must take their contents from the model when prepared or opened.
    SortDialogs() { MakeClub(); }

    // Members from 'first' on in the class, each with a crystal of its own among the 40 MHz ones.
    void AddAndBook(uint16_t first, int count, uint8_t classIndex)
    {
        // The crystal index is the member number modulo 30, and the archive and the meeting get
        // the same one. Members 100 to 124 get 10 to 29 and then 0 to 4, all different; in a
        // longer run the indexes repeat, so 200 and 230 both get 20.
        for (uint16_t member = first; member < first + count; ++member) {
            gArchive.AddMember(ArchiveMember(member, "Extra Driver", classIndex, 255, 10, {uint8_t(member % 30)}, 255,
                                             255, 0, 0),
                               true);
            gMeeting.AddDriver(Driver(member, false, 255, 255, uint8_t(member % 30), 0));
        }
    }

    static QStringList Row(QTableWidget* grid, int row)
    {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return texts;
    }

    TClassOrderDlg classOrder{nullptr};
    TCombineClassesDlg combine{nullptr};
    TRaceSortDlg sort{nullptr};
    TRaceReorderDlg reorder{nullptr};
    TFinalTieBreakDlg tieBreak{nullptr};
};

TEST_F(SortDialogs, TableShowsDriversRacesAndSmallestRacePerListedGroup)
{
    AddAndBook(100, 25, 0);
    AddAndBook(200, 200, 1);
    struct Case {
        bool consistent;
        QStringList touring;
    };
    // Columns are name, drivers, races, smallest race and race size. Touring's 25 drivers at 10 a
    // race need 3 races either way: spread evenly they run 9, 8, 8, so the smallest is 8; filled
    // in turn they run 10, 10, 5, so it is 5.
    for (const Case& c : std::vector<Case>{{true, {"Touring", "25", "3", "8", "10"}},
                                           {false, {"Touring", "25", "3", "5", "10"}}}) {
        sort.PrepareForHeats();
        QStringList touring, buggy;
        int rows = 0;
        WhenModal([&](QWidget* dialog) {
            Find<QCheckBox>(dialog, "EvenHeatsCheck")->setChecked(c.consistent);
            auto* grid = Find<QTableWidget>(dialog, "ClassesGrid");
            rows = grid->rowCount();
            touring = Row(grid, 0);
            buggy = Row(grid, 1);
            Find<QPushButton>(dialog, "CancelBtn")->click();
        });
        sort.exec();
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(touring, c.touring);
        // 200 drivers in races of 10 would need 20 races: none shown.
        EXPECT_EQ(buggy, QStringList({"Buggy", "200", "", "", "10"}));
        EXPECT_FALSE(sort.IsConfirmed());
    }
}

TEST_F(SortDialogs, TypingASizeRebuildsInPlaceAndChangesOnlyThatRowsGroup)
{
    Book({1, 2, 3, 4, 5, 6});
    sort.PrepareForHeats();
    QStringList afterTyping;
    bool editorOpen = false;
    WhenModal([&](QWidget* dialog) {
        auto* grid = Find<QTableWidget>(dialog, "ClassesGrid");
        QLineEdit* editor = OpenCellEditor(grid, 1, 4);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "2");
        editorOpen = editor->isVisible() && editor->hasFocus();
        // Read while the editor is still open: three drivers at 2 a race already give 2 races with
        // a smallest of 1, but the size cell keeps its old 10 until Return commits the text.
        afterTyping = Row(grid, 1);
        QTest::keyClick(editor, Qt::Key_Return);
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    sort.exec();
    EXPECT_TRUE(editorOpen);
    EXPECT_EQ(afterTyping, QStringList({"Buggy", "3", "2", "1", "10"}));
    ASSERT_TRUE(sort.IsConfirmed());
    const RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    EXPECT_EQ(info.GetRaceSize(0), 10);
    EXPECT_EQ(info.GetRaceSize(1), 2);
    EXPECT_EQ(info.GetSortType(), 12);
    EXPECT_EQ(info.GetSortMode(), 1);
    EXPECT_TRUE(info.GetTwoCrystalSpacing());
}

TEST_F(SortDialogs, ARefusedSizeStoresNothingAndKeepsTheDialogOpen)
{
    Book({1, 2, 3, 4, 5, 6});
    // 150 still fits in one byte but 266 does not: cut to eight bits it would become 10 (266 -
    // 256), an ordinary size, so the range has to be checked before any narrowing.
    for (const char* refused : {"0", "150", "266"}) {
        presenter.Clear();
        sort.PrepareForHeats();
        bool stayedOpen = false;
        WhenModal([&](QWidget* dialog) {
            auto* grid = Find<QTableWidget>(dialog, "ClassesGrid");
            // Row 0 gets an acceptable 7 before row 1 gets the bad size. Group 0 must still have
            // its 10 afterwards: a good row is not stored when another one is refused.
            for (int row : {0, 1}) {
                QLineEdit* editor = OpenCellEditor(grid, row, 4);
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QTest::keyClicks(editor, row == 0 ? "7" : refused);
                QTest::keyClick(editor, Qt::Key_Return);
            }
            Find<QPushButton>(dialog, "OKBtn")->click();
            stayedOpen = dialog->isVisible();
            Find<QPushButton>(dialog, "CancelBtn")->click();
        });
        sort.exec();
        EXPECT_TRUE(stayedOpen) << refused;
        EXPECT_FALSE(sort.IsConfirmed()) << refused;
        ASSERT_EQ(Boxes().size(), 1u) << refused;
        EXPECT_EQ(Boxes()[0].caption, "Error");
        EXPECT_NE(Boxes()[0].text.find("race size"), std::string::npos) << Boxes()[0].text;
        EXPECT_EQ(gMeeting.GetRaceSortInfo().GetRaceSize(0), 10) << refused;
    }
}

TEST_F(SortDialogs, CombineGroupsByClickOrderAndCancelOfTheSortPutsTheGroupsBack)
{
    for (uint8_t c = 2; c < 5; ++c)
        gArchive.GetClass(c).Set(("Class " + std::to_string(c)).c_str());
    Book({1, 4});
    sort.PrepareForHeats();
    std::vector<QString> tree;
    WhenModal([&](QWidget* dialog) {
        // The inner callback must be in place before CombineClassesBtn is clicked, since that
        // click opens a second modal dialog on top of the first. Note the button names: OkBtn
        // there, OKBtn in the sort dialog.
        WhenModal([&](QWidget* combineDialog) {
            auto* classTree = Find<QTreeWidget>(combineDialog, "ClassTree");
            // Class 3 first, then Touring and Buggy: class 3's group takes them in.
            for (int node : {3, 0, 1}) {
                QRect cell = classTree->visualItemRect(classTree->topLevelItem(node));
                QTest::mouseClick(classTree->viewport(), Qt::LeftButton,
                                  node == 3 ? Qt::KeyboardModifiers() : Qt::ControlModifier, cell.center());
            }
            Find<QPushButton>(combineDialog, "GroupBtn")->click();
            for (int i = 0; i < classTree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* node = classTree->topLevelItem(i);
                tree.push_back(node->text(0) + "/" + QString::number(node->childCount()));
            }
            Find<QPushButton>(combineDialog, "OkBtn")->click();
        });
        Find<QPushButton>(dialog, "CombineClassesBtn")->click();
        Find<QPushButton>(dialog, "CancelBtn")->click();
    });
    EXPECT_EQ(gMeeting.GetClassGroup(3).GetClassCount(), 1);
    sort.exec();
    // The group stands in class 3's place with three children. Had list order decided instead of
    // click order, it would come first, in Touring's place.
    EXPECT_EQ(tree, std::vector<QString>({"Class 2/0", "Class Group/3", "Class 4/0"}));
    // The grouping was accepted with OK in the combine dialog, yet Cancel in the sort dialog must
    // undo it: each class is again alone in the group with its own index.
    for (uint8_t group = 0; group < 5; ++group) {
        EXPECT_EQ(gMeeting.GetClassGroup(group).GetClassCount(), 1) << int(group);
        EXPECT_TRUE(gMeeting.GetClassGroup(group).HasClass(group)) << int(group);
    }
}

TEST_F(SortDialogs, CombineRefusesWrongSelectionsAndUngroupGivesClassesBack)
{
    for (uint8_t c = 2; c < 8; ++c)
        gArchive.GetClass(c).Set(("Class " + std::to_string(c)).c_str());
    gMeeting.GetClassGroup(2).Absorb(gMeeting.GetClassGroup(5));
    gMeeting.GetClassGroup(2).Absorb(gMeeting.GetClassGroup(7));
    gMeeting.GetClassGroup(2).SetName("Mixed");
    std::vector<int> groupCounts;
    WhenModal([&](QWidget* dialog) {
        auto* classTree = Find<QTreeWidget>(dialog, "ClassTree");
        QTreeWidgetItem* mixed = classTree->topLevelItem(2);
        EXPECT_EQ(mixed->text(0), "Mixed");
        Find<QPushButton>(dialog, "GroupBtn")->click();  // nothing selected
        mixed->child(0)->setSelected(true);
        classTree->topLevelItem(0)->setSelected(true);
        Find<QPushButton>(dialog, "GroupBtn")->click();  // a class inside a group
        // The refused grouping left the selection as it was, so the child and Touring are both
        // still selected.
        Find<QPushButton>(dialog, "UngroupBtn")->click();  // two nodes
        classTree->clearSelection();
        classTree->topLevelItem(0)->setSelected(true);
        Find<QPushButton>(dialog, "UngroupBtn")->click();  // not a group
        classTree->clearSelection();
        classTree->topLevelItem(2)->setSelected(true);
        EXPECT_TRUE(Find<QLineEdit>(dialog, "GroupNameEdit")->isEnabled());
        // The one valid request: it adds no message, so the list below has four texts for five
        // group and ungroup presses, in the order of the presses.
        Find<QPushButton>(dialog, "UngroupBtn")->click();
        Find<QPushButton>(dialog, "OkBtn")->click();
    });
    combine.exec();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"Select classes first (by holding down Ctrl and clicking the classes).",
                                                    "One or more of the selected classes is already in a group.",
                                                    "Select a single group of classes to ungroup.",
                                                    "Select a group of classes to ungroup."}));
    // Ungrouping must undo both absorbs in full: classes 5 and 7 get their own groups back, and
    // each group takes its times from its own class again.
    for (uint8_t group : {2, 5, 7}) {
        const ClassGroup& g = gMeeting.GetClassGroup(group);
        EXPECT_EQ(g.GetClassCount(), 1) << int(group);
        EXPECT_TRUE(g.HasClass(group));
        EXPECT_EQ(g.GetTimesFrom(), group);
    }
    EXPECT_STREQ(gMeeting.GetClassGroup(2).GetName(), "Class Group");
}

TEST_F(SortDialogs, ClassOrderMovesWithinTheListAndStoresOnlyOnOk)
{
    // The cancelled round runs first and must leave Touring in front. The second round depends on
    // that, because moving row 0 down is expected to bring Buggy to the top both times.
    for (bool ok : {false, true}) {
        WhenModal([&](QWidget* dialog) {
            auto* list = Find<QListWidget>(dialog, "ClassOrderList");
            ASSERT_EQ(list->count(), 2);
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);  // the first goes nowhere
            QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
            EXPECT_EQ(list->item(0)->text(), "Buggy");
            Find<QPushButton>(dialog, ok ? "OKBtn" : "CancelBtn")->click();
        });
        classOrder.exec();
        std::vector<uint8_t> order;
        gMeeting.GetClassRunningOrder(order);
        EXPECT_EQ(order[0], ok ? 1 : 0) << ok;
    }
}

TEST_F(SortDialogs, ReorderMovesRacesAndGivesTheirIndexesInListOrder)
{
    Book({1, 2, 3, 4, 5, 6});
    RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    // Three Touring drivers at 2 a race make two races and three Buggy drivers at 3 make one,
    // hence the three races asserted below.
    info.SetRaceSize(0, 2);
    info.SetRaceSize(1, 3);
    info.SetSortType(12);
    info.SetSortMode(1);
    gMeeting.SortRaces();
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 3);
    QStringList labels;
    WhenModal([&](QWidget* dialog) {
        auto* list = Find<QListWidget>(dialog, "RaceOrderList");
        auto* numbers = Find<QListWidget>(dialog, "RaceNumberList");
        for (int i = 0; i < numbers->count(); ++i)
            labels << numbers->item(i)->text();
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);  // the last goes nowhere
        // The moved race stays the current row, so the second click moves the same one: 0 1 2
        // becomes 0 2 1 and then 2 0 1.
        Find<QPushButton>(dialog, "MoveRaceUpBtn")->click();
        Find<QPushButton>(dialog, "MoveRaceUpBtn")->click();
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    reorder.exec();
    EXPECT_EQ(labels, QStringList({"Race 1:", "Race 2:", "Race 3:"}));
    ASSERT_TRUE(reorder.IsConfirmed());
    uint8_t order[Meeting::cMaxNoOfRaces];
    // The filler shows where GetRaceOrder stops: with three races, the fourth slot must still be
    // 255.
    std::fill(std::begin(order), std::end(order), 255);
    reorder.GetRaceOrder(order);
    EXPECT_EQ(std::vector<int>(order, order + 4), std::vector<int>({2, 0, 1, 255}));
}

// The first box governs the second: index 2 enables it, index 1 disables it and sets it to 0. The
// second is put on 3 before that switch, so the 0 read afterwards proves a reset. After OK the
// stored values are the box indexes themselves, 4 and 6.
TEST_F(SortDialogs, TieBreakTwoFollowsTieBreakOne)
{
    gMeeting.SetFinalRounds(3);
    WhenModal([&](QWidget* dialog) {
        auto* first = Find<QComboBox>(dialog, "TieBreak1Box");
        auto* second = Find<QComboBox>(dialog, "TieBreak2Box");
        EXPECT_EQ(first->currentIndex(), gMeeting.GetFinalTieBreak1());
        first->setCurrentIndex(2);  // Best Points
        EXPECT_TRUE(second->isEnabled());
        second->setCurrentIndex(3);
        first->setCurrentIndex(1);  // Qualifying Position
        EXPECT_FALSE(second->isEnabled());
        EXPECT_EQ(second->currentIndex(), 0);
        first->setCurrentIndex(4);
        second->setCurrentIndex(6);
        Find<QPushButton>(dialog, "OkBtn")->click();
    });
    tieBreak.exec();
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak1(), 4);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak2(), 6);
}

}
