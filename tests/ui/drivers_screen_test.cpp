/*
 * Drives the Drivers screen with clicks, keys and typed text, then checks what the meeting, the
 * archive and the widgets hold. One fixture puts the bare screen in a plain window; a second, near
 * the end, runs the main window, where window-wide keys can be tried. State lives in the globals
 * gMeeting and gArchive, so steps in a table-driven test build on what earlier steps left. Queued
 * answers reply to message boxes, which Boxes() then lists, and WhenModal callbacks work the modal
 * dialogs; both are set up before the command that opens them.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "support/MainWindowRun.h"
#include "support/ScreenFixture.h"
#include "ui/drivers/TClassOrderDlg.h"
#include "ui/drivers/TCombineClassesDlg.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/drivers/TRaceReorderDlg.h"
#include "ui/drivers/TRaceSortDlg.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/race/TCrystalFindDlg.h"

namespace {

class DriversScreen : public ScreenTest {
protected:
    DriversScreen()
    {
        MakeClub();
        window.resize(800, 560);
        screen = new TDriversScr(&window);
        screen->resize(800, 560);
        window.show();
        window.activateWindow();
        // Qt reports a focus widget only while one of the program's windows is active, so the
        // tests that type into QApplication::focusWidget() depend on this wait. EXPECT is used
        // because a constructor cannot contain GoogleTest's ASSERT macros.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(screen);
    }

    // Replaces the whole search text and presses Return, as one finished search. The tests then
    // read the member found from MemberFrame().
    void Search(const char* text)
    {
        auto* search = Find<QLineEdit>(screen, "SearchEdit");
        search->setFocus();
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
    }

    // Named: the frames carry no meta-object of their own, so a search by type alone would not do.
    TArchiveSubScr* MemberFrame() { return static_cast<TArchiveSubScr*>(Find<QWidget>(screen, "ArchiveSubScreen")); }

    void Click(const char* button) { Find<QToolButton>(screen, button)->click(); }

    // The names in column 0 from top to bottom, without the table's last row: with one driver
    // booked the table has two rows and one name comes back. Each row before the last must have an
    // item in column 0, as it is dereferenced unchecked.
    std::vector<QString> ListedNames()
    {
        auto* list = Find<QTableWidget>(screen, "DriverList");
        std::vector<QString> names;
        for (int row = 0; row + 1 < list->rowCount(); ++row)
            names.push_back(list->item(row, 0)->text());
        return names;
    }

    // Members are destroyed in reverse order, so the dialogs below go first and the window last,
    // together with the screen that was given it as parent.
    QWidget window;
    TMemberSelectDlg select{nullptr};
    TClassOrderDlg classOrder{nullptr};
    TCombineClassesDlg combine{nullptr};
    TRaceSortDlg sort{nullptr};
    TRaceReorderDlg reorder{nullptr};
    TDriversScr* screen = nullptr;
};

TEST_F(DriversScreen, BookingFromTheListCarriesNoPlaceAndFromTheTableItsSlot)
{
    Search("jones");
    // Ticked after the search and before Book, so the mark belongs to the booking about to be made
    // for member 2.
    Find<QCheckBox>(screen, "PaidCheck")->setChecked(true);
    Click("BookInBtn");
    ASSERT_TRUE(gMeeting.IsDriverBooked(2));
    EXPECT_TRUE(gMeeting.GetDriver(2).GetPaid());
    EXPECT_EQ(ListedNames(), std::vector<QString>({"Bob Jones"}));
    // Archive number 0 means the frame shows no member: a booking clears it for the next one.
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 0);

    Click("RaceTableBtn");
    auto* grid = Find<QTableWidget>(screen, "RaceGrid");
    // Rows are cars and columns are races, both counted from 0, so cell (4, 2) must give the
    // driver race 2 and car 4 in the meeting.
    grid->setCurrentCell(4, 2);  // race 3, car 5
    Search("brown");
    Click("BookInBtn");
    EXPECT_EQ(gMeeting.GetDriver(4).GetRace(), 2);
    EXPECT_EQ(gMeeting.GetDriver(4).GetCarNo(), 4);
    // The cell shows the member number, here Dave Brown's 4, which only happens to equal the car
    // index.
    EXPECT_EQ(grid->item(4, 2)->text(), "4");
    // Booking moves the current cell on from row 4 to row 5, the next car of the same race.
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DriversScreen, ADeclinedDuplicateBooksNobodyAndShowsNothingMore)
{
    Click("NewMemberBtn");
    auto* name = Find<QLineEdit>(screen, "NameEdit");
    // The same name as member 2 of the club, which is what brings up the question.
    name->setText("Bob Jones");
    auto* classBox = screen->findChild<QWidget*>("ClassBox");
    // Set through the property system, so the test needs no knowledge of the box's concrete class.
    classBox->setProperty("currentIndex", 0);
    presenter.QueueAnswers({cMessageNo});
    Click("BookInBtn");
    // Exactly one box: after No, neither an error nor a second question may follow. The member
    // count of 6 below shows that the new member was not added to the archive either.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(gArchive.GetMemberCount(), 6);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 0);
}

TEST_F(DriversScreen, AfterBookOrUnbookTheNextNameIsTypedStraightIntoTheSearch)
{
    auto* search = Find<QLineEdit>(screen, "SearchEdit");
    search->setFocus();
    // Each step types into whatever has the focus, as the operator's keyboard does.
    struct Step {
        const char* typed;
        std::function<void()> command;
        uint16_t member;
        bool booked;
    };
    // Builds a command that looks up the focus widget when it is run, not when the table is built.
    // The focus may have moved by then, and finding out where it went is the point of the test.
    const auto keys = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [key, modifiers] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); };
    };
    // The order matters, as bookings carry over: 2 is booked, 4 is booked and unbooked, the page
    // is changed, and the last step unbooks the 2 of the first step. The step with empty text
    // searches for nobody, so its member 0 must count as not booked.
    for (const Step& s : std::vector<Step>{{"jones", [this] { Click("BookInBtn"); }, 2, true},
                                           {"brown", keys(Qt::Key_B, Qt::ControlModifier), 4, true},
                                           {"brown", keys(Qt::Key_U, Qt::ControlModifier), 4, false},
                                           {"",
                                            [&] {  // the table page, then a click into the search field
                                                keys(Qt::Key_T, Qt::ControlModifier)();
                                                QTest::mouseClick(search, Qt::LeftButton);
                                            },
                                            0, false},
                                           {"jones", keys(Qt::Key_U, Qt::ControlModifier), 2, false}}) {
        if (*s.typed) {
            QTest::keyClicks(QApplication::focusWidget(), s.typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(MemberFrame()->GetArchiveNumber(), s.member) << s.typed;
        }
        s.command();
        EXPECT_EQ(gMeeting.IsDriverBooked(s.member), s.booked) << s.typed;
        EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 0) << s.typed;
        EXPECT_EQ(QApplication::focusWidget(), search) << s.typed;
        // With the text selected, the next step's keyClicks replaces it; otherwise "brown" would
        // be added to what is already in the field.
        EXPECT_TRUE(search->hasSelectedText()) << "the prompt is typed over: " << s.typed;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DriversScreen, DeleteUnbooksWithoutAskingAndTheNameHeadingSorts)
{
    Book({1, 2, 4});
    screen->ShowListPage();
    // The screen was first shown in the constructor, before these bookings, so it is told again
    // that it is shown and the list takes them in.
    screen->OnScreenShown();
    EXPECT_EQ(ListedNames(), std::vector<QString>({"Alan Smith", "Bob Jones", "Dave Brown"}));
    auto* list = Find<QTableWidget>(screen, "DriverList");
    auto* header = list->horizontalHeader();
    // By surname, then the other way round.
    for (const std::vector<QString>& expected : {std::vector<QString>({"Dave Brown", "Bob Jones", "Alan Smith"}),
                                                  std::vector<QString>({"Alan Smith", "Bob Jones", "Dave Brown"})}) {
        // Mouse events of a header go to its viewport. The point lies 5 pixels inside section 0,
        // clear of the edge where a drag would resize the column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 5, 5));
        EXPECT_EQ(ListedNames(), expected);
    }
    list->setFocus();
    // Row 1 is Bob Jones in either sort direction, member 2.
    list->selectRow(1);
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 2);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(gMeeting.IsDriverBooked(2));
    EXPECT_EQ(ListedNames().size(), 2u);
    EXPECT_TRUE(Boxes().empty());
}

// Alan booked; the entries' totals follow each booking and unbooking at once: Bob and Dave booked by their
// numbers typed into race table cells, Fred with Book, Bob unbooked.
TEST_F(DriversScreen, TheEntriesFollowEveryBookingAndUnbooking)
{
    Book({1});
    screen->OnScreenShown();
    Click("RaceTableBtn");
    auto* grid = Find<QTableWidget>(screen, "RaceGrid");
    auto* totals = Find<TVantrelStringGrid>(screen, "TotalsGrid");
    // Returns a command that types a number into column 0 of the given row and presses Return. The
    // inner lambda copies row and number, since typed() has returned by the time it runs. Its
    // ASSERT leaves just that lambda, so the checks on the totals still run after a failure.
    const auto typed = [&](int row, const char* number) {
        return [=] {
            QLineEdit* editor = TypeIntoCell(grid, row, 0, number);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Return);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> made;
        const char* touring;
        const char* buggy;
    };
    // Alan counts as the first Touring entry, so the totals run 2/0, 2/1, 2/2 and 1/2 for
    // Touring/Buggy. One booked, three added and one removed leave the 3 drivers checked at the
    // end.
    for (const Step& step : std::vector<Step>{
             {"Bob typed into a cell", typed(0, "2"), "2", "0"},
             {"Dave typed into a cell", typed(1, "4"), "2", "1"},
             {"Fred booked",
              [&] {
                  // Makes an empty cell current first, so that Book has a place in the table for
                  // Fred.
                  grid->setCurrentCell(2, 0);
                  Search("black");
                  Click("BookInBtn");
              },
              "2", "2"},
             {"Bob unbooked",
              [&] {
                  Search("jones");
                  Click("UnbookBtn");
              },
              "1", "2"},
         }) {
        step.made();
        EXPECT_EQ(totals->Cell(1, 1).toStdString(), step.touring) << step.what;
        EXPECT_EQ(totals->Cell(1, 2).toStdString(), step.buggy) << step.what;
    }
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 3);
    EXPECT_TRUE(Boxes().empty());
}

// Alan holds 12 laps in the round. Selected in the race table or the list, his results show; New then
// prepares a new member, whose results page is empty.
TEST_F(DriversScreen, ANewMembersFormShowsNoResults)
{
    gMeeting.SetQualifyingRounds(1);
    // Race 0 and car 0 put Alan in the table's first cell, which is why turning to the race table
    // is enough to select him.
    gMeeting.AddDriver(Driver(1, false, 0, 0, 255, 0));
    gMeeting.GetDriver(1).GetRoundResult(0).SetLaps(12);
    auto* times = Find<TVantrelStringGrid>(screen, "TimesGrid");
    struct Way {
        const char* what;
        std::function<void()> select;
    };
    for (const Way& way : std::vector<Way>{
             {"a race table cell", [&] { Click("RaceTableBtn"); }},
             {"a row of the list",
              [&] {
                  Click("ListButton");
                  Find<QTableWidget>(screen, "DriverList")->selectRow(0);
              }},
         }) {
        way.select();
        ASSERT_EQ(MemberFrame()->GetArchiveNumber(), 1) << way.what;
        // Makes sure the 12 laps really were on show, so that the empty cell checked after New
        // proves they were cleared and not merely never filled in.
        ASSERT_EQ(times->Cell(1, 1).toStdString(), "12") << way.what;
        Click("NewMemberBtn");
        EXPECT_TRUE(MemberFrame()->IsNewMember()) << way.what;
        EXPECT_EQ(times->Cell(1, 1).toStdString(), "") << way.what;
    }
    EXPECT_TRUE(Boxes().empty());
}

// Ctrl+B for a booked driver, Book disabled, and Ctrl+U for one not booked, Unbook greyed, do nothing
// and say nothing; the key of the command in use books and unbooks.
TEST_F(DriversScreen, AGreyedCommandsKeyDoesNothing)
{
    Book({2});
    screen->OnScreenShown();
    struct Case {
        const char* search;
        Qt::Key greyed;
        Qt::Key inUse;
        bool bookedAfter;
    };
    // Jones starts booked and Smithers does not. The greyed key must leave that state as it was,
    // hence !bookedAfter, and the member must stay in the frame, as the second key acts on it
    // without a new search.
    for (const Case& c : {Case{"jones", Qt::Key_B, Qt::Key_U, false}, Case{"smithers", Qt::Key_U, Qt::Key_B, true}}) {
        Search(c.search);
        // Kept now because a successful booking or unbooking sets the frame's number back to 0.
        const uint16_t member = MemberFrame()->GetArchiveNumber();
        ASSERT_NE(member, 0) << c.search;
        QTest::keyClick(QApplication::focusWidget(), c.greyed, Qt::ControlModifier);
        EXPECT_EQ(gMeeting.IsDriverBooked(member), !c.bookedAfter) << c.search;
        EXPECT_TRUE(Boxes().empty()) << c.search << ": " << (Boxes().empty() ? "" : Boxes().front().text);
        QTest::keyClick(QApplication::focusWidget(), c.inUse, Qt::ControlModifier);
        EXPECT_EQ(gMeeting.IsDriverBooked(member), c.bookedAfter) << c.search;
        EXPECT_TRUE(Boxes().empty()) << c.search << ": " << (Boxes().empty() ? "" : Boxes().front().text);
    }
}

TEST_F(DriversScreen, ASortThatLeavesADriverWithoutACrystalSaysSoAndOpensTheFrequencyFinder)
{
    // Carl and Gary have only 665: one race of Touring cannot give it to both.
    gArchive.AddMember(ArchiveMember(7, "Gary White", 0, 255, 50, {0}, 255, 255, 0, 0), true);
    Book({1, 2, 3, 7});
    gMeeting.SetQualifyingRounds(3);
    TCrystalFindDlg finder(nullptr);
    QString finderTitle;
    int finderRows = 0;
    WhenModal([&](QWidget* dialog) {
        Find<QPushButton>(dialog, "OKBtn")->click();
        // Set up from within the first callback, so that it meets the finder, the next dialog to
        // open, and not the sort dialog.
        WhenModal([&](QWidget* opened) {
            finderTitle = opened->windowTitle();
            finderRows = Find<QTableWidget>(opened, "DriverSelectGrid")->rowCount();
            opened->close();
        });
    });
    // Answers the offer to open the Frequency Finder; the sort itself asks nothing here.
    presenter.QueueAnswers({cMessageYes});
    screen->SortRaces();

    std::vector<Driver*> left;
    gMeeting.GetDriversLeftWithoutCrystal(left);
    ASSERT_EQ(left.size(), 1u);
    const uint16_t member = left[0]->GetMemberNumber();
    // Either of the two may be the one to lose out, so the test accepts both and checks that the
    // other holds crystal 0.
    EXPECT_TRUE(member == 3 || member == 7) << member;
    EXPECT_EQ(gMeeting.GetDriver(member == 3 ? 7 : 3).GetCrystal(), 0) << "the other keeps 665";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string("No crystal could be given to:\n") + gArchive.GetMember(member).GetName() +
                                   " in Race 1\n\nOpen the Frequency Finder?");
    EXPECT_EQ(Boxes()[0].buttons, MessageButtons_YesNo);
    EXPECT_EQ(finderTitle, "Frequency Finder");
    EXPECT_EQ(finderRows, 4) << "the finder shows the race of the driver named";
}

TEST_F(DriversScreen, SortStatesAskAndACancelledDialogNeverSorts)
{
    Book({1, 2, 3, 4, 5, 6});
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetFinalRounds(1);
    struct Case {
        std::vector<int> answers;  // to the question, if any
        bool sortDialog;
        QString caption;
    };
    // Heats first: no question.
    QString caption;
    // No answer is queued for this first sort, as no races exist yet that it could replace.
    WhenModal([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    screen->SortRaces();
    EXPECT_EQ(caption, "Sort Heats");
    ASSERT_GT(gMeeting.GetNoOfRaces(), 0);
    for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race) {
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        // Compares each pair of drivers in a race once: no two may share a crystal, or their cars
        // would answer to the same frequency.
        for (size_t i = 0; i < drivers.size(); ++i)
            for (size_t j = i + 1; j < drivers.size(); ++j)
                EXPECT_NE(drivers[i]->GetCrystal(), drivers[j]->GetCrystal()) << "race " << int(race);
    }

    gMeeting.SetCurrentRaceAndRound(1, 0);  // qualifying under way
    // Cancel ends the matter at the question, No goes on to the heats and Yes to the finals. Each
    // dialog that opens is cancelled, so all three cases start from the same meeting.
    for (const Case& c : std::vector<Case>{{{cMessageCancel}, false, ""},
                                           {{cMessageNo}, true, "Sort Heats"},
                                           {{cMessageYes}, true, "Sort Finals"}}) {
        presenter.Clear();
        presenter.QueueAnswers(c.answers);
        // Stays empty when no dialog opens, which matches the "" expected for Cancel, as Qt treats
        // a null and an empty string as equal.
        caption.clear();
        if (c.sortDialog)
            WhenModal([&](QWidget* dialog) {
                caption = dialog->windowTitle();
                Find<QPushButton>(dialog, "CancelBtn")->click();
            });
        const uint8_t phase = gMeeting.GetPhase();
        screen->SortRaces();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Skip remaining races?");
        EXPECT_EQ(Boxes()[0].buttons, MessageButtons_YesNoCancel);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(gMeeting.GetPhase(), phase);
        EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    }
}

// The qualifying rounds cut to none once the heats are sorted: the finals sort that the Sort then offers,
// on the qualifying results, would place nobody; it is refused with why, and the heats stay.
TEST_F(DriversScreen, AFinalsSortWithoutQualifyingRoundsIsRefusedAndKeepsTheHeats)
{
    Book({1, 2, 3, 4, 5, 6});
    gMeeting.SetQualifyingRounds(2);
    gMeeting.SetFinalRounds(1);
    WhenModal([](QWidget* dialog) { Find<QPushButton>(dialog, "OKBtn")->click(); });
    screen->SortRaces();
    // Takes a copy of the member numbers race by race, in the order the meeting gives them. Being
    // plain values, they can be compared after the refused sort even if the drivers had been
    // moved.
    const auto heats = [] {
        std::vector<std::vector<uint16_t>> members(gMeeting.GetNoOfRaces());
        for (uint8_t race = 0; race < members.size(); ++race) {
            std::vector<Driver*> drivers;
            gMeeting.GetRaceDrivers(drivers, race);
            for (const Driver* driver : drivers)
                members[race].push_back(driver->GetMemberNumber());
        }
        return members;
    };
    const std::vector<std::vector<uint16_t>> sorted = heats();
    // Without races both copies would be empty and the comparison at the end would pass without
    // proving anything.
    ASSERT_FALSE(sorted.empty());
    gMeeting.SetQualifyingRounds(0);
    presenter.Clear();

    presenter.QueueAnswers({cMessageYes});  // "Go straight to Finals?"
    bool onResults = false;
    WhenModal([&](QWidget* dialog) {
        // Read before OK is pressed: the dialog must offer the qualifying results by itself, or
        // the refusal would be tested on another kind of sort.
        onResults = Find<QRadioButton>(dialog, "QualResultsCheck")->isChecked();
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    screen->SortRaces();
    EXPECT_TRUE(onResults);
    // The first box is the question answered with Yes, the second the refusal.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "There are no qualifying rounds.");
    EXPECT_EQ(Boxes()[1].caption, "Error");
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Qualifying);
    EXPECT_EQ(heats(), sorted);
}

}

namespace {

// The program's window over the club's archive and a meeting of three rounds with members 1, 2 and 4
// booked, on the Drivers screen's List page.
class DriversInTheWindow : public ScreenTest {
protected:
    DriversInTheWindow()
    {
        MakeClub();
        Book({1, 2, 4});
        gMeeting.SetQualifyingRounds(3);
        // Comes last, so that the window opens over a meeting that already has its drivers and
        // rounds.
        run = MainWindowRun::OverTheMeeting();
    }

    std::unique_ptr<MainWindowRun> run;
};

// The sort dialog closed with OK from the List page: the window's keys work at once, with no click
// into the window first, as the focus is back in the screen, on the race table it turned to.
TEST_F(DriversInTheWindow, AfterTheSortDialogTheWindowsKeysWorkAtOnce)
{
    struct Key {
        Qt::Key key;
        // The address of the global screen pointer, read when the result is compared.
        TVantrelBaseScr** screen;
    };
    for (const Key& key : std::vector<Key>{{Qt::Key_R, &RaceScr}, {Qt::Key_E, &ResultsScr}, {Qt::Key_M, &MeetingScr}}) {
        const std::string label = "Alt+" + QKeySequence(key.key).toString().toStdString();
        run->window->ShowScreenWithButton(DriversScr);
        // The previous round left the window on another screen and this one on the race table, so
        // each round goes back to the List page before sorting.
        Find<QToolButton>(DriversScr, "ListButton")->click();
        QApplication::setActiveWindow(run->window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(run->window));
        // Set up before Ctrl+O, which opens the sort dialog and does not return until it is
        // closed.
        WhenModal([](QWidget* dialog) { Find<QPushButton>(dialog, "OKBtn")->click(); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        MainWindowRun::Settle();
        ASSERT_GT(gMeeting.GetNoOfRaces(), 0) << label;
        EXPECT_TRUE(DriversScr->isAncestorOf(QApplication::focusWidget())) << label;
        // Where the window system sends the key: to the window, not to a widget of the test's choice.
        QTest::keyClick(run->window->windowHandle(), key.key, Qt::AltModifier);
        MainWindowRun::Settle();
        EXPECT_EQ(run->window->GetCurrentScreen(), *key.screen) << label;
    }
}

}  // namespace
