/*
 * Runs the championship screen: a toolbar and its shortcuts above two pages, details and points,
 * that share one place. Buttons, menu items and keys lead to the same member functions, which work
 * on gChampionship and show its refusals in a box. Refresh brings the controls into line with what
 * is loaded and modified, and does so only while the screen is visible. The championship reports
 * back through two static callbacks that reach the screen by pChampScreen: one shows whether it is
 * saved, the other asks about saving before changes are dropped.
 */
#include "ui/championship/TChampScr.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "output/fields/OutputTarget.h"
#include "platform/qt/FileChooser.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/threads/VisualThread.h"
#include "ui/championship/TChampDetailsScr.h"
#include "ui/championship/TChampPointsScr.h"
#include "ui/championship/TChampSelectDlg.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/SaveNotDone.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VisualCheck.h"
#include "ui/main/MainDlg.h"
#include "ui/meeting/MeetingFileDialogs.h"
#include "ui/members/TMemberFindDlg.h"

// The static callbacks have no other way to the screen. It is null before the constructor ends and
// after the destructor, so they test it before use.
TChampScr* pChampScreen = nullptr;

namespace {

constexpr const char* cSource = "Frames\\ChampFrame";
constexpr const char* cChampFilter = "Vantrel Championship (*.kch)|*.kch";

// The button's drop-down menu, named for the form.
QMenu* NameMenu(TToolListButton* button, const char* menuName)
{
    QMenu* menu = button->menu();
    menu->setObjectName(menuName);
    // A QMenu shows no tooltips for its items by default, and the hints would then appear only as
    // status tips.
    menu->setToolTipsVisible(true);
    return menu;
}

QAction* AddMenuItem(QMenu* menu, const char* caption, const char* hint)
{
    QAction* item = menu->addAction(caption);
    item->setToolTip(hint);
    item->setStatusTip(hint);
    return item;
}

}  // namespace

TChampScr::TChampScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ChampScr");
    // Comes first because the pages' layout, MakeShortcuts and DisableControls all use the toolbar
    // or its buttons.
    MakeToolBar();
    DetailsScr = new TChampDetailsScr(this);
    PointsScr = new TChampPointsScr(this);
    auto* pages = new QGridLayout;
    // Both pages sit in the same cell, so the one shown takes the other's place.
    pages->addWidget(DetailsScr, 0, 0, Qt::AlignLeft);
    pages->addWidget(PointsScr, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(pages, 1);
    MakeShortcuts();
    DisableControls();
    Championship::SetStateChangedCallback(&TChampScr::OnChampionshipStateChanged);
    Championship::SetSaveQueryCallback(&TChampScr::OnChampionshipSaveQuery);
    // Stays off until OnScreenShown. A disabled toolbar disables its buttons too, and they get
    // their own states back when it is enabled.
    ToolBar1->setEnabled(false);
    // Set last, so a callback that comes earlier finds no screen and leaves the unfinished one
    // alone.
    pChampScreen = this;
}

// Only the screen that is still the current one takes the callbacks away. If a second screen has
// registered itself since, deleting the first must not cut it off.
TChampScr::~TChampScr()
{
    if (pChampScreen == this) {
        pChampScreen = nullptr;
        Championship::SetStateChangedCallback(nullptr);
        Championship::SetSaveQueryCallback(nullptr);
    }
}

void TChampScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    SaveAllBtn = MakeButton(ToolBar1, "SaveAllBtn", "&Save All", "Saves all unsaved data");
    SaveAllBtn->setEnabled(false);
    ToolBar1->addSeparator();
    CreateChampBtn = MakeButton(ToolBar1, "CreateChampBtn", "Ne&w", "Creates a new Championship");
    LoadChampBtn = MakeButton(ToolBar1, "LoadChampBtn", "&Load", "Loads a Championship from a file");
    SaveChampBtn = MakeListButton(ToolBar1, "SaveChampBtn", "Save", "Saves the current Championship");
    QMenu* saveMenu = NameMenu(SaveChampBtn, "SavePopupMenu");
    SaveMenuItem = AddMenuItem(saveMenu, "&Save", "Saves the current Championship");
    QAction* saveAs = AddMenuItem(saveMenu, "Save &As", "Saves the Championship to a different file");
    QAction* saveAsWeb = AddMenuItem(saveMenu, "Save As &Web", "Saves the Championship points as HTML");
    QAction* saveAsCsv = AddMenuItem(saveMenu, "Save As CSV", "Saves the Championship points as a CSV file");
    ToolBar1->addSeparator();
    AddPointsBtn = MakeButton(ToolBar1, "AddPointsBtn", "&Add", "Adds points from the current Meeting");
    InsertMemberBtn = MakeListButton(ToolBar1, "InsertMemberBtn", "I&nsert",
                                     "Inserts a member into the current championship table");
    QMenu* editTableMenu = NameMenu(InsertMemberBtn, "EditTableMenu");
    QAction* insert = AddMenuItem(editTableMenu, "I&nsert", "Inserts a member into the current championship table");
    // Shown in the menu; the screen's own Ctrl+N runs it, so the item's key stays within the menu.
    insert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    insert->setShortcutContext(Qt::WidgetShortcut);
    QAction* remove = AddMenuItem(editTableMenu, "Remove", "Removes the selected member from the championship");
    InsertMemberBtn->setEnabled(false);
    ToolBar1->addSeparator();
    DetailsBtn = MakeButton(ToolBar1, "DetailsBtn", "De&tails", "Displays the Championship details");
    PointsBtn = MakeButton(ToolBar1, "PointsBtn", "P&oints", "Displays the Championship points");
    // A button group is exclusive by default, so checking one page's button unchecks the other's.
    auto* pages = new QButtonGroup(this);
    for (QToolButton* button : {DetailsBtn, PointsBtn}) {
        button->setCheckable(true);
        pages->addButton(button);
    }
    DetailsBtn->setChecked(true);
    ToolBar1->addSeparator();
    PrintBtn = MakeButton(ToolBar1, "PrintBtn", "&Print", "Prints the Championship points");

    ConnectCommand(SaveAllBtn, [this] {
        SaveAll();
        Refresh();
    });
    ConnectCommand(CreateChampBtn, [this] { NewChampionship(); });
    ConnectCommand(LoadChampBtn, [this] { LoadChampionshipFromDialog(); });
    // A click on the button itself does the same as the first item of its menu, and
    // InsertMemberBtn works the same way.
    SaveChampBtn->SetClickHandler([this] { RunCommand([this] { SaveChampionship(); }); });
    ConnectCommand(SaveMenuItem, [this] { SaveChampionship(); });
    ConnectCommand(saveAs, [this] { SaveChampionshipAs(); });
    ConnectCommand(saveAsWeb, [this] { SaveChampionshipAsWeb(); });
    ConnectCommand(saveAsCsv, [this] { SaveChampionshipAsCsv(); });
    ConnectCommand(AddPointsBtn, [this] { AddChampionshipPoints(); });
    InsertMemberBtn->SetClickHandler([this] { RunCommand([this] { InsertMember(); }); });
    ConnectCommand(insert, [this] { InsertMember(); });
    ConnectCommand(remove, [this] { RemoveMember(); });
    ConnectCommand(DetailsBtn, [this] { ShowDetailsPage(); });
    ConnectCommand(PointsBtn, [this] { ShowPointsPage(); });
    ConnectCommand(PrintBtn, [this] { PrintTables(); });
}

// The keys run the same functions as the buttons, so a change to a command belongs in its
// function. Save All is the exception: its two calls stand both here and in MakeToolBar and have
// to be changed together.
void TChampScr::MakeShortcuts()
{
    AddShortcut("NewChampionship1", QKeySequence(Qt::CTRL | Qt::Key_W), [this] { NewChampionship(); }, CreateChampBtn);
    AddShortcut("LoadChampionship1", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LoadChampionshipFromDialog(); },
                LoadChampBtn);
    AddShortcut("AddPoints1", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { AddChampionshipPoints(); }, AddPointsBtn);
    AddShortcut("ChampionshipDetails1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ShowDetailsPage(); }, DetailsBtn);
    AddShortcut("ChampionshipPoints1", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { ShowPointsPage(); }, PointsBtn);
    AddShortcut("PrintPoints1", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintTables(); }, PrintBtn);
    AddShortcut(
        "SaveAll1", QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] {
            SaveAll();
            Refresh();
        },
        SaveAllBtn);
    AddShortcut("InsertMember1", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { InsertMember(); }, InsertMemberBtn);
}

void TChampScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    ToolBar1->setEnabled(true);
    Refresh();
}

void TChampScr::OnScreenHidden() { ToolBar1->setEnabled(false); }

// Does nothing while the screen is hidden. Changes made in the meantime are picked up by
// OnScreenShown, which calls this again.
void TChampScr::Refresh()
{
    if (!isVisible())
        return;
    CheckOnVisualThread(cSource);
    gChampionship.IsLoaded() ? EnableControls() : DisableControls();
    // Has to follow EnableControls, which turns this button on for a championship alone. Adding
    // points needs a loaded meeting as well.
    AddPointsBtn->setEnabled(gChampionship.IsLoaded() && gMeeting.IsLoaded());
    ShowSaveState(!gChampionship.IsModified());
    // There is no current page until the first refresh of a visible screen, which opens the
    // details.
    if (TVantrelBaseScr* page = GetCurrentSubScreen())
        ShowScreen(page);
    else
        SwitchSubScreen(DetailsScr);
}

void TChampScr::EnableControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{AddPointsBtn, DetailsBtn, PointsBtn, PrintBtn, SaveChampBtn})
        control->setEnabled(true);
    // Inserting works on the table of the points page, so the button follows that page's button
    // and not just the loaded championship.
    InsertMemberBtn->setEnabled(PointsBtn->isChecked());
    DetailsScr->EnableControls();
    PointsScr->EnableControls();
}

void TChampScr::DisableControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{AddPointsBtn, DetailsBtn, PointsBtn, PrintBtn, SaveChampBtn,
                                                            InsertMemberBtn})
        control->setEnabled(false);
    DetailsScr->DisableControls();
    PointsScr->DisableControls();
}

// Refreshes after a refusal as well, so the controls match whichever championship is there now.
void TChampScr::NewChampionship()
{
    CheckOnVisualThread(cSource);
    try {
        gChampionship.New();
    } catch (const VantrelException& e) {
        e.Show();
    }
    Refresh();
}

// After a failed load the screen is refreshed before the message comes up, so the page behind the
// box already shows what the load has left.
void TChampScr::LoadChampionship(const std::string& path)
{
    CheckOnVisualThread(cSource);
    try {
        gChampionship.Load(path.c_str(), true);
        Refresh();
    } catch (const VantrelException& e) {
        Refresh();
        e.Show();
    }
}

// The leading :: is needed because this member has the same name as the free function and would
// hide it.
void TChampScr::LoadChampionshipFromDialog()
{
    ::LoadChampionshipFromDialog(this);
    Refresh();
}

// True only when the championship was written, which OnChampionshipSaveQuery relies on. One with
// no file name yet goes on to SaveChampionshipAs, so cancelling the file dialog there gives false
// here too.
bool TChampScr::SaveChampionship()
{
    CheckOnVisualThread(cSource);
    try {
        gChampionship.Save();
        return true;
    } catch (const VantrelException& e) {
        if (e.GetType() == MessageCode_NoFileName)
            return SaveChampionshipAs();
        e.Show();
        return false;
    }
}

// False covers three cases: nothing loaded, no file chosen, or a save that failed and has already
// been shown. The caller need not show anything more.
bool TChampScr::SaveChampionshipAs()
{
    CheckOnVisualThread(cSource);
    if (!gChampionship.IsLoaded())
        return false;
    FileChooserRequest request = SaveFileRequest("Save Championship", cChampFilter, "kch", gSettings.GetDataDirectory());
    request.startFile = gChampionship.GetFileName();
    const std::string path = ChooseFile(request, this);
    if (path.empty())
        return false;
    try {
        gChampionship.SaveAs(path.c_str());
        return true;
    } catch (const VantrelException& e) {
        e.Show();
        return false;
    }
}

// The file is chosen first. OutputTables then checks that a championship is loaded and may ask
// which tables to write, so a cancel there still leaves nothing written. The path outlives that
// call, which keeps the pointer given to the target valid.
void TChampScr::WriteTablesToFile(const char* title, const char* filter, const char* suffix, uint8_t kind)
{
    CheckOnVisualThread(cSource);
    const std::string path = ChooseFile(SaveFileRequest(title, filter, suffix, gSettings.GetDataDirectory()), this);
    if (!path.empty())
        PointsScr->OutputTables(OutputTarget(kind, path.c_str()));
}

void TChampScr::SaveChampionshipAsWeb()
{
    WriteTablesToFile("Save As Web", "Web Page (*.htm; *.html)|*.htm;*.html", "htm", OutputKind_Html);
}

void TChampScr::SaveChampionshipAsCsv() { WriteTablesToFile("Save As CSV", "CSV File (*.csv)|*.csv", "csv", OutputKind_Csv); }

void TChampScr::PrintTables()
{
    CheckOnVisualThread(cSource);
    PointsScr->OutputTables(OutputTarget(OutputKind_Printer));
}

void TChampScr::AddChampionshipPoints()
{
    CheckOnVisualThread(cSource);
    if (ChampSelectDlg->exec() != QDialog::Accepted)
        return;
    // Empty means the points were refused, and the last update's word stays in the status bar. An
    // empty list means they were added with nobody passed over, and TellPassedOver then withdraws
    // that word.
    std::optional<std::vector<uint16_t>> passedOver;
    try {
        // The round is checked whole: narrowed first, 257 would have gone to round 1.
        const int round = ChampSelectDlg->GetRoundIndex();
        // The index counts from 0 and the error from 1, so index -1 is reported as 0. Adding 1LL
        // works in 64 bits, so even the largest int does not overflow.
        if (round < 0 || round >= Championship::cMaxNoOfRounds)
            throw InvalidValueException("round number", Clamped32(round + 1LL));
        passedOver = gChampionship.AddRoundPoints(static_cast<uint8_t>(round), ChampSelectDlg->GetUpdateAbilities(),
                                                  ChampSelectDlg->GetMultiLegMode());
    } catch (const VantrelException& e) {
        e.Show();
    }
    // The page is shown again after a refusal too, and before the box of TellPassedOver opens.
    if (TVantrelBaseScr* page = GetCurrentSubScreen())
        ShowScreen(page);
    if (passedOver)
        TellPassedOver(*passedOver);
}

// In a box over the points added, and in the status bar, which keeps it once the box is gone; the
// next update's word takes the place of this one's.
void TChampScr::TellPassedOver(const std::vector<uint16_t>& passedOver)
{
    // Withdrawing needs the very text that was shown, so this comes before passedOverText is
    // overwritten.
    StatusMessageSink::Withdraw(passedOverText.c_str(), "");
    passedOverText = passedOver.empty() ? "" : Championship::PassedOverText(passedOver);
    if (passedOverText.empty())
        return;
    StatusMessageSink::Show(passedOverText.c_str());
    ShowMessage(passedOverText + ".", "Information", MessageButtons_Ok, MessageIcon_Information);
}

bool TChampScr::OnPointsPage() const { return GetCurrentSubScreen() == PointsScr; }

// The button, the menu item and Ctrl+N all end here, so the page and the button's state are
// checked here and not in each of them.
void TChampScr::InsertMember()
{
    CheckOnVisualThread(cSource);
    if (!OnPointsPage() || !InsertMemberBtn->isEnabled())
        return;
    if (MemberFindDlg->exec() != QDialog::Accepted)
        return;
    // The dialog can be accepted with no member found, which it gives as -1. Narrowed unchecked,
    // that would become member 65535.
    if (const int member = MemberFindDlg->GetMemberNumber(); member != -1)
        PointsScr->AddMember(static_cast<uint16_t>(member));
}

// Does nothing on the details page, where the user sees no selected row that could be removed.
void TChampScr::RemoveMember()
{
    CheckOnVisualThread(cSource);
    if (OnPointsPage())
        PointsScr->RemoveSelectedMember();
}

// The shortcut comes here as well as the button, so the enabled state is checked first: with no
// championship loaded both page buttons are off.
void TChampScr::ShowDetailsPage()
{
    CheckOnVisualThread(cSource);
    if (!DetailsBtn->isEnabled())
        return;
    SwitchSubScreen(DetailsScr);
    // After a shortcut no click has checked the button, so it is done here, and the group unchecks
    // the other one. Refresh later reads the points button's state through EnableControls.
    DetailsBtn->setChecked(true);
    InsertMemberBtn->setEnabled(false);
}

void TChampScr::ShowPointsPage()
{
    CheckOnVisualThread(cSource);
    if (!PointsBtn->isEnabled())
        return;
    PointsBtn->setChecked(true);
    SwitchSubScreen(PointsScr);
    InsertMemberBtn->setEnabled(true);
}

// Only the plain Save goes off when there is nothing to save. Save As and the two exports in the
// same menu keep their state, since a saved championship can still be copied or exported.
void TChampScr::ShowSaveState(bool saved)
{
    SaveMenuItem->setEnabled(!saved);
    saved ? SaveChampBtn->Grey() : SaveChampBtn->Ungrey();
}

void TChampScr::OnChampionshipStateChanged(bool saved)
{
    // The button is changed by a call posted to the visual thread. The screen may be deleted
    // before that call runs, so the pointer is tested again inside it.
    if (pChampScreen)
        VisualThread::Post([saved] {
            if (pChampScreen)
                pChampScreen->ShowSaveState(saved);
        });
    // The callback can come while there is no main window.
    if (MainDlg)
        MainDlg->UpdateSaveAllButtons();
}

// Returning lets the caller go on, so answering No gives up the changes, and with no screen there
// is nobody to ask. Throwing is the way to hold the caller back. It runs at once and is not
// posted, because the caller needs the answer.
void TChampScr::OnChampionshipSaveQuery()
{
    if (!pChampScreen)
        return;
    CheckOnVisualThread(cSource);
    if (ShowMessage("Save the current Championship?", "Confirm", MessageButtons_YesNo, MessageIcon_Question) != cMessageYes)
        return;
    // The changes are not dropped while they are not saved.
    if (!pChampScreen->SaveChampionship())
        throw SaveNotDone();
}
