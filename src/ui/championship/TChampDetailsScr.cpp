/*
 * Edits the details of the global championship. Refresh copies the model into the controls, and
 * the handlers write each change back through Store, which shows a refusal. Two flags keep these
 * directions apart: filling marks changes made by the code, which raise the same signals as the
 * operator's, and committing stops a handler from being entered again while it stores. Rounds and
 * points are read back after each attempt, so a refused number gives way to the one in force. The
 * points table lists named classes only, so each row carries its class index with it.
 */
#include "ui/championship/TChampDetailsScr.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/settings/RegionStrings.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/FileFunctions.h"
#include "runtime/helpers/TextFunctions.h"
#include "ui/championship/TSelectMemberTypesDlg.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/DigitCellDelegate.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/meeting/MeetingFileDialogs.h"

namespace {

constexpr const char* cSource = "Frames\\ChampDetailsFrame";
// Column 0 is the class name, 1 the overall points, and 2 to 5 the formulas F1 to F4.
constexpr int cOverallColumn = 1;
constexpr int cColumns = 6;

QString Term(int term) { return QText(GetRegionString(term)); }

QCheckBox* MakeLeftCaptionCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    // Puts the box to the right of its caption, in line with the labelled fields.
    check->setLayoutDirection(Qt::RightToLeft);
    return check;
}

// Rows here count the heading as row 0, while the table's items start below it, so row 1 is item
// row 0. The class index comes from the first cell, since unnamed classes have no row. A missing
// cell gives class 0.
int ClassOfRow(const TVantrelStringGrid* grid, int row)
{
    const QTableWidgetItem* first = grid->item(row - 1, 0);
    return first ? first->data(Qt::UserRole).toInt() : 0;
}

}

TChampDetailsScr::TChampDetailsScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ChampDetailsScr");
    MakeControls();
    ConnectHandlers();
}

void TChampDetailsScr::MakeControls()
{
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setObjectName("DescriptionEdit");
    // Stops the typing at the length the championship can hold.
    DescriptionEdit->setMaxLength(static_cast<int>(Championship::cMaxDescriptionLength));
    SetEnterRunsExit(DescriptionEdit);
    ArchiveFileEdit = MakeFileLabel(this, "ArchiveFileEdit");
    SelectArchiveBtn = new QPushButton("Change Archive...", this);
    SelectArchiveBtn->setObjectName("SelectArchiveBtn");
    SelectArchiveBtn->setToolTip("Selects the Archive to use for this Championship");
    RoundsEdit = MakeNumberEdit(this, "RoundsEdit", 2);
    CountRoundsEdit = MakeNumberEdit(this, "CountRoundsEdit", 2);
    PointsForBox = new QComboBox(this);
    PointsForBox->setObjectName("PointsForBox");
    TQPointCheck = MakeLeftCaptionCheck(this, "TQPointCheck", "Extra Point For TQ?");
    // The caption contains a regional term and is filled in by SetRegionalCaptions, as are the
    // entries of PointsForBox.
    AFinalWinPointCheck = MakeLeftCaptionCheck(this, "AFinalWinPointCheck", QString());
    TieBreakBox = new QComboBox(this);
    TieBreakBox->setObjectName("TieBreakBox");
    // The position in the list is the value stored by SetTieBreak, so entries must not be
    // reordered.
    TieBreakBox->addItems({"None", "Countback", "Best Points"});
    PointsForMembersEdit = MakeFileLabel(this, "PointsForMembersEdit");
    SelectMemberTypesBtn = new QPushButton("Change...", this);
    SelectMemberTypesBtn->setObjectName("SelectMemberTypesBtn");

    // No fixed columns and one fixed row, the heading, which is why rows of data start at 1.
    TablesGrid = new TVantrelStringGrid(this, "TablesGrid", 0, 1);
    TablesGrid->SetColumns({{"Class Name", 120},
                            {"Overall", 50, {"250"}},
                            {"F1", 40, {"250"}},
                            {"F2", 40, {"250"}},
                            {"F3", 40, {"250"}},
                            {"F4", 40, {"250"}}});
    // The heading and one row for a class; RebuildClassRows adds more as needed.
    TablesGrid->SetRowCount(2);
    TablesGrid->verticalHeader()->hide();
    TablesGrid->verticalHeader()->setDefaultSectionSize(RowHeight(TablesGrid, 16));
    TablesGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TablesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TablesGrid->setTabKeyNavigation(true);
    TablesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TablesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int col = cOverallColumn; col < cColumns; ++col)
        TablesGrid->setItemDelegateForColumn(col, new DigitCellDelegate(TablesGrid, {}));
    // Has to follow SetColumns, as the width depends on the columns.
    TablesGrid->setFixedWidth(ScrolledGridWidth(TablesGrid));

    auto* form = new QGridLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    // Lays out one line of the form and moves on to the next. A control alone spans columns 1 and
    // 2; with a second one beside it, it keeps to column 1. A null caption marks a check box,
    // which has its own. Labels are collected so that SetControlsEnabled can dim them.
    const auto add = [&](const char* caption, QWidget* control, QWidget* beside = nullptr) {
        if (caption) {
            labels.push_back(new QLabel(caption, this));
            form->addWidget(labels.back(), row, 0);
            form->addWidget(control, row, 1, 1, beside ? 1 : 2, Qt::AlignLeft);
        } else {
            // A check box with its caption on the left starts where the labels do.
            form->addWidget(control, row, 0, 1, 2, Qt::AlignLeft | Qt::AlignAbsolute);
        }
        if (beside)
            form->addWidget(beside, row, 2, Qt::AlignLeft);
        ++row;
    };
    add("Description:", DescriptionEdit);
    DescriptionEdit->setMinimumWidth(360);
    add("Archive:", ArchiveFileEdit, SelectArchiveBtn);
    add("Number Of Rounds:", RoundsEdit);
    add("Rounds To Count:", CountRoundsEdit);
    add("Points For:", PointsForBox);
    add(nullptr, TQPointCheck);
    add(nullptr, AFinalWinPointCheck);
    add("Tie Break:", TieBreakBox);
    add("Points For:", PointsForMembersEdit, SelectMemberTypesBtn);
    // Placed by hand, because the label belongs at the top of a tall row. As row is not advanced,
    // it still names the table's row when the spare height is given to it below.
    labels.push_back(new QLabel("Points For Each Class:", this));
    form->addWidget(labels.back(), row, 0, Qt::AlignTop);
    form->addWidget(TablesGrid, row, 1, 1, 2, Qt::AlignLeft);
    form->setRowStretch(row, 1);
    form->setColumnStretch(3, 1);
}

void TChampDetailsScr::ConnectHandlers()
{
    // Text fields store when they are left, not at each key, so a half-typed number is not
    // refused.
    SetExitHandler(DescriptionEdit, [this](QWidget*) { DescriptionExit(); });
    for (QLineEdit* edit : {RoundsEdit, CountRoundsEdit})
        SetExitHandler(edit, [this, edit](QWidget*) { RoundsExit(edit); });
    connect(PointsForBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing the box reports index -1, which the cast would turn into 255.
        if (!filling && index >= 0)
            Store(PointsForBox, [index] { gChampionship.SetPointsFor(static_cast<uint8_t>(index)); });
    });
    connect(TieBreakBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling && index >= 0)
            Store(TieBreakBox, [index] { gChampionship.SetTieBreak(static_cast<uint8_t>(index)); });
    });
    connect(TQPointCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling)
            Store(TQPointCheck, [on] { gChampionship.SetExtraPointForTQ(on); });
    });
    connect(AFinalWinPointCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling)
            Store(AFinalWinPointCheck, [on] { gChampionship.SetExtraPointForAFinalWin(on); });
    });
    ConnectCommand(SelectArchiveBtn, [this] { ChangeArchive(); });
    ConnectCommand(SelectMemberTypesBtn, [this] { ChangeMemberTypes(); });
    // Also raised when the code writes a cell or changes its data or flags, hence the test of
    // filling. Adding 1 turns the item's row into one that counts the heading.
    connect(TablesGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling)
            CommitTableCell(item->row() + 1, item->column());
    });
}

void TChampDetailsScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    // Must come before Refresh: until the entries exist, PointsForBox has nothing for Refresh to
    // select.
    SetRegionalCaptions();
    Refresh();
    if (isVisible() && DescriptionEdit->isEnabled())
        DescriptionEdit->setFocus();
    TablesGrid->scrollToTop();
}

void TChampDetailsScr::SetRegionalCaptions()
{
    // The earlier value is put back at the end instead of false, so that a fill going on around
    // this one stays guarded.
    const bool wasFilling = filling;
    filling = true;
    const QString finals = Term(eRegionString_Finals);
    // Clearing loses the selection, so it is remembered and set again. On the first showing it is
    // -1, and Refresh then chooses the entry.
    const int index = PointsForBox->currentIndex();
    PointsForBox->clear();
    PointsForBox->addItems({"Qualifying", finals, "Qualifying + " + finals});
    PointsForBox->setCurrentIndex(index);
    AFinalWinPointCheck->setText("Extra Point For A-" + Term(eRegionString_Final) + " Win?");
    filling = wasFilling;
}

// The outermost fill: it ends by setting filling to false, so it must not be called from within
// another one. The smaller refreshes it uses restore the flag instead and can also be called
// alone.
void TChampDetailsScr::Refresh()
{
    CheckOnVisualThread(cSource);
    filling = true;
    DescriptionEdit->setText(QText(gChampionship.GetDescription()));
    RefreshArchive();
    RefreshMemberTypes();
    RefreshRounds();
    TQPointCheck->setChecked(gChampionship.GetExtraPointForTQ());
    AFinalWinPointCheck->setChecked(gChampionship.GetExtraPointForAFinalWin());
    TieBreakBox->setCurrentIndex(gChampionship.GetTieBreak());
    // The two flags become one entry: both give the third, finals alone the second, and everything
    // else, even neither, the first. The ChampPointsFor values must therefore match the order of
    // the box.
    const bool qualifying = gChampionship.GetPointsForQualifying();
    const bool finals = gChampionship.GetPointsForFinals();
    PointsForBox->setCurrentIndex(qualifying && finals ? ChampPointsFor_Both
                                  : finals             ? ChampPointsFor_Finals
                                                       : ChampPointsFor_Qualifying);
    filling = false;
}

// Shows both numbers from the model, also after a commit, so that what was typed stays only if it
// was accepted.
void TChampDetailsScr::RefreshRounds()
{
    const bool wasFilling = filling;
    filling = true;
    RoundsEdit->setText(QString::number(gChampionship.GetNoOfRounds()));
    CountRoundsEdit->setText(QString::number(gChampionship.GetRoundsToCount()));
    filling = wasFilling;
}

void TChampDetailsScr::RefreshArchive()
{
    // A stored file name is shown first. The unsaved text needs both archive and championship
    // loaded and an archive without a file; otherwise the field is empty.
    if (gChampionship.HasArchiveFile())
        ArchiveFileEdit->setText(QText(StripExtension(gChampionship.GetArchiveFile().c_str())));
    else if (gArchive.IsLoaded() && gChampionship.IsLoaded() && !gArchive.HasFileName())
        ArchiveFileEdit->setText("[New Archive - Unsaved]");
    else
        ArchiveFileEdit->clear();
    RebuildClassRows();
}

// Gives each named class a row and skips the others. If only classes 1 and 3 have names, class 1
// goes to row 1 and class 3 to row 2, for which the table grows from 2 rows to 3. With no names at
// all, one row with an empty name remains and stands for class 0.
void TChampDetailsScr::RebuildClassRows()
{
    const bool wasFilling = filling;
    filling = true;
    TablesGrid->SetRowCount(2);
    for (int col = 0; col < cColumns; ++col)
        TablesGrid->SetCell(col, 1, QString());
    // Drops the class left from the previous archive. The cells are written first, because item()
    // returns null where a cell has no item.
    TablesGrid->item(0, 0)->setData(Qt::UserRole, 0);
    int row = 1;
    for (uint8_t classIndex = 0; classIndex < Championship::cMaxNoOfClasses; ++classIndex) {
        const char* name = gArchive.GetClassName(classIndex);
        if (!*name)
            continue;
        if (row >= TablesGrid->RowCount())
            TablesGrid->SetRowCount(row + 1);
        TablesGrid->SetCell(0, row, QText(name));
        QTableWidgetItem* first = TablesGrid->item(row - 1, 0);
        first->setData(Qt::UserRole, classIndex);
        // Names belong to the archive and are only shown here; the points columns stay editable.
        first->setFlags(first->flags() & ~Qt::ItemIsEditable);
        ++row;
    }
    // Must follow the loop, as it finds each row's class by the index stored there.
    RefreshTablePoints();
    filling = wasFilling;
}

void TChampDetailsScr::RefreshTablePoints()
{
    const bool wasFilling = filling;
    filling = true;
    for (int row = 1; row < TablesGrid->RowCount(); ++row) {
        const auto classIndex = static_cast<uint8_t>(ClassOfRow(TablesGrid, row));
        TablesGrid->SetCell(cOverallColumn, row, QString::number(gChampionship.GetClassTable(classIndex).GetNoOfPoints()));
        // Formula 0 goes to column 2, formula 3 to column 5, so the formulas must fit within
        // cColumns.
        for (uint8_t formula = 0; formula < Championship::cMaxNoOfFormulas; ++formula)
            TablesGrid->SetCell(cOverallColumn + 1 + formula, row,
                                QString::number(gChampionship.GetFormulaTable(classIndex, formula).GetNoOfPoints()));
    }
    filling = wasFilling;
}

void TChampDetailsScr::RefreshMemberTypes()
{
    const Championship::MemberTypes flags = gChampionship.GetMemberTypes();
    // Every slot counts here, including those without a name: one unnamed slot switched off is
    // enough to get the list of names instead.
    if (std::all_of(flags.begin(), flags.end(), [](uint8_t flag) { return flag != 0; })) {
        PointsForMembersEdit->setText("All Member Types");
        return;
    }
    std::string text;
    for (uint8_t slot = 0; slot < Championship::cMaxNoOfMemberTypes; ++slot) {
        const MemberTypeName& type = gArchive.GetMemberType(slot);
        // A flag set for a slot without a name has nothing to show and is passed over.
        if (flags[slot] && !type.IsEmpty())
            text += std::string(type.GetText()) + ", ";
    }
    PointsForMembersEdit->setText(QText(text));
}

void TChampDetailsScr::SetControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{DescriptionEdit, RoundsEdit, CountRoundsEdit, PointsForBox,
                                                            TieBreakBox})
        enabled ? EnableControl(control) : DisableControl(control);
    for (QWidget* control : std::initializer_list<QWidget*>{TablesGrid, ArchiveFileEdit, PointsForMembersEdit, TQPointCheck,
                                                            AFinalWinPointCheck, SelectArchiveBtn, SelectMemberTypesBtn})
        control->setEnabled(enabled);
    for (QLabel* label : labels)
        label->setEnabled(enabled);
}

void TChampDetailsScr::EnableControls() { SetControlsEnabled(true); }

void TChampDetailsScr::DisableControls() { SetControlsEnabled(false); }

// Runs one change of the model and shows its refusal, returning the focus to the control if it can
// take it. It returns normally after a refusal too, so callers go on to read the model back.
void TChampDetailsScr::Store(QWidget* control, const std::function<void()>& store)
{
    try {
        store();
    } catch (const VantrelException& e) {
        e.Show();
        if (isVisible() && control->isVisible() && control->isEnabled())
            control->setFocus();
    }
}

void TChampDetailsScr::DescriptionExit()
{
    CheckOnVisualThread(cSource);
    if (filling || !gChampionship.IsLoaded())
        return;
    const std::string text = CapitaliseWords(ModelText(DescriptionEdit->text()));
    // The field shows the capitalised text, the same that is stored next.
    DescriptionEdit->setText(QText(text));
    Store(DescriptionEdit, [&] { gChampionship.SetDescription(text.c_str()); });
}

// Serves both number fields; edit tells which one was left.
void TChampDetailsScr::RoundsExit(QLineEdit* edit)
{
    CheckOnVisualThread(cSource);
    // Text that gives no number counts as 0.
    const int32_t number = Clamped32(WholeNumber(edit->text()).value_or(0));
    const int32_t stored = edit == RoundsEdit ? gChampionship.GetNoOfRounds() : gChampionship.GetRoundsToCount();
    // The number in force left as shown stores nothing: a new championship's 0 rounds, also put back
    // after a refusal, would be refused again on every way off the page.
    if (filling || committing || !gChampionship.IsLoaded() || number == stored)
        return;
    // The box of a refusal takes the focus, and leaving the field again must not ask twice.
    committing = true;
    Store(edit, [&] {
        edit == RoundsEdit ? gChampionship.SetNoOfRounds(number) : gChampionship.SetRoundsToCount(number);
    });
    // Still under committing, and reached after a refusal as well, when it replaces the typed
    // number with the stored one.
    RefreshRounds();
    committing = false;
}

// Stores one points cell. For row 2, column 4 it takes the class kept in row 2 and formula 4 - 1 -
// 1 = 2, which is F3; column 1 sets the overall table instead. The heading and the name column are
// passed over.
void TChampDetailsScr::CommitTableCell(int row, int col)
{
    CheckOnVisualThread(cSource);
    if (committing || row < 1 || row >= TablesGrid->RowCount() || col < cOverallColumn)
        return;
    committing = true;
    const auto classIndex = static_cast<uint8_t>(ClassOfRow(TablesGrid, row));
    // A cell without a number stores 0 points, and one too large is held at the limit of 32 bits
    // instead of wrapping round.
    const int32_t points = Clamped32(WholeNumber(TablesGrid->Cell(col, row)).value_or(0));
    Store(TablesGrid, [&] {
        if (col == cOverallColumn)
            gChampionship.SetClassTablePoints(classIndex, points);
        else
            gChampionship.SetFormulaTablePoints(classIndex, static_cast<uint8_t>(col - cOverallColumn - 1), points);
    });
    // Rewrites the points of all rows from the model, which also undoes a refused entry. Its own
    // cell changes do not come back here, as it sets filling.
    RefreshTablePoints();
    committing = false;
}

void TChampDetailsScr::ChangeArchive()
{
    CheckOnVisualThread(cSource);
    LoadArchiveFromDialog(this);
    // Brings the class rows up to date too, since their names come from the archive. It also runs
    // when no other archive was chosen.
    RefreshArchive();
}

void TChampDetailsScr::ChangeMemberTypes()
{
    CheckOnVisualThread(cSource);
    try {
        // Thrown only to reach the handler below, so that a missing archive is reported like a
        // refusal by the championship.
        if (!gArchive.IsLoaded())
            throw VantrelException(MessageCode_NoArchive);
        // Cancelling leaves the stored types and the text shown as they were.
        if (SelectMemberTypesDlg->exec() != QDialog::Accepted)
            return;
        // Starts with every type off, so a slot the dialog leaves alone counts as not chosen.
        Championship::MemberTypes flags{};
        SelectMemberTypesDlg->GetSelection(flags);
        gChampionship.SetMemberTypes(flags);
    } catch (const VantrelException& e) {
        e.Show();
    }
    RefreshMemberTypes();
}
