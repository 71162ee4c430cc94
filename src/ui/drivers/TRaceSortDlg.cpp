/*
 * Lets the user choose how heats or finals are sorted and previews the drivers and races this
 * gives for each class group listed. PrepareForHeats or PrepareForFinals sets the mode and
 * defaults, then showing the dialog loads the race sizes and fills the table. A new sort order, a
 * change of the consistent sizes option or a typed size recalculates it through UpdateTable. Sizes
 * and options stay in the dialog until StoreOptions accepts them, whereas class groups can change
 * in the meeting meanwhile, so showEvent copies them and reject puts them back.
 */
#include "ui/drivers/TRaceSortDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/seeding/DriverOrder.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "ui/drivers/TClassOrderDlg.h"
#include "ui/drivers/TCombineClassesDlg.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/DigitCellDelegate.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"
#include "ui/main/InfoMessageDlg.h"

TRaceSortDlg* RaceSortDlg = nullptr;

namespace {

// The last column, and the one FillRow leaves editable.
constexpr int cSizeColumn = 4;
}

TRaceSortDlg::TRaceSortDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("RaceSortDlg");
    setWindowTitle("Sort Races");
    raceSizes.fill(10);

    auto* gridBox = new QGroupBox(this);
    ClassesGrid = new QTableWidget(1, 5, gridBox);
    ClassesGrid->setObjectName("ClassesGrid");
    ClassesGrid->setHorizontalHeaderLabels({"Class", "Drivers", "Races", "Smallest", "Cars/Race"});
    ClassesGrid->verticalHeader()->hide();
    ClassesGrid->verticalHeader()->setDefaultSectionSize(16);
    const int widths[] = {140, 50, 50, 50, 60};
    for (int col = 0; col <= cSizeColumn; ++col)
        FitColumn(ClassesGrid, col, widths[col], {"100"});
    ClassesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ClassesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ClassesGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The hooks share editedRow: opened sets it, closed resets it, and RaceSizeEditAbandoned needs
    // it to find the row to restore. An abandoned edit therefore has to be reported before the
    // editor is reported closed.
    DigitCellDelegate::Hooks sizeHooks;
    sizeHooks.opened = [this](const QModelIndex& index) { RaceSizeEditOpened(index.row()); };
    sizeHooks.closed = [this] { editedRow = -1; };
    sizeHooks.typed = [this](int row, const QString& text) { RaceSizeTyped(row, text); };
    sizeHooks.abandoned = [this] { RaceSizeEditAbandoned(); };
    ClassesGrid->setItemDelegateForColumn(cSizeColumn, new DigitCellDelegate(ClassesGrid, sizeHooks));
    ClassesGrid->setMinimumSize(ScrolledGridWidth(ClassesGrid), 180);
    (new QVBoxLayout(gridBox))->addWidget(ClassesGrid);

    auto* sortOn = new QGroupBox("Sort On", this);
    AbilityCheck = new QRadioButton("Ability", sortOn);
    AbilityCheck->setObjectName("AbilityCheck");
    QualResultsCheck = new QRadioButton("Qualifying Results", sortOn);
    QualResultsCheck->setObjectName("QualResultsCheck");
    NoneCheck = new QRadioButton("None (Crystal Sort Only)", sortOn);
    NoneCheck->setObjectName("NoneCheck");
    // Checked before the handlers are connected, so building the dialog calculates nothing.
    NoneCheck->setChecked(true);
    RandomSortCheck = new QRadioButton("Random", sortOn);
    RandomSortCheck->setObjectName("RandomSortCheck");
    auto* sortLayout = new QVBoxLayout(sortOn);
    for (QRadioButton* button : {AbilityCheck, QualResultsCheck, NoneCheck, RandomSortCheck}) {
        sortLayout->addWidget(button);
        // A change of choice toggles two buttons, one off and one on; reacting to the one going on
        // recalculates once.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !preparing)
                UpdateTable();
        });
    }

    auto* options = new QGroupBox("Options", this);
    EvenHeatsCheck = new QCheckBox("Consistent Race Sizes", options);
    EvenHeatsCheck->setObjectName("EvenHeatsCheck");
    CrystalSpacingCheckBox = new QCheckBox("Two Crystal Spacing", options);
    CrystalSpacingCheckBox->setObjectName("CrystalSpacingCheckBox");
    CrystalConsecRaceClashesCheckBox = new QCheckBox("Avoid Consecutive Race Clashes", options);
    CrystalConsecRaceClashesCheckBox->setObjectName("CrystalConsecRaceClashesCheckBox");
    auto* optionsLayout = new QVBoxLayout(options);
    for (QCheckBox* check : {EvenHeatsCheck, CrystalSpacingCheckBox, CrystalConsecRaceClashesCheckBox}) {
        check->setChecked(true);
        optionsLayout->addWidget(check);
    }
    connect(EvenHeatsCheck, &QCheckBox::toggled, this, [this] {
        if (!preparing)
            UpdateTable();
    });
    // The number selects the "do not show again" setting of the warning, so each of the two
    // options can be silenced on its own.
    connect(CrystalSpacingCheckBox, &QCheckBox::toggled, this, [this](bool on) { WarnOfCrystalChanges(on, 0); });
    connect(CrystalConsecRaceClashesCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { WarnOfCrystalChanges(on, 1); });

    auto* advanced = new QGroupBox("Advanced", this);
    auto* classOrder = new QPushButton("Class Running Order", advanced);
    classOrder->setObjectName("ClassOrderBtn");
    auto* combine = new QPushButton("Combine Classes", advanced);
    combine->setObjectName("CombineClassesBtn");
    // The order and the grouping decide which rows exist and where, so the table is worked out
    // again after either dialog, however it was closed.
    connect(classOrder, &QPushButton::clicked, this, [this] {
        ClassOrderDlg->exec();
        UpdateTable();
    });
    connect(combine, &QPushButton::clicked, this, [this] {
        CombineClassesDlg->exec();
        UpdateTable();
    });
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->addWidget(classOrder);
    advancedLayout->addWidget(combine);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "&OK", "OKBtn", "Cancel");
    // OK goes through StoreOptions rather than straight to accept, so a refused size leaves the
    // dialog open for correction.
    connect(buttons, &QDialogButtonBox::accepted, this, &TRaceSortDlg::StoreOptions);

    auto* layout = new QGridLayout(this);
    layout->addWidget(gridBox, 0, 0, 1, 3);
    layout->addWidget(sortOn, 1, 0);
    layout->addWidget(options, 1, 1);
    layout->addWidget(advanced, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RaceSortDlg = this;
}

TRaceSortDlg::~TRaceSortDlg()
{
    if (RaceSortDlg == this)
        RaceSortDlg = nullptr;
}

void TRaceSortDlg::PrepareForHeats()
{
    // While this is set, the toggles below neither recalculate the table nor raise the crystal
    // warning. The table is filled when the dialog is shown.
    preparing = true;
    setWindowTitle("Sort Heats");
    sortMode = MeetingPhase_Qualifying;
    AbilityCheck->setChecked(true);
    EvenHeatsCheck->setChecked(true);
    CrystalSpacingCheckBox->setChecked(gCrystalDatabase.GetTableFlag() != 0);
    CrystalConsecRaceClashesCheckBox->setChecked(true);
    preparing = false;
}

void TRaceSortDlg::PrepareForFinals()
{
    preparing = true;
    setWindowTitle(QString("Sort ") + QText(GetRegionString(eRegionString_Finals)));
    sortMode = MeetingPhase_Finals;
    QualResultsCheck->setChecked(true);
    // Finals start with these options off; ticking either crystal option afterwards brings up the
    // warning of WarnOfCrystalChanges.
    for (QCheckBox* check : {EvenHeatsCheck, CrystalSpacingCheckBox, CrystalConsecRaceClashesCheckBox})
        check->setChecked(false);
    preparing = false;
}

void TRaceSortDlg::showEvent(QShowEvent* event)
{
    confirmed = false;
    for (uint8_t group = 0; group < Meeting::cMaxNoOfClassGroups; ++group)
        groupsWhenShown[group] = gMeeting.GetClassGroup(group);
    LoadRaceSizes();
    // With no groups remembered, UpdateTable rebuilds the rows for the groups it finds instead of
    // refreshing old ones, and it keeps no earlier position.
    rowGroups.clear();
    // The focus first: the size editor that the current cell opens then holds it and takes what is
    // typed, where an editor opened before the focus was given stayed open without it and no key reached it.
    ClassesGrid->setFocus();
    UpdateTable();
    ClassesGrid->setCurrentCell(0, cSizeColumn);
    QDialog::showEvent(event);
}

void TRaceSortDlg::LoadRaceSizes()
{
    // If a read fails, the message is shown and the sizes from that group on keep their previous
    // values.
    try {
        for (uint8_t group = 0; group < Meeting::cMaxNoOfClassGroups; ++group)
            raceSizes[group] = gMeeting.GetRaceSize(group);
    } catch (const VantrelException& e) {
        e.Show();
    }
}

int TRaceSortDlg::GetSortType() const
{
    if (NoneCheck->isChecked())
        return DriverOrder_KeepRaces;
    if (AbilityCheck->isChecked())
        return DriverOrder_Ability;
    if (QualResultsCheck->isChecked())
        return DriverOrder_QualifyingWithResults;
    if (RandomSortCheck->isChecked())
        return DriverOrder_Random;
    // The buttons exclude each other and one is checked from the constructor on, so reaching this
    // point means that rule was broken.
    VANTREL_CHECK(false);
    return -1;
}

std::vector<TRaceSortDlg::TableRow> TRaceSortDlg::CalculateRows()
{
    std::vector<uint8_t> order;
    gMeeting.GetClassRunningOrder(order);
    std::vector<TableRow> rows;
    for (uint8_t group : order) {
        const long long size = raceSizes[group];
        // A size the meeting would refuse gives no races, so the table never shows a narrowed one.
        const bool validSize = size >= 1 && size <= RaceSortInfo::cMaxRaceSize;
        std::vector<Driver*> drivers;
        uint8_t sizes[Meeting::cMaxNoOfRaces];
        // A plain cast would turn a typed 260 into 4 and preview races of the wrong size, so 0 is
        // passed for a size out of range.
        const uint8_t races =
            gMeeting.CalculateRaces(group, validSize ? static_cast<uint8_t>(size) : 0, EvenHeatsCheck->isChecked(),
                                    static_cast<uint8_t>(GetSortType()), sortMode, drivers, sizes);
        // Groups without drivers get no row. With no races the sizes array has not been given a
        // value to rely on, so its first entry is read only when there is a race; the Smallest
        // column depends on CalculateRaces putting the smallest size there.
        if (!drivers.empty())
            rows.push_back({group, static_cast<int>(drivers.size()), races, races > 0 ? sizes[0] : 0});
    }
    return rows;
}

void TRaceSortDlg::FillRow(int row, const TableRow& values, bool withSize)
{
    const QString texts[] = {QText(gMeeting.GetClassGroupName(values.group)), QString::number(values.drivers),
                             values.races > 0 ? QString::number(values.races) : QString(),
                             values.races > 0 ? QString::number(values.smallest) : QString(),
                             QString::number(raceSizes[values.group])};
    // Leaving out the fifth column protects a size that is being typed from being overwritten.
    for (int column = 0; column < (withSize ? 5 : 4); ++column) {
        QTableWidgetItem* item = ClassesGrid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            // A new table item is editable by default, and the grid opens an editor on any
            // trigger, so the flag is taken away outside the size column.
            if (column != cSizeColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            ClassesGrid->setItem(row, column, item);
        }
        if (item->text() != texts[column])
            item->setText(texts[column]);
    }
}

void TRaceSortDlg::UpdateTable()
{
    CheckOnVisualThread("Forms\\RaceSortForm");
    std::vector<TableRow> rows;
    try {
        rows = CalculateRows();
    } catch (const VantrelException& e) {
        // The table keeps its last good content when the calculation fails.
        e.Show();
        return;
    }
    std::vector<uint8_t> groups;
    for (const TableRow& row : rows)
        groups.push_back(row.group);
    // With the same groups in the same order the cells are refreshed in place. This runs on each
    // keystroke in a size cell, and a rebuild would take the open editor away from the user.
    if (groups == rowGroups) {
        for (size_t row = 0; row < rows.size(); ++row)
            FillRow(static_cast<int>(row), rows[row], static_cast<int>(row) != editedRow);
        return;
    }
    // The current cell follows its class group, not its row number, so the group is looked up
    // before rowGroups is replaced. If the groups 0, 1, 2 become 2, 0, 1 while row 1 is current,
    // group 1 is found again in row 2. A group no longer listed falls back to row 0.
    const int currentRow = ClassesGrid->currentRow();
    const int keptGroup = currentRow >= 0 && currentRow < static_cast<int>(rowGroups.size()) ? rowGroups[currentRow] : -1;
    // Comes to 4 even when there was no current cell (-1), as the size column is the last.
    const int currentColumn = std::max(ClassesGrid->currentColumn(), cSizeColumn);
    rowGroups = groups;
    ClassesGrid->clearContents();
    // One blank row remains when no group has drivers. It has no entry in rowGroups, which is why
    // the size handlers check the row against that list.
    ClassesGrid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (size_t row = 0; row < rows.size(); ++row)
        FillRow(static_cast<int>(row), rows[row], true);
    int newRow = 0;
    for (size_t row = 0; row < groups.size(); ++row)
        if (groups[row] == keptGroup)
            newRow = static_cast<int>(row);
    ClassesGrid->setCurrentCell(newRow, currentColumn);
}

void TRaceSortDlg::RaceSizeEditOpened(int row)
{
    editedRow = row;
    if (row < static_cast<int>(rowGroups.size()))
        sizeBeforeEdit = raceSizes[rowGroups[row]];
}

void TRaceSortDlg::RaceSizeEditAbandoned()
{
    if (editedRow < 0 || editedRow >= static_cast<int>(rowGroups.size()))
        return;
    // Typing has already overwritten the size and the counts shown, so both are brought back here.
    raceSizes[rowGroups[editedRow]] = sizeBeforeEdit;
    UpdateTable();
}

void TRaceSortDlg::RaceSizeTyped(int row, const QString& text)
{
    if (row < 0 || row >= static_cast<int>(rowGroups.size()))
        return;
    // Text that yields no number, such as an emptied cell, counts as 0: the race columns go blank
    // and OK refuses it. Typing 12 stores 1 first and then 12, with the table following both.
    raceSizes[rowGroups[row]] = WholeNumber(text).value_or(0);
    UpdateTable();
}

void TRaceSortDlg::WarnOfCrystalChanges(bool checked, int showAgainFlag)
{
    // Warns only when an option is switched on for finals, not when it is switched off or preset
    // by the Prepare methods.
    if (preparing || !checked || sortMode != MeetingPhase_Finals || !InfoMessageDlg)
        return;
    const std::string text =
        std::string("Enabling this for ") + GetRegionString(eRegionString_Finals) + " may result in lots of crystal changes";
    InfoMessageDlg->ShowMessage(text.c_str(), gSettings.GetDoNotShowAgainFlag(showAgainFlag));
}

void TRaceSortDlg::StoreOptions()
{
    RaceSortInfo& info = gMeeting.GetRaceSortInfo();
    // Groups that are not in the table are checked too, since their sizes are stored as well.
    try {
        // Every size is checked before any is stored, so a refused OK leaves the settings as they were.
        for (uint8_t group = 0; group < Meeting::cMaxNoOfClassGroups; ++group)
            if (raceSizes[group] < 1 || raceSizes[group] > RaceSortInfo::cMaxRaceSize)
                throw InvalidValueException("race size", static_cast<int32_t>(std::min<long long>(raceSizes[group], INT32_MAX)));
        // Each size has now passed the range check, so the cast keeps its value.
        for (uint8_t group = 0; group < Meeting::cMaxNoOfClassGroups; ++group)
            info.SetRaceSize(group, static_cast<uint8_t>(raceSizes[group]));
    } catch (const VantrelException& e) {
        e.Show();
        // Returning without accept keeps the dialog open with the typed sizes.
        return;
    }
    info.SetSortType(static_cast<uint8_t>(GetSortType()));
    info.SetSortMode(sortMode);
    info.SetConsistentRaceSizes(EvenHeatsCheck->isChecked());
    info.SetTwoCrystalSpacing(CrystalSpacingCheckBox->isChecked());
    info.SetAvoidConsecutiveClashes(CrystalConsecRaceClashesCheckBox->isChecked());
    confirmed = true;
    accept();
}

void TRaceSortDlg::reject()
{
    // Sizes and options need no undoing, as they were never stored, and confirmed is still false
    // from showEvent.
    for (uint8_t group = 0; group < Meeting::cMaxNoOfClassGroups; ++group)
        gMeeting.GetClassGroup(group) = groupsWhenShown[group];
    QDialog::reject();
}
