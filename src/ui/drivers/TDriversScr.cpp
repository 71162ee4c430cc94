/*
 * Joins the member frame, the list of booked drivers, the race table, the entry totals and the
 * times page into one screen, and turns its toolbar and shortcuts into changes of the meeting. A
 * selection in the list or the race table comes back through callbacks to OnMemberSelected, which
 * passes the member on to the other parts and sets the Book and Unbook buttons. Booking and
 * unbooking take the member number from the member frame, change gMeeting, then bring the totals
 * and the current page into line. Member number 0 stands for no member throughout. Sorting runs
 * through a modal dialog and ends on the race table.
 */
#include "ui/drivers/TDriversScr.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/RegionStrings.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/MeetingReports.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "ui/drivers/TDriversSubScr.h"
#include "ui/drivers/TEntriesScr.h"
#include "ui/drivers/TRaceReorderDlg.h"
#include "ui/drivers/TRaceSortDlg.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VisualCheck.h"
#include "ui/main/MainDlg.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/print/TDriverPrintFieldSelectDlg.h"
#include "ui/race/DriversWithoutCrystal.h"
#include "ui/race/TRaceTableScr.h"
#include "ui/results/TResultsModifyDlg.h"
#include "ui/results/TTimesScr.h"

namespace {

constexpr const char* cSource = "Frames\\DriversFrame";

// The finals' name comes from the region strings, so texts that mention them insert this instead
// of a fixed word.
QString Finals() { return QString::fromLatin1(GetRegionString(eRegionString_Finals)); }

// True for the Yes button alone; any other way out of the box counts as a refusal.
bool Confirm(const QString& text)
{
    return ShowMessage(text.toStdString(), "Confirm", MessageButtons_YesNo, MessageIcon_Question) == cMessageYes;
}

}

// Builds the toolbar first because the shortcuts at the end are tied to its buttons, and the
// sub-screens before the callbacks and layouts that use them. Shortcuts given a button name it as
// their last argument; Escape has none.
TDriversScr::TDriversScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("DriversScr");
    MakeToolBar();
    ArchiveSubScreen = new TArchiveSubScr(this);
    DriversSubScr = new TDriversSubScr(this);
    RaceTableScr = new TRaceTableScr(this);
    EntriesScr = new TEntriesScr(this);
    TimesScr = new TTimesScr(this);

    // The member frame reports back in three ways: a member was chosen, its data changed, or a new
    // member is wanted. The lambdas hold this screen's pointer, and the frame is created with this
    // screen as its owner.
    ArchiveSubScreen->SetCallbacks([this](uint16_t member) { OnMemberSelected(member); },
                                   [this] { OnScreenDataChanged(); }, [this] { OnNewMemberRequested(); });
    ArchiveSubScreen->SetMeetingMode(true);
    RaceTableScr->SetMemberSelectedCallback([this](uint16_t member) { OnMemberSelected(member); });
    // A booking made in the race table itself does not pass through BookIn, so the totals are
    // redrawn from here.
    RaceTableScr->SetMemberBookedCallback([this] { ShowEntries(); });
    // The list knows nothing of the meeting: it reports the chosen member, hands over the Delete
    // key, which unbooks here, and asks for its members in a given order.
    DriversSubScr->SetCallbacks([this](uint16_t member) { OnMemberSelected(member); },
                                [this] { RunCommand([this] { Unbook(); }); },
                                [this](uint8_t order, std::vector<ArchiveMember*>& members) {
                                    GetMembersInOrder(order, members);
                                });

    // Both pages lie in the same grid cell, so the one switched to takes the place of the other
    // and the rest of the screen keeps its layout.
    auto* pages = new QGridLayout;
    pages->addWidget(DriversSubScr, 0, 0);
    pages->addWidget(RaceTableScr, 0, 0);
    auto* body = new QHBoxLayout;
    auto* member = new QVBoxLayout;
    member->addWidget(ArchiveSubScreen, 0, Qt::AlignTop);
    member->addWidget(TimesScr, 1, Qt::AlignLeft);
    // The totals stand below the page rather than beside it, which leaves the page room for a list's
    // or race table's every column.
    auto* side = new QVBoxLayout;
    side->addLayout(pages, 1);
    side->addWidget(EntriesScr, 0, Qt::AlignLeft);
    body->addLayout(member);
    body->addLayout(side, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);

    AddShortcut("Cancel1", QKeySequence(Qt::Key_Escape), [this] { Cancel(); });
    AddShortcut("BookDriverIn1", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { BookIn(); }, BookInBtn);
    AddShortcut("UnbookDriver1", QKeySequence(Qt::CTRL | Qt::Key_U), [this] { Unbook(); }, UnbookBtn);
    AddShortcut("NewArchiveNo1", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { OnNewMemberRequested(); },
                NewMemberBtn);
    AddShortcut("List1", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { ShowListPage(); }, ListButton);
    AddShortcut("Table1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ShowTablePage(); }, RaceTableBtn);
    AddShortcut("Sort1", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { SortRaces(); }, SortRacesBtn);
    AddShortcut("Print1", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintRaceList(); }, PrintBtn);
    AddShortcut("SaveAll1", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveAllCommand(); }, SaveAllBtn);
    // No member is chosen yet, so there is nothing to book or unbook. The toolbar stays off until
    // OnScreenShown turns it on.
    SetBookButtons(false, false);
    ToolBar1->setEnabled(false);
}

// Creates each button and connects its command. On the buttons with a menu, a click on the button
// itself runs the same command as the menu's first entry.
void TDriversScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    SaveAllBtn = MakeButton(ToolBar1, "SaveAllBtn", "&Save All", "Saves all unsaved data");
    SaveAllBtn->setEnabled(false);
    ConnectCommand(SaveAllBtn, [this] { SaveAllCommand(); });
    BookInBtn = MakeButton(ToolBar1, "BookInBtn", "&Book", "Books the current driver into the meeting");
    ConnectCommand(BookInBtn, [this] { BookIn(); });
    UnbookBtn = MakeListButton(ToolBar1, "UnbookBtn", "&Unbook", "Removes the current driver from the meeting");
    // The click handler wraps its command in RunCommand itself, while the menu entries are
    // connected through ConnectCommand.
    UnbookBtn->SetClickHandler([this] { RunCommand([this] { Unbook(); }); });
    QAction* unbook = UnbookBtn->menu()->addAction("&Unbook");
    unbook->setToolTip("Removes the current driver from the meeting");
    ConnectCommand(unbook, [this] { Unbook(); });
    QAction* modify = UnbookBtn->menu()->addAction("Modify Results");
    modify->setObjectName("ModifyResults1");
    modify->setToolTip("Allows results to be modified and penalties to be issued");
    ConnectCommand(modify, [this] { ModifyResults(); });
    NewMemberBtn = MakeButton(ToolBar1, "NewMemberBtn", "&New", "Creates a new member");
    ConnectCommand(NewMemberBtn, [this] { OnNewMemberRequested(); });

    ListButton = MakeButton(ToolBar1, "ListButton", "&List", "Displays all drivers as a list");
    RaceTableBtn = MakeButton(ToolBar1, "RaceTableBtn", "&Table", "Displays drivers in their races");
    // A QButtonGroup is exclusive by default, so checking List unchecks Table and the other way
    // round. ShowListPage and ShowTablePage rely on this when they check only their own button.
    auto* pages = new QButtonGroup(this);
    for (QToolButton* button : {ListButton, RaceTableBtn}) {
        button->setCheckable(true);
        pages->addButton(button);
    }
    // Matches OnScreenShown, which opens the list when no page has been chosen yet.
    ListButton->setChecked(true);
    ConnectCommand(ListButton, [this] { ShowListPage(); });
    ConnectCommand(RaceTableBtn, [this] { ShowTablePage(); });

    SortRacesBtn = MakeListButton(ToolBar1, "SortRacesBtn", "S&ort", "Sorts the drivers into races");
    SortRacesBtn->SetClickHandler([this] { RunCommand([this] { SortRaces(); }); });
    ConnectCommand(SortRacesBtn->menu()->addAction("S&ort Races"), [this] { SortRaces(); });
    ConnectCommand(SortRacesBtn->menu()->addAction("Reorder Races"), [this] { ReorderRaces(); });

    PrintBtn = MakeListButton(ToolBar1, "PrintBtn", "&Print", "Prints a race list");
    PrintBtn->SetClickHandler([this] { RunCommand([this] { PrintRaceList(); }); });
    QAction* raceList = PrintBtn->menu()->addAction("&Print Race List");
    raceList->setToolTip("Prints a race list");
    ConnectCommand(raceList, [this] { PrintRaceList(); });
    QAction* labels = PrintBtn->menu()->addAction("Print Envelope Labels");
    labels->setToolTip("Prints envelope labels");
    ConnectCommand(labels, [this] { PrintEnvelopeLabels(); });
    QAction* driverList = PrintBtn->menu()->addAction("Print Alphabetical Driver List");
    driverList->setToolTip("Prints an alphabetical list of drivers");
    ConnectCommand(driverList, [this] { PrintDriverList(); });
}

// Returns to the page that was current when the screen was left, or opens the list the first time.
// The times page is then set to the member still in the member frame, and the search field gets
// the focus if it exists and can be used.
void TDriversScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    ToolBar1->setEnabled(true);
    if (TVantrelBaseScr* page = GetCurrentSubScreen())
        ShowScreen(page);
    else
        SwitchSubScreen(DriversSubScr);
    ShowScreen(EntriesScr);
    ShowScreen(ArchiveSubScreen);
    ShowScreen(TimesScr);
    TimesScr->ShowDriver(ArchiveSubScreen->GetArchiveNumber());
    if (QWidget* search = ArchiveSubScreen->findChild<QWidget*>("SearchEdit"); search && search->isEnabled())
        search->setFocus();
}

void TDriversScr::OnScreenHidden() { ToolBar1->setEnabled(false); }

// Called when the member frame has changed data. Only the visible page is redrawn: the race table
// for its selected race, or the list for its selected row. The totals and times follow in either
// case.
void TDriversScr::OnScreenDataChanged()
{
    CheckOnVisualThread(cSource);
    if (RaceTableScr->isVisible())
        RaceTableScr->ShowRaceInfo(RaceTableScr->GetSelectedRace());
    else if (DriversSubScr->isVisible())
        DriversSubScr->RefreshSelectedDriver();
    ShowEntries();
    // Results given in the member frame, an unknown transponder's, show at once.
    TimesScr->ShowDriver(ArchiveSubScreen->GetArchiveNumber());
}

void TDriversScr::ShowEntries() { EntriesScr->OnScreenShown(); }

// A field being edited is stored, and the frame's search field can take the focus back afterwards.
void TDriversScr::FocusMemberFrame()
{
    // Storing happens because the edited field loses the focus, which is why BookIn and Unbook
    // call this before they read anything from the frame.
    if (ArchiveSubScreen->isVisible())
        ArchiveSubScreen->setFocus();
}

// The two buttons are switched differently: Book is a plain tool button, whereas Unbook is a list
// button with its own Grey and Ungrey.
void TDriversScr::SetBookButtons(bool book, bool unbook)
{
    BookInBtn->setEnabled(book);
    unbook ? UnbookBtn->Ungrey() : UnbookBtn->Grey();
}

// The one place where a chosen member reaches the other parts of the screen; 0 clears the choice.
// For a member that the frame could show, exactly one of the two buttons is on: if member 12 is
// booked, Book is off and Unbook is on.
void TDriversScr::OnMemberSelected(uint16_t member)
{
    CheckOnVisualThread(cSource);
    // When the list itself reported the member, this selects the same row again. SelectDriver does
    // not call back, so the two methods cannot go round in a circle.
    if (DriversSubScr->isVisible())
        DriversSubScr->SelectDriver(member);
    const bool shown = ArchiveSubScreen->ShowMember(member);
    TimesScr->ShowDriver(member);
    if (member != 0 && shown) {
        const bool booked = gMeeting.IsDriverBooked(member);
        SetBookButtons(!booked, booked);
    } else {
        SetBookButtons(false, false);
    }
}

// Takes the list off its current driver and puts the member frame into entry of a new member. If
// NewMember fails, the message is shown and the times and buttons stay as they were.
void TDriversScr::OnNewMemberRequested()
{
    CheckOnVisualThread(cSource);
    DriversSubScr->SelectBlankRow();
    try {
        ArchiveSubScreen->NewMember();
    } catch (const VantrelException& e) {
        e.Show();
        return;
    }
    // The times page still showed the driver last selected, in the list or the race table.
    TimesScr->ShowDriver(0);
    // Book alone makes sense here: the new member is not in the meeting, and BookIn adds it to the
    // archive on the way.
    SetBookButtons(true, false);
}

// Books the member in the frame with the paid mark, crystal and transponder entered there. Race
// and slot come from the race table's selection, whichever page is showing. An exception skips the
// remaining steps, so a failed AddDriver leaves totals and pages unchanged.
void TDriversScr::BookIn()
{
    CheckOnVisualThread(cSource);
    FocusMemberFrame();
    const uint16_t member = ArchiveSubScreen->GetArchiveNumber();
    if (member == 0)
        return;
    const bool paid = ArchiveSubScreen->GetPaid();
    const uint8_t crystal = ArchiveSubScreen->GetCurrentCrystal();
    const uint32_t transponder = ArchiveSubScreen->GetMeetingTransponder();
    const uint8_t race = RaceTableScr->GetSelectedRace();
    const uint8_t slot = RaceTableScr->GetSelectedSlot();
    try {
        // The archive comes first: the list reads name and class from there, and would write the
        // deleted-member name for a number the archive does not hold.
        if (ArchiveSubScreen->IsNewMember())
            ArchiveSubScreen->AddMember();
        // AddDriver returns the meeting's own driver, and the race table is drawn from that rather
        // than from the values passed in.
        const Driver& booked = gMeeting.AddDriver(Driver(member, paid, race, slot, crystal, transponder));
        ShowEntries();
        if (GetCurrentSubScreen() == DriversSubScr) {
            DriversSubScr->AddDriver(member);
            // The list has just turned its blank row into this driver and added a new one below.
            // Choosing 0 moves the selection to the new blank row and turns both buttons off,
            // ready for the next booking.
            OnMemberSelected(0);
        } else {
            RaceTableScr->ShowDriver(booked);
        }
    } catch (const DuplicateMemberException&) {
        // The operator declined to create a member like an existing one.
    } catch (const VantrelException& e) {
        e.Show();
    }
}

// Removes the member in the frame from the meeting, then from the totals and the current page.
void TDriversScr::Unbook()
{
    CheckOnVisualThread(cSource);
    FocusMemberFrame();
    const uint16_t member = ArchiveSubScreen->GetArchiveNumber();
    if (member == 0)
        return;
    try {
        const Driver& driver = gMeeting.GetDriver(member);
        // Race and slot are copied before RemoveDriver, because the reference must not be used
        // once the driver is gone and ClearCell still needs both.
        const uint8_t race = driver.GetRace();
        const uint8_t slot = driver.GetCarNo();
        gMeeting.RemoveDriver(member);
        ShowEntries();
        if (GetCurrentSubScreen() == DriversSubScr) {
            // The list reports the member of the row that becomes current after the removal, and
            // that report runs OnMemberSelected. The race table branch has to make that call
            // itself.
            DriversSubScr->RemoveDriver(member);
        } else {
            OnMemberSelected(0);
            RaceTableScr->ClearCell(race, slot);
        }
    } catch (const VantrelException& e) {
        e.Show();
    }
}

// Turns the meeting's sort state into the phase to sort, asking the operator where finals would be
// sorted early or again.
uint8_t TDriversScr::AskWhatToSort()
{
    switch (gMeeting.GetSortState()) {
    case SortState_SortHeats:
        return MeetingPhase_Qualifying;
    case SortState_SortFinals:
        return MeetingPhase_Finals;
    case SortState_QualifyingIncomplete: {
        // One arg call fills both places, since QString replaces each occurrence of the same
        // marker.
        const QString text = QString("Qualifying is not complete. Sort the %1 anyway?\nYes = Sort %1.\nNo = Re-sort Heats.\n")
                                 .arg(Finals());
        const int answer =
            ShowMessage(text.toStdString(), "Skip remaining races?", MessageButtons_YesNoCancel, MessageIcon_Question);
        // Yes sorts the finals, No sorts the heats again, and Cancel or any other answer gives 0,
        // which ends the sort.
        return answer == cMessageYes ? MeetingPhase_Finals : answer == cMessageNo ? MeetingPhase_Qualifying : 0;
    }
    case SortState_FinalsUnderWay:
        return Confirm(QString("Are you sure you want to re-sort the %1?").arg(Finals())) ? MeetingPhase_Finals : 0;
    case SortState_NoQualifyingRounds:
        return Confirm(QString("There are no Qualifying rounds to run. Go straight to %1?").arg(Finals()))
                   ? MeetingPhase_Finals
                   : 0;
    // In any other state there is nothing to sort, and the command ends without a message.
    default:
        return 0;
    }
}

// The sort's dialog, its progress and its boxes each take the window for a while.
void TDriversScr::SortRaces()
{
    CheckOnVisualThread(cSource);
    SortRacesThroughDialog();
    // Runs however the inner method ended, including its early returns when the operator cancels
    // or the sort fails.
    TakeWindowBack();
}

// Asks for the phase, prepares the dialog for it, sorts once the operator confirms, then shows the
// result. A failure up to and including the sort is reported and ends the command, so the race
// table and the crystal message appear only after a completed sort.
void TDriversScr::SortRacesThroughDialog()
{
    try {
        const uint8_t phase = AskWhatToSort();
        if (phase == 0)
            return;
        phase == MeetingPhase_Finals ? RaceSortDlg->PrepareForFinals() : RaceSortDlg->PrepareForHeats();
        RaceSortDlg->exec();
        if (!RaceSortDlg->IsConfirmed())
            return;
        gMeeting.SortRaces();
    } catch (const VantrelException& e) {
        e.Show();
        return;
    }
    try {
        // The race table needs refilling if it is already the current page; otherwise switching to
        // it brings it up.
        if (GetCurrentSubScreen() == RaceTableScr)
            RaceTableScr->FillRaceTable();
        else
            ShowTablePage();
    } catch (const VantrelException&) {
        // The races are sorted; only their showing failed.
    }
    std::vector<Driver*> withoutCrystal;
    // Asked after the sort, as the list concerns the races just made, and outside the try block
    // above so that a failed display does not suppress it.
    gMeeting.GetDriversLeftWithoutCrystal(withoutCrystal);
    TellDriversWithoutCrystal(withoutCrystal);
}

// The window manager need not give the window back once a dialog has closed, and the window's keys go
// nowhere until it has it: the screen asks for it once the dialog's closing has been dealt with, unless
// another dialog has opened by then, and the window's focus, inside the screen, comes back with it.
void TDriversScr::TakeWindowBack()
{
    // A zero timer fires only when control is back in the event loop. Giving this screen as
    // context cancels the call if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!QApplication::activeModalWidget())
            activateWindow();
    });
}

// Lets the operator put the races in another order and hands that order to the meeting. Cancelling
// leaves everything as it was.
void TDriversScr::ReorderRaces()
{
    CheckOnVisualThread(cSource);
    RaceReorderDlg->exec();
    if (!RaceReorderDlg->IsConfirmed())
        return;
    uint8_t order[Meeting::cMaxNoOfRaces];
    // Entries that GetRaceOrder does not write stay cNone instead of holding stray values from the
    // stack.
    std::fill(std::begin(order), std::end(order), Meeting::cNone);
    RaceReorderDlg->GetRaceOrder(order);
    try {
        gMeeting.ReorderRaces(order);
        if (GetCurrentSubScreen() == RaceTableScr)
            RaceTableScr->OnScreenShown();
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TDriversScr::ShowListPage()
{
    SwitchSubScreen(DriversSubScr);
    // The shortcut and BookIn's neighbours call this without a click on the button, so the button
    // is checked here; the group then unchecks Table.
    ListButton->setChecked(true);
    ArchiveSubScreen->EnterSearchMode();
    if (QWidget* search = ArchiveSubScreen->findChild<QWidget*>("SearchEdit"); isVisible() && search->isEnabled())
        search->setFocus();
}

void TDriversScr::ShowTablePage()
{
    SwitchSubScreen(RaceTableScr);
    RaceTableBtn->setChecked(true);
}

// Gives up the current choice: the list, if visible, goes to its blank row and both booking
// buttons go off.
void TDriversScr::Cancel() { OnMemberSelected(0); }

// Notes the focused widget before saving and gives it the focus again afterwards, provided it is
// still enabled and visible.
void TDriversScr::SaveAllCommand()
{
    QWidget* focused = QApplication::focusWidget();
    SaveAll();
    if (focused && focused->isEnabled() && focused->isVisible())
        focused->setFocus();
}

void TDriversScr::PrintRaceList()
{
    ShowingOutputErrors([] { return gMeetingReports.PrintRaceList(OutputTarget(OutputKind_Printer, nullptr, 1)); });
}

void TDriversScr::PrintEnvelopeLabels()
{
    ShowingOutputErrors(
        [] { return gMeetingReports.PrintEnvelopeLabels(OutputTarget(OutputKind_Printer, nullptr, 1)); });
}

void TDriversScr::PrintDriverList()
{
    if (DriverPrintFieldSelectDlg->exec() != QDialog::Accepted)
        return;
    // The dialog is a global object that outlives exec, so the chosen fields can still be read
    // from it after it has closed.
    ShowingOutputErrors([] {
        return gMeetingReports.PrintDriverList(OutputTarget(OutputKind_Printer, nullptr, 1),
                                               DriverPrintFieldSelectDlg->GetFieldSet());
    });
}

void TDriversScr::ModifyResults()
{
    CheckOnVisualThread(cSource);
    const uint16_t member = ArchiveSubScreen->GetArchiveNumber();
    if (member == 0)
        return;
    try {
        ResultsModifyDlg->ShowForDriver(gMeeting.GetDriver(member));
    } catch (const VantrelException& e) {
        e.Show();
    }
    // Runs after a failure too, so the times page is brought up to date whatever the dialog did.
    TimesScr->ShowDriver(member);
}

// Supplies the list's rows. The meeting decides the order and the archive supplies the members:
// with drivers 12, 40 and 7, and 40 gone from the archive, the result is 12 and 7. The pointers
// refer to the archive's members and give the caller no ownership.
void TDriversScr::GetMembersInOrder(uint8_t order, std::vector<ArchiveMember*>& members) const
{
    std::vector<Driver*> drivers;
    gMeeting.ListDrivers(order, drivers, Meeting::cNone, Meeting::cNone, Meeting::cNone);
    members.clear();
    for (const Driver* driver : drivers)
        if (gArchive.MemberExists(driver->GetMemberNumber()))
            members.push_back(&gArchive.GetMember(driver->GetMemberNumber()));
}
