/*
 * Shows one championship table at a time in a grid and passes typed round points on to
 * gChampionship. A choice of class, formula or order goes through OnTableSelect, which finds the
 * table and lets FillTable rebuild the grid, tagging each name cell with its member number.
 * Editing, removing and re-ranking find the member through that tag, so a row number means nothing
 * after a refill. The grid's calls count the headings as row 0, while Qt's count the first
 * member's row as 0. The filling flag keeps the screen's own changes from being taken for the
 * user's.
 */
#include "ui/championship/TChampPointsScr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/ModelPrintHooks.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "ui/kit/ClassNameList.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/DigitCellDelegate.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/print/TPrintChampTablesDlg.h"

namespace {

constexpr const char* cSource = "Frames\\ChampPointsFrame";
// The cells of this column carry the member number as Qt::UserRole data, which MemberOfRow reads
// back.
constexpr int cNameColumn = 1;
// Member numbers are uint16_t, so a negative value can never be one of them.
constexpr int cNoMember = -1;

QComboBox* MakeBox(QWidget* parent, const char* name)
{
    QComboBox* box = MakeComboBox(parent, name);
    box->setMinimumWidth(120);
    return box;
}

}

TChampPointsScr::TChampPointsScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ChampPointsScr");
    ClassBox = MakeBox(this, "ClassBox");
    FormulaBox = MakeBox(this, "FormulaBox");
    FormulaBox->addItems({"Overall", "F1", "F2", "F3", "F4"});
    // Adding items to an empty box selects the first one. This leaves no formula chosen until
    // ResetSelection picks Overall, and GetSelectedTable takes -1 as Overall as well.
    FormulaBox->setCurrentIndex(-1);
    ClassLabel = new QLabel("Class:", this);
    FormulaLabel = new QLabel("Formula:", this);
    OrderByRoundCheck = new QRadioButton("Order By Round Number", this);
    OrderByRoundCheck->setObjectName("OrderByRoundCheck");
    OrderByRoundCheck->setToolTip("Displays points ordered by round number");
    OrderByRoundCheck->setChecked(true);
    OrderByPointsCheck = new QRadioButton("Order Best To Worst", this);
    OrderByPointsCheck->setObjectName("OrderByPointsCheck");
    OrderByPointsCheck->setToolTip("Displays each drivers points ordered from best to worst");
    MakeGrid();

    // ResetSelection changes both boxes under filling, so the table is filled once at its end and
    // not at each change.
    for (QComboBox* box : {ClassBox, FormulaBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling)
                OnTableSelect();
        });
    // The two radio buttons exclude each other, so watching one of them catches a change either
    // way. The connection comes after setChecked, so building the screen does not fill a table.
    connect(OrderByRoundCheck, &QRadioButton::toggled, this, [this](bool byRound) { SetOrder(byRound); });

    auto* choices = new QHBoxLayout;
    choices->addWidget(ClassLabel);
    choices->addWidget(ClassBox);
    choices->addSpacing(12);
    choices->addWidget(FormulaLabel);
    choices->addWidget(FormulaBox);
    choices->addSpacing(12);
    choices->addWidget(OrderByRoundCheck);
    choices->addWidget(OrderByPointsCheck);
    choices->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(choices);
    layout->addWidget(PointsGrid, 1);
}

void TChampPointsScr::MakeGrid()
{
    PointsGrid = new TVantrelStringGrid(this, "PointsGrid", 0, 1);
    // A position, a percentage and a best total at their widest.
    PointsGrid->SetColumns({{"Pos", 25, {"100"}},
                            {"Name", 120, {cLongestMemberName, cDeletedMemberName}},
                            {"%", 25, {"100"}},
                            {"Best", 30, {"12500"}}});
    PointsGrid->SetColCount(cRoundColumn + 1);
    // One heading row and one blank row, the same least size that FillTable keeps for a table with
    // no members.
    PointsGrid->SetRowCount(2);
    PointsGrid->verticalHeader()->hide();
    PointsGrid->verticalHeader()->setDefaultSectionSize(RowHeight(PointsGrid, 16));
    PointsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    PointsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PointsGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    PointsGrid->setItemDelegate(new DigitCellDelegate(PointsGrid, {}));
    PointsGrid->installEventFilter(this);
    // The signal comes for changes made by code as well as for typed ones, and only the latter may
    // reach CommitPointsCell. Qt's row 0 is the grid's row 1, hence the added one here and below.
    connect(PointsGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling)
            CommitPointsCell(item->row() + 1, item->column());
    });
    connect(PointsGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int previousRow) { CurrentCellChanged(row + 1, col, previousRow + 1); });
    // SetOrder takes the edit triggers away in best to worst order, so a double click would do
    // nothing there. The message tells the user why.
    connect(PointsGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int col) {
        if (BestToWorst() && col >= cRoundColumn)
            ShowOrderedByPoints();
    });
}

void TChampPointsScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    ResetSelection();
    if (isVisible() && ClassBox->isEnabled())
        ClassBox->setFocus();
}

// Goes back to the first class and its overall table, with the class names read afresh from the
// archive.
void TChampPointsScr::ResetSelection()
{
    CheckOnVisualThread(cSource);
    filling = true;
    FillArchiveClassNames(ClassBox);
    FormulaBox->setCurrentIndex(0);
    const bool hasClass = ClassBox->count() > 0;
    if (hasClass)
        ClassBox->setCurrentIndex(0);
    filling = false;
    if (hasClass) {
        OnTableSelect();
    } else {
        // No class, no table: the grid shows none rather than the last one's rows.
        filling = true;
        PointsGrid->SetRowCount(2);
        for (int col = 0; col < PointsGrid->ColCount(); ++col)
            PointsGrid->SetCell(col, 1, QString());
        filling = false;
    }
}

// The class number comes from the item's data and not from its place in the box. The formula
// tables count from 0 behind Overall, so F3 at index 3 asks for formula 2, and index 0 or -1 gives
// the class table. With no class chosen, 255 is passed on for the championship to refuse.
ChampTable& TChampPointsScr::GetSelectedTable()
{
    const int classIndex = ClassBox->currentIndex() >= 0 ? ClassBox->currentData().toInt() : 255;
    const int formula = FormulaBox->currentIndex();
    const auto index = static_cast<uint8_t>(classIndex);
    if (formula <= 0)
        return gChampionship.GetClassTable(index);
    return gChampionship.GetFormulaTable(index, static_cast<uint8_t>(formula - 1));
}

// Takes a row counted with the headings as 0, so row 1 reads Qt's item row 0. The headings row, a
// negative row and a row with no name item all give cNoMember.
int TChampPointsScr::MemberOfRow(int gridRow) const
{
    const QTableWidgetItem* name = gridRow >= 1 ? PointsGrid->item(gridRow - 1, cNameColumn) : nullptr;
    return name ? name->data(Qt::UserRole).toInt() : cNoMember;
}

int TChampPointsScr::RowOfMember(int member) const
{
    for (int row = 1; row < PointsGrid->RowCount(); ++row)
        if (MemberOfRow(row) == member)
            return row;
    return -1;
}

int TChampPointsScr::GetSelectedMember() const { return MemberOfRow(PointsGrid->CurrentRow()); }

bool TChampPointsScr::BestToWorst() const { return OrderByPointsCheck->isChecked(); }

// The ranking is the same in both orders, since SortMembers gets the same arguments. The order
// only decides whether the round columns show rounds (R1, R2) or each member's own points sorted
// (B1, B2).
void TChampPointsScr::FillTable(ChampTable& table)
{
    CheckOnVisualThread(cSource);
    const uint8_t rounds = gChampionship.GetNoOfRounds();
    const uint8_t roundsToCount = gChampionship.GetRoundsToCount();
    const uint16_t maximum = gChampionship.GetMaxRoundPoints(table);
    const bool sorted = BestToWorst();
    std::vector<DriversPoints*> members;
    table.SortMembers(members, roundsToCount, gChampionship.GetTieBreak());

    filling = true;
    // The rows have just been ranked from the stored points, so no edit is waiting for a new
    // ranking.
    pointsEdited = false;
    // A championship with no rounds still gets one round column, so the grid never has fewer than
    // cRoundColumn + 1 columns.
    const int roundColumns = std::max<int>(rounds, 1);
    PointsGrid->SetColCount(cRoundColumn + roundColumns);
    for (int round = 0; round < roundColumns; ++round) {
        PointsGrid->SetCell(cRoundColumn + round, 0, (sorted ? "B" : "R") + QString::number(round + 1));
        PointsGrid->FitColWidth(cRoundColumn + round, 30, {"250"});
    }
    // Twelve members make 13 rows with the headings. No members make 2, and the row left over
    // stays blank.
    PointsGrid->SetRowCount(std::max<int>(static_cast<int>(members.size()) + 1, 2));
    for (int col = 0; col < PointsGrid->ColCount(); ++col)
        PointsGrid->SetCell(col, 1, QString());
    // Tagged outright because a cell with no such data reads back as 0, which would pass for
    // member 0. If the table has members, the loop below puts the first one's number in its place.
    PointsGrid->item(0, cNameColumn)->setData(Qt::UserRole, cNoMember);
    for (int row = 1; row <= static_cast<int>(members.size()); ++row) {
        const DriversPoints& points = *members[row - 1];
        const uint16_t number = points.GetMemberNumber();
        // The position is simply the row, so members level on points still show different
        // positions.
        PointsGrid->SetCell(0, row, QString::number(row));
        // A member gone from the archive keeps the row and its number, so its points can still be
        // seen and the row removed.
        PointsGrid->SetCell(cNameColumn, row,
                            gArchive.MemberExists(number) ? QText(gArchive.GetMember(number).GetName())
                                                          : cDeletedMemberName);
        PointsGrid->item(row - 1, cNameColumn)->setData(Qt::UserRole, number);
        PointsGrid->SetCell(2, row, QString::number(points.GetPercentage(roundsToCount, maximum)));
        PointsGrid->SetCell(3, row, QString::number(points.GetBestTotal(roundsToCount)));
        for (int round = 0; round < roundColumns; ++round)
            PointsGrid->SetCell(cRoundColumn + round, row,
                                QString::number(points.GetRoundPoints(static_cast<uint8_t>(round), sorted)));
    }
    // Only round cells of a member's row take an edit.
    for (int row = 0; row < PointsGrid->rowCount(); ++row)
        for (int col = 0; col < PointsGrid->columnCount(); ++col) {
            // This runs after the cells are written, because item() gives null for a cell that was
            // never set.
            QTableWidgetItem* item = PointsGrid->item(row, col);
            const bool editable = col >= cRoundColumn && MemberOfRow(row + 1) != cNoMember;
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        }
    // Lowered only now, since setFlags raises itemChanged just as a new text does.
    filling = false;
}

void TChampPointsScr::OnTableSelect()
{
    try {
        FillTable(GetSelectedTable());
    } catch (const VantrelException& e) {
        e.Show();
    }
}

// Editing is off in best to worst order because a column is then no round: B1 may be round 4 for
// one member and round 2 for another, so CommitPointsCell could not tell which round to store.
void TChampPointsScr::SetOrder(bool byRound)
{
    PointsGrid->setEditTriggers(byRound ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                              QAbstractItemView::EditKeyPressed
                                        : QAbstractItemView::NoEditTriggers);
    // With no class chosen GetSelectedTable is refused, and changing the order would bring up an
    // error.
    if (ClassBox->currentIndex() >= 0)
        OnTableSelect();
}

void TChampPointsScr::ShowOrderedByPoints() const
{
    ShowMessage("Points must be ordered by round to allow editing.", "Information", MessageButtons_Ok,
                MessageIcon_Information);
}

// Stores one round cell and shows the result in that cell alone. The percentage, best total and
// ranking stay as they were until CurrentCellChanged sees the user leave the row, so rows do not
// move while a member's rounds are being typed.
void TChampPointsScr::CommitPointsCell(int row, int col)
{
    CheckOnVisualThread(cSource);
    const int member = MemberOfRow(row);
    if (committing || col < cRoundColumn || member == cNoMember || BestToWorst())
        return;
    // The box of a refusal takes the focus, and the editor closing then must not ask twice.
    committing = true;
    // Columns count from 0 and the rounds start at cRoundColumn, so column 6 is round index 2,
    // headed R3.
    const auto round = static_cast<uint8_t>(col - cRoundColumn);
    // Empty when the text is no whole number. Nothing is stored then, and the old points are put
    // back below.
    const std::optional<long long> typed = WholeNumber(PointsGrid->Cell(col, row));
    const auto number = static_cast<uint16_t>(member);
    ChampTable* table = nullptr;
    try {
        table = &GetSelectedTable();
        if (typed) {
            gChampionship.SetMemberPoints(number, Clamped32(*typed), round, table);
            pointsEdited = true;
        }
    } catch (const VantrelException& e) {
        e.Show();
    }
    // The cell shows what is stored: the new points, or the old ones after a refusal or a clearing.
    if (table && table->HasRow(number)) {
        // Writing the cell raises itemChanged, which must not come back here as a new edit.
        filling = true;
        PointsGrid->SetCell(col, row, QString::number(table->GetRow(number).GetRoundPoints(round, false)));
        filling = false;
    }
    committing = false;
}

// Ranks the table again once an edited row is left. If the user moves from row 3 to member 40 in
// row 4 and the new points put member 40 in row 3, the current cell goes to row 3.
void TChampPointsScr::CurrentCellChanged(int row, int col, int previousRow)
{
    if (filling || !pointsEdited || row == previousRow)
        return;
    // Read before the refill, which gives the rows to other members.
    const int member = MemberOfRow(row);
    OnTableSelect();
    const int rowNow = RowOfMember(member);
    // This raises currentCellChanged again, but FillTable has cleared pointsEdited by then, so no
    // second ranking starts.
    if (rowNow > 0)
        PointsGrid->SetCurrentCell(col, rowNow);
}

void TChampPointsScr::AddMember(uint16_t number)
{
    CheckOnVisualThread(cSource);
    if (ClassBox->currentIndex() < 0)
        return;
    // A refusal returns before the refill, so the grid and its current row stay as they were.
    try {
        GetSelectedTable().AddMember(number);
    } catch (const VantrelException& e) {
        e.Show();
        return;
    }
    OnTableSelect();
    PointsGrid->setFocus();
    SelectLastGridRow(PointsGrid);
}

void TChampPointsScr::RemoveSelectedMember()
{
    CheckOnVisualThread(cSource);
    const int member = GetSelectedMember();
    if (member == cNoMember || ClassBox->currentIndex() < 0)
        return;
    const auto number = static_cast<uint16_t>(member);
    // Only a member still in the archive has a name to ask about; one deleted from it is removed
    // without a question.
    if (gArchive.MemberExists(number)) {
        const std::string text = "Are you sure you want to remove " + std::string(gArchive.GetMember(number).GetName()) +
                                 " from this championship table?";
        if (ShowMessage(text, "Confirm", MessageButtons_YesNo, MessageIcon_Question) != cMessageYes)
            return;
    }
    try {
        GetSelectedTable().RemoveMember(number);
    } catch (const VantrelException& e) {
        e.Show();
    }
    OnTableSelect();
}

void TChampPointsScr::OutputTables(const OutputTarget& target)
{
    CheckOnVisualThread(cSource);
    if (!gChampionship.IsLoaded()) {
        VantrelException(MessageCode_NoChampionship).Show();
        return;
    }
    // Starts from the kinds in use. The dialog can only narrow the choice when both are, and
    // cancelling it writes nothing.
    bool classes = gChampionship.HasClassTables();
    bool formulas = gChampionship.HasFormulaTables();
    if (classes && formulas) {
        if (PrintChampTablesDlg->exec() != QDialog::Accepted)
            return;
        classes = PrintChampTablesDlg->PrintOverallTables();
        formulas = PrintChampTablesDlg->PrintFormulaTables();
    }
    ShowingOutputErrors([&] { return OutputChampionshipTables(target, classes, formulas, BestToWorst() ? 1 : 0); });
}

void TChampPointsScr::SetControlsEnabled(bool enabled)
{
    for (QWidget* box : std::initializer_list<QWidget*>{ClassBox, FormulaBox})
        enabled ? EnableControl(box) : DisableControl(box);
    // The list has to name its type, because these pointers are of different classes and a bare
    // brace list would not compile.
    for (QWidget* control : std::initializer_list<QWidget*>{PointsGrid, OrderByRoundCheck, OrderByPointsCheck, ClassLabel,
                                                            FormulaLabel})
        control->setEnabled(enabled);
}

void TChampPointsScr::EnableControls() { SetControlsEnabled(true); }

void TChampPointsScr::DisableControls() { SetControlsEnabled(false); }

// Returning true stops a key before the grid sees it. Keys that IsNumericKey turns down end here,
// and so does a digit typed on a round cell in best to worst order, which brings up the message
// instead.
bool TChampPointsScr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PointsGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsNumericKey(*key))
            return true;
        const QString text = key->text();
        if (BestToWorst() && PointsGrid->CurrentCol() >= cRoundColumn && !text.isEmpty() && text[0].isDigit()) {
            ShowOrderedByPoints();
            return true;
        }
    }
    return TVantrelBaseScr::eventFilter(watched, event);
}
