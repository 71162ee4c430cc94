/*
 * Walks one meeting day through the running main window: a new meeting and its archive, class
 * timings, booking, race sorting and reordering, a crystal search, then a save and reload. Each
 * step builds on what the earlier ones left in gMeeting and gArchive, so their order cannot
 * change. Widgets are reached by object name, and a modal dialog is answered by a WhenModal
 * callback registered before the call that opens it. Race snapshots taken between steps show that
 * the reordering took effect and that the file keeps it.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "support/MainWindowRun.h"
#include "support/ScreenFixture.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/meeting/TMeetingScr.h"
#include "ui/race/TCrystalFindDlg.h"

namespace {

using MeetingDay = ScreenTest;

// A cell's new text, as its editor stores it when closed (typing is the meeting screen test's).
void StoreCell(TVantrelStringGrid* grid, int col, int row, const char* text) { grid->SetCell(col, row, text); }

// Return runs the search, and the button then books what the search selected. The screen must hold
// both widgets under these names.
void SearchAndBook(QWidget* screen, const char* text)
{
    auto* search = screen->findChild<QLineEdit*>("SearchEdit");
    search->setFocus();
    search->setText(text);
    QTest::keyClick(search, Qt::Key_Return);
    screen->findChild<QToolButton*>("BookInBtn")->click();
}

// One inner vector for each race, in running order, holding its slots' members in slot order. The
// defaulted comparison therefore sees a swapped race or a driver in another slot as a difference.
struct RaceSnapshot {
    std::vector<std::vector<int>> members;
    bool operator==(const RaceSnapshot&) const = default;
};

// Reads 100 slots from each race whether or not they are filled, so a driver who turns up in a
// slot that was empty also breaks equality.
RaceSnapshot Races()
{
    RaceSnapshot snapshot;
    for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race) {
        snapshot.members.emplace_back();
        for (uint8_t slot = 0; slot < 100; ++slot)
            snapshot.members.back().push_back(gMeeting.GetRaceMember(race, slot));
    }
    return snapshot;
}

TEST_F(MeetingDay, FromANewMeetingToItsSavedFileAndBack)
{
    MakeClub();
    gArchive.GetClass(2).Set("Truggy");
    // Three members share 665; two of them have a second crystal, so heats of three can avoid a clash.
    gArchive.GetMember(3).SetCrystals({0, 6});
    gArchive.GetMember(6).SetCrystals({0, 8});
    const std::string archivePath = home.File("club.kar");
    gArchive.SaveAs(archivePath.c_str());
    // With the club on disk, both globals are emptied before the window starts, so the six members
    // counted later must have come in through the chooser.
    gMeeting.Reset(false);
    gArchive.Reset(false);
    ScriptedChooser chooser;

    gSettings.Save();  // a settings file, so start-up asks for no region
    MainWindowRun run;
    // The casts give null for a screen that is absent or of another type, and the assertion below
    // then stops the test before either pointer is used.
    auto* meeting = dynamic_cast<TMeetingScr*>(MeetingScr);
    auto* drivers = dynamic_cast<TDriversScr*>(DriversScr);
    ASSERT_TRUE(meeting && drivers);
    ASSERT_TRUE(meeting->isVisible());

    // The meeting, its archive through the chooser, and the timings of its two classes.
    meeting->findChild<QToolButton*>("NewMeetingBtn")->click();
    ASSERT_TRUE(gMeeting.IsLoaded());
    chooser.answers = {archivePath};
    meeting->findChild<QPushButton*>("SelectArchiveBtn")->click();
    ASSERT_EQ(chooser.asked.back().title, "Load Archive");
    ASSERT_EQ(gArchive.GetMemberCount(), 6);
    auto* description = meeting->findChild<QLineEdit*>("DescriptionEdit");
    description->setFocus();
    // Typed in lower case on purpose: the reloaded meeting is expected to read "Club Cup".
    description->setText("club cup");
    QTest::keyClick(description, Qt::Key_Return);
    auto* rounds = meeting->findChild<QLineEdit*>("QualRoundsEdit");
    rounds->setFocus();
    rounds->setText("3");
    QTest::keyClick(rounds, Qt::Key_Return);
    ASSERT_EQ(gMeeting.GetQualifyingRounds(), 3);
    auto* classes = meeting->findChild<TVantrelStringGrid*>("ClassesGrid");
    // Cell takes the column first, and row 1 is the first class, so row 2 here is class index 1 in
    // gMeeting.
    EXPECT_EQ(classes->Cell(0, 2), "Buggy");
    StoreCell(classes, 1, 1, "5");
    StoreCell(classes, 2, 1, "90");
    // The l suffix makes this a length in laps: the class timing then reports 12 laps, while the
    // plain 90 above is stored as 90 seconds.
    StoreCell(classes, 1, 2, "12l");
    EXPECT_EQ(gMeeting.GetClassTiming(0).GetRaceGap(), 90);
    EXPECT_EQ(gMeeting.GetClassTiming(1).GetHeatLength().GetLaps(), 12) << classes->Cell(1, 2).toStdString();
    // The streamed message is evaluated only on failure, when there is at least one box, so
    // front() has an element to return.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();

    // Three members booked from the list, three from the race table into their slots.
    run.window->ShowScreenWithButton(DriversScr);
    ASSERT_TRUE(drivers->isVisible());
    for (const char* name : {"alan", "jones", "carl"})
        SearchAndBook(drivers, name);
    drivers->findChild<QToolButton*>("RaceTableBtn")->click();
    auto* raceGrid = drivers->findChild<QTableWidget*>("RaceGrid");
    // Row 0, column 3 is slot 0 of race 3. Booking moves down a slot each time, so the third name,
    // member 6, lands in slot 2.
    raceGrid->setCurrentCell(0, 3);
    for (const char* name : {"dave", "eric", "fred"})
        SearchAndBook(drivers, name);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 6);
    EXPECT_EQ(gMeeting.GetRaceMember(3, 2), 6);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();

    // Touring and Buggy race together, after the Truggy group; heats sorted with no shared crystal.
    WhenModal([&](QWidget* sortDialog) {
        // Registered before the click below, because a modal dialog keeps that click from
        // returning until it is closed.
        WhenModal([&](QWidget* combineDialog) {
            auto* tree = combineDialog->findChild<QTreeWidget*>("ClassTree");
            tree->topLevelItem(0)->setSelected(true);
            tree->topLevelItem(1)->setSelected(true);
            combineDialog->findChild<QPushButton*>("GroupBtn")->click();
            combineDialog->findChild<QPushButton*>("OkBtn")->click();
        });
        sortDialog->findChild<QPushButton*>("CombineClassesBtn")->click();
        WhenModal([&](QWidget* orderDialog) {
            auto* list = orderDialog->findChild<QListWidget*>("ClassOrderList");
            // Combining left the joined group in row 0 and Truggy in row 1, so moving row 1 up
            // puts Truggy first.
            list->setCurrentRow(1);
            orderDialog->findChild<QPushButton*>("MoveClassUpBtn")->click();
            orderDialog->findChild<QPushButton*>("OKBtn")->click();
        });
        sortDialog->findChild<QPushButton*>("ClassOrderBtn")->click();
        auto* grid = sortDialog->findChild<QTableWidget*>("ClassesGrid");
        // One row remains after combining, and its 6 matches the six drivers booked above.
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 1)->text(), "6");
        QLineEdit* editor = OpenCellEditor(grid, 0, 4);
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->selectAll();
        // Three to a heat: six drivers make the 6 / 3 = 2 races asserted after the sort.
        QTest::keyClicks(editor, "3");
        QTest::keyClick(editor, Qt::Key_Return);
        sortDialog->findChild<QPushButton*>("OKBtn")->click();
    });
    drivers->SortRaces();
    // This count can be wrong without a box having appeared, so the message checks for an empty
    // list before it calls front().
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 2) << (BoxTexts().empty() ? "" : BoxTexts().front());
    for (uint8_t race = 0; race < 2; ++race) {
        std::vector<Driver*> inRace;
        gMeeting.GetRaceDrivers(inRace, race);
        EXPECT_EQ(inRace.size(), 3u);
        for (size_t i = 0; i < inRace.size(); ++i)
            for (size_t j = i + 1; j < inRace.size(); ++j)
                EXPECT_NE(inRace[i]->GetCrystal(), inRace[j]->GetCrystal());
    }
    EXPECT_EQ(gMeeting.GetClassGroup(0).GetClassCount(), 2);

    // The second race runs first.
    const RaceSnapshot sorted = Races();
    WhenModal([&](QWidget* reorderDialog) {
        auto* list = reorderDialog->findChild<QListWidget*>("RaceOrderList");
        list->setCurrentRow(1);
        reorderDialog->findChild<QPushButton*>("MoveRaceUpBtn")->click();
        reorderDialog->findChild<QPushButton*>("OKBtn")->click();
    });
    drivers->ReorderRaces();
    const RaceSnapshot reordered = Races();
    EXPECT_EQ(reordered.members[0], sorted.members[1]);
    EXPECT_EQ(reordered.members[1], sorted.members[0]);

    // Who else is on 665?
    std::vector<QString> matching;
    // The names are copied into matching while the dialog is open, and ShowForRace returns after
    // it closes, so the list is complete when checked. A cell without an item adds an empty
    // string, which keeps one entry for each row.
    WhenModal([&](QWidget* finder) {
        finder->findChild<QLineEdit*>("CrystalSearchEdit")->setText("665");
        finder->findChild<QPushButton*>("SearchBtn")->click();
        auto* results = finder->findChild<QTableWidget*>("DriverResultsGrid");
        for (int row = 0; row < results->rowCount(); ++row)
            matching.push_back(results->item(row, 1) ? results->item(row, 1)->text() : QString());
        finder->close();
    });
    CrystalFindDlg->ShowForRace(0);
    EXPECT_FALSE(matching.empty());

    // Saved, reloaded, the same.
    run.window->ShowScreenWithButton(MeetingScr);
    const std::string meetingPath = home.File("cup.kmt");
    chooser.answers = {meetingPath};
    meeting->findChild<QToolButton*>("SaveAllBtn")->click();
    ASSERT_FALSE(gMeeting.IsModified()) << BoxTexts().size();
    EXPECT_EQ(gMeeting.GetFileName(), meetingPath);
    const uint16_t gap = gMeeting.GetClassTiming(0).GetRaceGap();
    // Emptying the meeting first means the values checked below can come only from the file,
    // including the reordered races rather than the order the sort gave.
    gMeeting.Reset(false);
    meeting->LoadFile(meetingPath);
    EXPECT_STREQ(gMeeting.GetDescription(), "Club Cup");
    EXPECT_EQ(gMeeting.GetClassTiming(0).GetRaceGap(), gap);
    EXPECT_EQ(gMeeting.GetClassTiming(1).GetHeatLength().GetLaps(), 12);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 6);
    EXPECT_EQ(gMeeting.GetClassGroup(0).GetClassCount(), 2);
    EXPECT_EQ(Races(), reordered);
    EXPECT_EQ(gArchive.GetMemberCount(), 6);
}

}
