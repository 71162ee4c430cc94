/*
 * Joins the member frame, the member list and the name tables to the global archive. Tool bar,
 * menu and shortcuts lead to the same methods; those that replace or save the archive first commit
 * the field being edited, then act on it, and those that replace it refresh the screen afterwards.
 * Going the other way, the archive reports through two static callbacks, which find the screen by
 * pArchiveScreen and do nothing to it while that is null. The buttons for adding and deleting
 * follow the member shown, most others whether an archive is loaded.
 */
#include "ui/archive/TArchiveScr.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/seeding/DriverOrder.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/ModelPrintHooks.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/threads/VisualThread.h"
#include "ui/archive/ArchiveFileDialogs.h"
#include "ui/archive/TArchiveDetailsScr.h"
#include "ui/drivers/TDriversSubScr.h"
#include "ui/kit/SaveNotDone.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VisualCheck.h"
#include "ui/main/MainDlg.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/print/TArchivePrintDlg.h"

// The archive's callbacks carry no object, so this is how they reach the screen. It is set as the
// constructor's last step, when all the buttons and frames they use exist.
TArchiveScr* pArchiveScreen = nullptr;

namespace {

constexpr const char* cSource = "Frames\\ArchiveFrame";

}

TArchiveScr::TArchiveScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ArchiveScr");
    // Comes first because MakeShortcuts and DisableControls use the buttons made here.
    MakeToolBar();
    ArchiveSubScreen = new TArchiveSubScr(this);
    ArchiveSubScreen->SetHeading("Member Details:");
    DriversSubScr = new TDriversSubScr(this);
    DriversSubScr->SetHeading("Archive Members:");
    ArchiveDetailsScr = new TArchiveDetailsScr(this);
    // Neither frame knows the other: a member picked in either comes back to ShowMember, which
    // brings both into line.
    ArchiveSubScreen->SetCallbacks([this](uint16_t member) { ShowMember(member); },
                                   [this] { OnScreenDataChanged(); }, [this] { NewMember(); });
    DriversSubScr->SetCallbacks([this](uint16_t member) { ShowMember(member); },
                                [this] { RunCommand([this] { DeleteMember(); }); },
                                [this](uint8_t order, std::vector<ArchiveMember*>& members) {
                                    GetMembersSorted(order, members);
                                });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* right = new QVBoxLayout;
    right->addWidget(DriversSubScr, 1);
    right->addWidget(ArchiveDetailsScr);
    auto* body = new QHBoxLayout;
    body->addWidget(ArchiveSubScreen, 0, Qt::AlignTop);
    body->addWidget(line);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);

    MakeShortcuts();
    Archive::SetStateChangedCallback(&TArchiveScr::OnArchiveStateChanged);
    Archive::SetSaveQueryCallback(&TArchiveScr::OnArchiveSaveQuery);
    DisableControls();
    // The state callback reports changes only, so the state at this moment has to be read once.
    gArchive.IsModified() ? UngreySaveButton() : GreySaveButton();
    // Stays off until OnScreenShown, and goes off again in OnScreenHidden.
    ToolBar1->setEnabled(false);
    pArchiveScreen = this;
}

TArchiveScr::~TArchiveScr()
{
    // If a newer screen has taken over the pointer and the callbacks, destroying the older one
    // must leave them alone.
    if (pArchiveScreen == this) {
        pArchiveScreen = nullptr;
        Archive::SetStateChangedCallback(nullptr);
        Archive::SetSaveQueryCallback(nullptr);
    }
}

void TArchiveScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    SaveAllBtn = MakeButton(ToolBar1, "SaveAllBtn", "&Save All", "Saves all unsaved data");
    // SetControlsEnabled does not touch this button, as unsaved data need not be the archive's.
    SaveAllBtn->setEnabled(false);
    ConnectCommand(SaveAllBtn, [] { SaveAll(); });
    ToolBar1->addSeparator();
    NewArchiveBtn = MakeButton(ToolBar1, "NewArchiveBtn", "Ne&w", "Creates a new Archive");
    ConnectCommand(NewArchiveBtn, [this] { NewArchive(); });
    LoadArchiveBtn = MakeButton(ToolBar1, "LoadArchiveBtn", "&Load", "Loads an Archive from a file");
    ConnectCommand(LoadArchiveBtn, [this] { LoadArchiveFromDialog(); });
    MergeArchiveBtn =
        MakeButton(ToolBar1, "MergeArchiveBtn", "Merge", "Merges another Archive into the current Archive");
    ConnectCommand(MergeArchiveBtn, [this] { MergeArchiveFromDialog(); });
    SaveArchiveBtn = MakeListButton(ToolBar1, "SaveArchiveBtn", "Save", "Saves the current Archive");
    SaveArchiveBtn->menu()->setObjectName("SavePopupMenu");
    // A click on the button and the first entry of its menu do the same; the menu adds the two
    // ways of saving elsewhere.
    SaveArchiveBtn->SetClickHandler([this] { RunCommand([this] { SaveArchive(); }); });
    SaveMenuItem = SaveArchiveBtn->menu()->addAction("&Save");
    SaveMenuItem->setToolTip("Saves the current Archive");
    ConnectCommand(SaveMenuItem, [this] { SaveArchive(); });
    QAction* saveAs = SaveArchiveBtn->menu()->addAction("Save &As");
    saveAs->setToolTip("Saves the current Archive to a different file");
    ConnectCommand(saveAs, [this] { SaveArchiveAs(); });
    QAction* saveCsv = SaveArchiveBtn->menu()->addAction("Save As CSV");
    saveCsv->setToolTip("Saves the current Archive to a CSV file");
    ConnectCommand(saveCsv, [this] { SaveArchiveAsCsv(); });
    ToolBar1->addSeparator();
    NewMemberBtn = MakeButton(ToolBar1, "NewMemberBtn", "&New", "Creates a new member");
    ConnectCommand(NewMemberBtn, [this] { NewMember(); });
    AddMemberBtn = MakeButton(ToolBar1, "AddMemberBtn", "&Add", "Adds the current member to the Archive");
    // Turned on by NewMember only, and off again as soon as ShowMember runs.
    AddMemberBtn->setEnabled(false);
    ConnectCommand(AddMemberBtn, [this] { AddMember(); });
    DeleteMemberBtn = MakeButton(ToolBar1, "DeleteMemberBtn", "Dele&te", "Deletes the current member");
    // On only while the frame shows a member that the archive already holds; a new one is not
    // there to be deleted.
    DeleteMemberBtn->setEnabled(false);
    ConnectCommand(DeleteMemberBtn, [this] { DeleteMember(); });
    ToolBar1->addSeparator();
    PrintMemberListBtn =
        MakeListButton(ToolBar1, "PrintMemberListBtn", "&Print", "Prints a list of archive members", false);
    PrintMemberListBtn->SetClickHandler([this] { RunCommand([this] { PrintMemberList(); }); });
}

void TArchiveScr::MakeShortcuts()
{
    AddShortcut("New1", QKeySequence(Qt::CTRL | Qt::Key_W), [this] { NewArchive(); }, NewArchiveBtn);
    AddShortcut("Load1", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LoadArchiveFromDialog(); }, LoadArchiveBtn);
    AddShortcut("SaveAll1", QKeySequence(Qt::CTRL | Qt::Key_S), [] { SaveAll(); }, SaveAllBtn);
    // Escape has no button of its own. Showing member 0 abandons a new member being entered and
    // turns off both Add and Delete.
    AddShortcut("Cancel1", QKeySequence(Qt::Key_Escape), [this] { ShowMember(0); });
    AddShortcut("NewArchiveNo1", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewMember(); }, NewMemberBtn);
    AddShortcut("AddToArchive1", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { AddMember(); }, AddMemberBtn);
    AddShortcut("DeleteFromArchive1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { DeleteMember(); },
                DeleteMemberBtn);
    AddShortcut("PrintMemberList", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintMemberList(); },
                PrintMemberListBtn);
}

QSize TArchiveScr::minimumSizeHint() const
{
    // Takes the larger value in each direction: a base width of 400 becomes 593, one of 700 stays,
    // and the 0 leaves the height as it is.
    return TVantrelBaseScr::minimumSizeHint().expandedTo(QSize(593, 0));
}

void TArchiveScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    ToolBar1->setEnabled(true);
    Refresh();
}

void TArchiveScr::OnScreenHidden() { ToolBar1->setEnabled(false); }

void TArchiveScr::OnScreenDataChanged()
{
    CheckOnVisualThread(cSource);
    // A hidden list is passed over here; Refresh goes through ShowScreen for it when this screen
    // is next shown.
    if (DriversSubScr->isVisible())
        DriversSubScr->RefreshSelectedDriver();
}

void TArchiveScr::Refresh()
{
    CheckOnVisualThread(cSource);
    if (!isVisible())
        return;
    // Comes before the focus step below, which passes over a search field that is disabled.
    gArchive.IsLoaded() ? EnableControls() : DisableControls();
    ShowScreen(ArchiveSubScreen);
    ShowScreen(DriversSubScr);
    ShowScreen(ArchiveDetailsScr);
    // Found by its object name in the member frame. If it is renamed there, findChild returns null
    // and the focus simply no longer moves.
    if (auto* search = ArchiveSubScreen->findChild<QWidget*>("SearchEdit"); search && search->isEnabled())
        search->setFocus();
}

void TArchiveScr::EnableControls() { SetControlsEnabled(true); }

void TArchiveScr::DisableControls() { SetControlsEnabled(false); }

void TArchiveScr::SetControlsEnabled(bool enabled)
{
    // New and Load for archives are left out, since they are the way to get an archive when none
    // is loaded. Add and Delete depend on the member shown instead.
    for (QToolButton* button : {NewMemberBtn, MergeArchiveBtn})
        button->setEnabled(enabled);
    for (TToolListButton* button : {SaveArchiveBtn, PrintMemberListBtn})
        button->setEnabled(enabled);
    enabled ? DriversSubScr->EnableList() : DriversSubScr->DisableList();
    enabled ? ArchiveDetailsScr->EnableControls() : ArchiveDetailsScr->DisableControls();
}

// Brings list, frame and buttons to one member; 0 stands for none.
void TArchiveScr::ShowMember(uint16_t member)
{
    CheckOnVisualThread(cSource);
    if (DriversSubScr->isVisible())
        DriversSubScr->SelectDriver(member);
    const bool shown = ArchiveSubScreen->ShowMember(member);
    AddMemberBtn->setEnabled(false);
    // Member 12 turns Delete on if the frame could show it and off if not; member 0 turns it off
    // in either case.
    DeleteMemberBtn->setEnabled(member != 0 && shown);
}

void TArchiveScr::NewMember()
{
    CheckOnVisualThread(cSource);
    // Tested here as well as by the button's state, because the member frame's callback also leads
    // here.
    if (!gArchive.IsLoaded())
        return;
    // If the frame throws, the lambda ends there and the two buttons keep their state.
    ShowingErrors([this] {
        DriversSubScr->SelectBlankRow();
        ArchiveSubScreen->NewMember();
        AddMemberBtn->setEnabled(true);
        DeleteMemberBtn->setEnabled(false);
    });
}

void TArchiveScr::AddMember()
{
    CheckOnVisualThread(cSource);
    const uint16_t number = ArchiveSubScreen->GetArchiveNumber();
    // The frame has no member to add.
    if (number == 0)
        return;
    try {
        // The archive comes first: the list gets its row only once this has returned without
        // throwing, so a refused member does not appear there.
        ArchiveSubScreen->AddMember();
    } catch (const DuplicateMemberException&) {
        return;  // declined: the frame keeps the new member for correction
    } catch (const VantrelException& e) {
        e.Show();
        return;
    }
    DriversSubScr->AddDriver(number);
    DriversSubScr->SelectBlankRow();
    // Empties the frame for the next entry and turns Add off, so that the same member cannot be
    // added twice by a second click.
    ShowMember(0);
}

void TArchiveScr::DeleteMember()
{
    CheckOnVisualThread(cSource);
    // Read before the deletion, because the list needs the number after the frame has let the
    // member go.
    const uint16_t number = ArchiveSubScreen->GetArchiveNumber();
    if (number == 0 || ArchiveSubScreen->IsNewMember())
        return;
    ShowingErrors([&] {
        // If this throws, the list keeps its row, so it still matches the archive.
        ArchiveSubScreen->DeleteMember();
        DriversSubScr->RemoveDriver(number);
    });
}

void TArchiveScr::GetMembersSorted(uint8_t order, std::vector<ArchiveMember*>& members) const
{
    // A value that is neither of the two named orders falls through to sorting by number.
    if (order == DriverOrder_Name)
        gArchive.ListByName(members);
    else if (order == DriverOrder_ArchiveClass)
        gArchive.ListByClassAndName(members);
    else
        gArchive.ListByNumber(members);
}

void TArchiveScr::TakeFocus()
{
    // Focus is moved only when the screen can take it; CommitEdit runs in either case.
    if (isVisible() && isEnabled())
        setFocus();
    CommitEdit();
}

void TArchiveScr::NewArchive()
{
    CheckOnVisualThread(cSource);
    TakeFocus();
    ShowingErrors([] { gArchive.New(); });
    // Also runs after a refusal, so that the screen shows whatever the archive now holds.
    Refresh();
}

// Does not commit a field being edited. A caller must do that first, as LoadArchiveFromDialog does
// before it opens the chooser.
void TArchiveScr::LoadArchive(const std::string& path)
{
    CheckOnVisualThread(cSource);
    RefreshAfter([&] { gArchive.Load(path.c_str(), true); });
}

void TArchiveScr::LoadArchiveFromDialog()
{
    CheckOnVisualThread(cSource);
    TakeFocus();
    const std::string path = ChooseArchiveToLoad(this);
    if (!path.empty())
        LoadArchive(path);
}

void TArchiveScr::MergeArchive(const std::string& path)
{
    CheckOnVisualThread(cSource);
    RefreshAfter([&] { gArchive.Merge(path.c_str()); });
}

// Runs the change and catches its failure.
void TArchiveScr::RefreshAfter(const std::function<void()>& change)
{
    try {
        change();
    } catch (const VantrelException& e) {
        // A failed load leaves the archive empty, a failed merge part merged: shown so first.
        Refresh();
        e.Show();
        return;
    }
    // Kept outside the try, so that an error from the refresh itself is not taken for a failed
    // change and followed by a second refresh.
    Refresh();
}

void TArchiveScr::MergeArchiveFromDialog()
{
    CheckOnVisualThread(cSource);
    TakeFocus();
    const std::string path = ChooseArchiveToLoad(this);
    if (!path.empty())
        MergeArchive(path);
}

// Saves to the archive's own file and turns to Save As only for the one error that means it has
// none. Other errors are shown and count as not saved.
bool TArchiveScr::SaveArchive()
{
    CheckOnVisualThread(cSource);
    TakeFocus();
    try {
        gArchive.Save();
    } catch (const VantrelException& e) {
        if (e.GetType() == MessageCode_NoFileName)
            return SaveArchiveAs();
        e.Show();
        return false;
    }
    // Asks the archive itself, so a save that ended without an error but left changes behind still
    // counts as not saved.
    return !gArchive.IsModified();
}

bool TArchiveScr::SaveArchiveAs()
{
    CheckOnVisualThread(cSource);
    TakeFocus();
    if (!gArchive.IsLoaded())
        return false;
    const std::string path = ChooseArchiveToSave(this);
    // Cancelling counts as not saved, which AskSaveArchive relies on to keep the changes.
    if (path.empty())
        return false;
    try {
        gArchive.SaveAs(path.c_str());
    } catch (const VantrelException& e) {
        e.Show();
        return false;
    }
    return true;
}

// Hands the writing to the free function of the same name. The call needs its leading :: because
// this method would otherwise hide that function.
void TArchiveScr::SaveArchiveAsCsv()
{
    CheckOnVisualThread(cSource);
    TakeFocus();
    if (!gArchive.IsLoaded())
        return;
    const std::string path = ChooseArchiveCsv(this);
    if (!path.empty())
        ShowingOutputErrors([&] { return ::SaveArchiveAsCsv(OutputTarget(OutputKind_Csv, path.c_str(), 1)); });
}

void TArchiveScr::PrintMemberList()
{
    CheckOnVisualThread(cSource);
    // A printer needs no path, hence the null.
    ArchivePrintDlg->PrintMemberList(OutputTarget(OutputKind_Printer, nullptr, 1));
}

// Returning normally lets the caller go on, and that is also the answer to No. After a Yes, a
// cancelled chooser or a failed save throws instead, which stops whatever was about to replace the
// archive.
void TArchiveScr::AskSaveArchive()
{
    if (ShowMessage("Save the current Archive?", "Confirm", MessageButtons_YesNo, MessageIcon_Question) != cMessageYes)
        return;
    // The changes are not dropped while they are not saved.
    if (!SaveArchive())
        throw SaveNotDone();
}

void TArchiveScr::OnArchiveSaveQuery()
{
    // Without a screen nobody is asked and the caller goes on as if the answer were No.
    if (!pArchiveScreen)
        return;
    CheckOnVisualThread(cSource);
    pArchiveScreen->AskSaveArchive();
}

// Can be called on a worker thread, where widgets must not be touched, so the button change is
// posted. The flag is captured by value because the call has returned by the time it is used.
void TArchiveScr::OnArchiveStateChanged(bool saved)
{
    if (pArchiveScreen)
        VisualThread::Post([saved] {
            // Tested again, as the screen can be destroyed between the posting and the running.
            if (!pArchiveScreen)
                return;
            saved ? pArchiveScreen->GreySaveButton() : pArchiveScreen->UngreySaveButton();
        });
    // Outside the test above: Save All covers more than this screen and is updated without it too.
    if (MainDlg)
        MainDlg->UpdateSaveAllButtons();
}

void TArchiveScr::GreySaveButton()
{
    CheckOnVisualThread(cSource);
    // Only plain saving is withdrawn. The Save As and CSV entries are left as they are, so an
    // unchanged archive can still be written elsewhere.
    SaveArchiveBtn->Grey();
    SaveMenuItem->setEnabled(false);
}

void TArchiveScr::UngreySaveButton()
{
    CheckOnVisualThread(cSource);
    SaveArchiveBtn->Ungrey();
    SaveMenuItem->setEnabled(true);
}
