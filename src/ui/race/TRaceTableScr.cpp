/*
 * Shows the meeting's races as a grid of member numbers, one column per race and one row per slot,
 * and carries typed numbers into gMeeting. EditStarted marks a cell as pending; CommitPendingEdit
 * then runs when the editor writes its text, the selection moves, the focus leaves or CommitEdit
 * is called. It changes gMeeting first and brings the cells into line afterwards. The cells are a
 * copy written through SetRaceCell, which blocks the grid's signals so that the program's own
 * writes do not count as typing. ShowRaceInfo fills InfoGrid from gMeeting, so the meeting has to
 * be up to date before it is called.
 */
#include "ui/race/TRaceTableScr.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/DigitCellDelegate.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/race/DriversWithoutCrystal.h"

namespace {

constexpr const char* cSource = "Frames\\RaceTableFrame";
constexpr int cRaces = Meeting::cMaxNoOfRaces;
constexpr int cSlots = Race::cMaxNoOfCars;
const QColor cInfoColour(0xEA, 0xFF, 0xF4);

}


TRaceTableScr::TRaceTableScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("RaceTableScr");
    resize(384, 255);
    setMinimumHeight(170);
    setMaximumWidth(421);

    TitleLabel = new QLabel("Race Table:", this);
    TitleLabel->setStyleSheet("font-weight: bold;");
    RaceLabel = new QLabel("Race:", this);
    RaceLabel->setObjectName("RaceLabel");
    RaceLabel->setStyleSheet("font-weight: bold;");
    RaceLabel->setTextFormat(Qt::PlainText);

    RaceGrid = new QTableWidget(cSlots, cRaces, this);
    RaceGrid->setObjectName("RaceGrid");
    RaceGrid->verticalHeader()->setDefaultSectionSize(RowHeight(RaceGrid, 16));
    RaceGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RaceGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RaceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RaceGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed);
    // Starting an editor marks the cell's edit pending; Enter stores it and moves on, Escape drops it.
    DigitCellDelegate::Hooks cellHooks;
    cellHooks.opened = [this](const QModelIndex& index) { EditStarted(index.row(), index.column()); };
    cellHooks.afterEnter = [this] { MoveToNextCell(); };
    cellHooks.abandoned = [this] { AbandonEdit(); };
    RaceGrid->setItemDelegate(new DigitCellDelegate(this, cellHooks));
    RaceGrid->setCornerButtonEnabled(false);
    RaceGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int race = 0; race < cRaces; ++race)
        RaceGrid->setHorizontalHeaderItem(race, new QTableWidgetItem(QString::number(race + 1)));
    // Every race column as wide as the highest member number.
    RaceGrid->horizontalHeader()->setDefaultSectionSize(FittedColumnWidth(RaceGrid, cRaces - 1, 25, {"4095"}));
    for (int slot = 0; slot < cSlots; ++slot)
        RaceGrid->setVerticalHeaderItem(slot, new QTableWidgetItem(QString::number(slot + 1)));
    // Clearing the selection, as OnScreenHidden does, reports row and column -1; that selects no
    // cell and is dropped.
    connect(RaceGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column >= 0)
            CellSelected(row, column);
    });
    // The editor's text arriving in the cell leads here. With no edit pending the call does
    // nothing.
    connect(RaceGrid, &QTableWidget::itemChanged, this, [this] { CommitPendingEdit(); });
    RaceGrid->installEventFilter(this);
    // Focus passing into the grid's own editor is no leaving: the editor commits when it closes.
    SetExitHandler(RaceGrid, [this](QWidget*) {
        if (!RaceGrid->isAncestorOf(QApplication::focusWidget()))
            CommitPendingEdit();
    });

    InfoGrid = new TVantrelStringGrid(this, "InfoGrid", 0, 1);
    InfoGrid->SetColCount(2);
    // Row 0 holds the headings, so slot index s stands in row s + 1: slot 0 in row 1, slot 99 in
    // row 100.
    InfoGrid->SetRowCount(cSlots + 1);
    InfoGrid->SetCell(0, 0, "Name");
    InfoGrid->SetCell(1, 0, "Xtal");
    InfoGrid->FitColWidth(0, 120, {cLongestMemberName});
    InfoGrid->FitColWidth(1, 44, AllCrystalLabels());
    InfoGrid->verticalHeader()->hide();
    InfoGrid->verticalHeader()->setDefaultSectionSize(RowHeight(InfoGrid, 16));
    InfoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    InfoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    InfoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoGrid->setFocusPolicy(Qt::NoFocus);
    InfoGrid->SetHideSelection(false);
    InfoGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InfoGrid->setStyleSheet("QTableWidget { background-color: #EAFFF4; }");
    connect(InfoGrid, &QTableWidget::cellClicked, this, [this](int row) {
        // The current column is -1 when no cell is selected; the click then goes to the first
        // race.
        RaceGrid->setCurrentCell(row, std::max(RaceGrid->currentColumn(), 0));
        RaceGrid->setFocus();
    });
    // The two grids scroll together, so that a car's row stands beside its slot.
    connect(RaceGrid->verticalScrollBar(), &QScrollBar::valueChanged, InfoGrid->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not chase each other, since a scroll bar reports its value only when
    // it changes.
    connect(InfoGrid->verticalScrollBar(), &QScrollBar::valueChanged, RaceGrid->verticalScrollBar(),
            &QScrollBar::setValue);
    // Room for the whole info grid and, beside it, the slot numbers and one race.
    setMinimumWidth(ScrolledGridWidth(InfoGrid) + 4 + 2 * RaceGrid->frameWidth() +
                    RaceGrid->verticalHeader()->sizeHint().width() + RaceGrid->columnWidth(0));

    AddShortcut("InsertSpace1", QKeySequence(Qt::CTRL | Qt::Key_F9), [this] { InsertSpace(); });
    AddShortcut("DeleteSpace1", QKeySequence(Qt::CTRL | Qt::Key_F10), [this] { DeleteSpace(); });
}

void TRaceTableScr::resizeEvent(QResizeEvent* event)
{
    const int infoWidth = ScrolledGridWidth(InfoGrid);
    const int top = RowHeight(TitleLabel, 16) + 2;
    // The title gets its width before PlaceRaceLabel runs, because that method measures from it.
    TitleLabel->setGeometry(0, 0, TitleLabel->sizeHint().width(), RowHeight(TitleLabel, 16));
    PlaceRaceLabel();
    RaceGrid->setGeometry(0, top, width() - infoWidth - 4, height() - 16 - top);
    FitGridHeight(RaceGrid, height() - 16 + top);
    // The info grid has no header column, so it stands 17 pixels lower to line its rows up.
    InfoGrid->setGeometry(width() - infoWidth, top, infoWidth, RaceGrid->height());
    TVantrelBaseScr::resizeEvent(event);
}

// Over the info grid, reaching left over the races where a long class name needs it, and always past the title.
void TRaceTableScr::PlaceRaceLabel()
{
    const int overInfo = width() - ScrolledGridWidth(InfoGrid);
    // With a page 384 wide, an info grid of 190 and a label needing 230, the inner minimum is
    // min(194, 154) = 154, and a title 80 wide leaves it there, since 84 is less. A label needing
    // 320 would give 64, so x becomes 84 and the end of the text is cut off.
    const int x = std::max(std::min(overInfo, width() - RaceLabel->sizeHint().width()), TitleLabel->width() + 4);
    RaceLabel->setGeometry(x, 0, width() - x, RowHeight(RaceLabel, 16));
}

void TRaceTableScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    FillRaceTable();
    if (isVisible() && RaceGrid->isEnabled()) {
        RaceGrid->setFocus();
        RaceGrid->scrollToTop();
        RaceGrid->horizontalScrollBar()->setValue(0);
    }
}

void TRaceTableScr::OnScreenHidden()
{
    // With no current cell, GetSelectedRace and GetSelectedSlot both answer cNone.
    RaceGrid->setCurrentItem(nullptr);
    RaceGrid->clearSelection();
}

void TRaceTableScr::CommitEdit()
{
    TVantrelBaseScr::CommitEdit();
    // If the base call has already led to a commit, editPending is false by now and this call
    // returns at once.
    CommitPendingEdit();
}

// Takes race before slot, while the table widget wants row before column, so the two are swapped
// in the calls below. The blocker holds back itemChanged, which would otherwise commit a pending
// edit in the middle of an update; the view still repaints, as the model tells it of the change.
void TRaceTableScr::SetRaceCell(uint8_t race, uint8_t slot, int member)
{
    const QSignalBlocker quiet(RaceGrid);
    const QString text = member > 0 ? QString::number(member) : QString();
    if (QTableWidgetItem* item = RaceGrid->item(slot, race))
        item->setText(text);
    else
        RaceGrid->setItem(slot, race, new QTableWidgetItem(text));
}

// Reads the grid, not the meeting, so the two must agree before a shift relies on it. A missing
// item, an empty cell and text without a number all count as 0, no member.
int TRaceTableScr::RaceCellMember(int row, int column) const
{
    const QTableWidgetItem* item = RaceGrid->item(row, column);
    return item ? static_cast<int>(WholeNumber(item->text()).value_or(0)) : 0;
}

void TRaceTableScr::FillRaceTable()
{
    CheckOnVisualThread(cSource);
    for (uint8_t race = 0; race < cRaces; ++race)
        for (uint8_t slot = 0; slot < cSlots; ++slot)
            SetRaceCell(race, slot, gMeeting.GetRaceMember(race, slot));
    // The refill has overwritten any typed number, so the edit is dropped before the selection
    // moves; otherwise CellSelected would commit the refilled cell as if it had been typed.
    editPending = false;
    RaceGrid->setCurrentCell(0, 0);
    // Called directly because setCurrentCell sends no signal when the first cell is already
    // current.
    CellSelected(0, 0);
}

void TRaceTableScr::ShowTitle(uint8_t race)
{
    QString title = "Race " + QString::number(race + 1);
    // A race without a class group gets the number alone: index 4 reads "Race 5:", and with a
    // group "Race 5 - " and the group's name.
    const uint8_t group = gMeeting.GetRace(race).GetClassGroup();
    if (group != Meeting::cNone)
        title += " - " + QText(gMeeting.GetClassGroupName(group));
    RaceLabel->setText(title + ":");
    PlaceRaceLabel();
}

void TRaceTableScr::ShowMemberInfo(uint16_t member)
{
    const Driver& driver = gMeeting.GetDriver(member);
    // The row comes from the driver's own car number, not from the slot that ShowRaceInfo is
    // looking at, so the meeting must keep the two equal.
    const int row = driver.GetCarNo() + 1;
    // This name stands if the archive no longer knows the member. The name is looked up before the
    // crystal, so in that case the crystal cell stays empty as well.
    QString name = cDeletedMemberName;
    QString crystal;
    try {
        name = QText(gArchive.GetMember(member).GetName());
        crystal = driver.GetCrystal() == cNoCrystal ? QString() : QText(gCrystalDatabase.GetCrystalLabel(driver.GetCrystal()));
    } catch (const UnknownMemberException&) {
    }
    InfoGrid->SetCell(0, row, name);
    InfoGrid->SetCell(1, row, crystal);
    // The normal colour is set explicitly, because the cell may still be red from the race shown
    // before.
    InfoGrid->SetFontColor(1, row, driver.IsCrystalChanged() ? QColor(0xFF, 0, 0) : palette().color(QPalette::WindowText));
}

void TRaceTableScr::ShowRaceInfo(uint8_t race)
{
    CheckOnVisualThread(cSource);
    if (race >= cRaces)
        return;
    for (uint8_t slot = 0; slot < cSlots; ++slot) {
        const int member = gMeeting.GetRaceMember(race, slot);
        try {
            if (member > 0 && gMeeting.IsDriverBooked(static_cast<uint16_t>(member))) {
                ShowMemberInfo(static_cast<uint16_t>(member));
                continue;
            }
        } catch (const VantrelException& e) {
            e.Show();
        }
        // Reached by an empty slot, by a member who is not booked and by a failed lookup, so that
        // no car of the race shown before is left in the row.
        InfoGrid->SetCell(0, slot + 1, QString());
        InfoGrid->SetCell(1, slot + 1, QString());
    }
    ShowTitle(race);
}

void TRaceTableScr::CellSelected(int row, int column)
{
    // The commit comes first because it shows the race of the edited cell; the lines below then
    // replace that with the race now selected. It also lets the callback below report the cell
    // after its number has been accepted or put back.
    CommitPendingEdit();
    ShowRaceInfo(static_cast<uint8_t>(column));
    if (onMemberSelected)
        onMemberSelected(static_cast<uint16_t>(RaceCellMember(row, column)));
    InfoGrid->HighlightRow(row + 1);
}

// The cell is remembered because the selection may already stand elsewhere when the edit is
// committed.
void TRaceTableScr::EditStarted(int row, int column)
{
    editPending = true;
    editCol = column;
    editRow = row;
}

void TRaceTableScr::AbandonEdit()
{
    editPending = false;
    SetRaceCell(static_cast<uint8_t>(editCol), static_cast<uint8_t>(editRow),
                gMeeting.GetRaceMember(static_cast<uint8_t>(editCol), static_cast<uint8_t>(editRow)));
}

// Stores the pending cell in the meeting: a member number moves that driver here, while 0, an
// empty cell or text without a number clears the slot. On failure the cell goes back to what the
// meeting holds. A second call for the same edit does nothing.
void TRaceTableScr::CommitPendingEdit()
{
    // Cleared first: a box shown here takes the focus, and the editor commits again then.
    if (!editPending)
        return;
    editPending = false;
    const uint8_t race = static_cast<uint8_t>(editCol);
    const uint8_t slot = static_cast<uint8_t>(editRow);
    const QTableWidgetItem* item = RaceGrid->item(editRow, editCol);
    const long long member = item ? WholeNumber(item->text()).value_or(0) : 0;
    std::vector<Driver*> withoutCrystal;
    try {
        if (member != 0) {
            // Checked on the wide number, before the casts to 16 bits: 65537 would otherwise turn
            // into member 1.
            if (member < 1 || member >= Archive::cIndexSize)
                throw UnknownMemberException(ModelText(item->text()).c_str());
            // Asked before the move, since afterwards the member counts as booked either way. The
            // callback waits until the move has succeeded.
            const bool booking = !gMeeting.IsDriverBooked(static_cast<uint16_t>(member));
            CarPosition previous;
            gMeeting.MoveDriverToRace(race, slot, static_cast<uint16_t>(member), previous, true);
            if (booking && onMemberBooked)
                onMemberBooked();
            // A driver stands in one slot of the whole table. If the member typed into race 3,
            // slot 5 was in race 1, slot 7, that old cell is emptied; a driver put back where he
            // was has no old cell to empty.
            if (previous.race != Meeting::cNone && previous.slot != Meeting::cNone &&
                (previous.race != race || previous.slot != slot))
                SetRaceCell(previous.race, previous.slot, 0);
            SetRaceCell(race, slot, static_cast<int>(member));
            if (Driver& placed = gMeeting.GetDriver(static_cast<uint16_t>(member)); Meeting::IsLeftWithoutCrystal(placed))
                withoutCrystal.push_back(&placed);
        } else {
            gMeeting.ClearRaceSlot(race, slot);
            SetRaceCell(race, slot, 0);
        }
    } catch (const VantrelException& e) {
        e.Show();
        SetRaceCell(race, slot, gMeeting.GetRaceMember(race, slot));
    }
    ShowRaceInfo(race);
    // Comes last, when the cells and the info grid already agree with the meeting.
    TellDriversWithoutCrystal(withoutCrystal);
}

void TRaceTableScr::MoveToNextCell()
{
    int row = RaceGrid->currentRow() + 1;
    int column = RaceGrid->currentColumn();
    // Goes down the slots of a race, then on to the next race: slot 100 of race 3 leads to slot 1
    // of race 4, and slot 100 of the last race to slot 1 of race 1.
    if (row >= cSlots) {
        row = 0;
        column = column + 1 >= cRaces ? 0 : column + 1;
    }
    // Changing the current cell runs CellSelected, which also commits an edit still pending.
    RaceGrid->setCurrentCell(row, column);
    if (column == 0)
        RaceGrid->horizontalScrollBar()->setValue(0);
}

bool TRaceTableScr::eventFilter(QObject* watched, QEvent* event)
{
    // Sees the keys sent to the grid itself. Those typed into an open cell editor go to the
    // editor, whose Enter comes back through the afterEnter hook.
    if (watched == RaceGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            MoveToNextCell();
            return true;
        }
        if (!IsNumericKey(*key))
            return true;
    }
    return TVantrelBaseScr::eventFilter(watched, event);
}

// Tests row and column alike, as GetSelectedSlot does, so that race and slot are either both given
// or both cNone.
uint8_t TRaceTableScr::GetSelectedRace() const
{
    return isVisible() && RaceGrid->currentColumn() >= 0 && RaceGrid->currentRow() >= 0
               ? static_cast<uint8_t>(RaceGrid->currentColumn())
               : Meeting::cNone;
}

uint8_t TRaceTableScr::GetSelectedSlot() const
{
    return isVisible() && RaceGrid->currentColumn() >= 0 && RaceGrid->currentRow() >= 0
               ? static_cast<uint8_t>(RaceGrid->currentRow())
               : Meeting::cNone;
}

// Changes the display only; the driver must already have his race and slot in the meeting, and one
// without them is ignored.
void TRaceTableScr::ShowDriver(const Driver& driver)
{
    CheckOnVisualThread(cSource);
    if (driver.GetRace() == Meeting::cNone || driver.GetCarNo() == Meeting::cNone)
        return;
    SetRaceCell(driver.GetRace(), driver.GetCarNo(), driver.GetMemberNumber());
    ShowRaceInfo(driver.GetRace());
    // The driver's cell is made current first, because MoveToNextCell counts from the current
    // cell. For a driver in slot 100 the selection ends in the next race, and that race's
    // information is then shown.
    RaceGrid->setCurrentCell(driver.GetCarNo(), driver.GetRace());
    MoveToNextCell();
}

// Empties the cell on screen only. The meeting must have cleared the slot before, or ShowRaceInfo
// would show the driver again.
void TRaceTableScr::ClearCell(uint8_t race, uint8_t slot)
{
    CheckOnVisualThread(cSource);
    if (race == Meeting::cNone || slot == Meeting::cNone)
        return;
    SetRaceCell(race, slot, 0);
    ShowRaceInfo(race);
}

// The source cell must hold a member. Both cells are written after the meeting has made the move,
// so an exception leaves them as they were. The info grid is not touched; the callers refresh it
// once, after their last shift.
void TRaceTableScr::ShiftMember(uint8_t race, uint8_t fromSlot, uint8_t toSlot)
{
    const int member = RaceCellMember(fromSlot, race);
    CarPosition previous;
    gMeeting.MoveDriverToRace(race, toSlot, static_cast<uint16_t>(member), previous, false);
    SetRaceCell(race, toSlot, member);
    SetRaceCell(race, fromSlot, 0);
}

void TRaceTableScr::InsertSpace()
{
    const int column = RaceGrid->currentColumn();
    const int current = RaceGrid->currentRow();
    if (column < 0 || current < 0)
        return;
    const uint8_t race = static_cast<uint8_t>(column);
    try {
        // Works upwards from the last slot but one, so each member moves into a slot that has just
        // been vacated. With members in rows 3 and 4 and row 3 current, 4 goes to 5, then 3 to 4,
        // and row 3 is left blank.
        for (int row = cSlots - 2; row >= current; --row)
            if (RaceCellMember(row, column) != 0)
                ShiftMember(race, static_cast<uint8_t>(row), static_cast<uint8_t>(row + 1));
    } catch (const VantrelException& e) {
        // The members shifted before the failure stay shifted, in the meeting and in the grid
        // alike.
        e.Show();
    }
    ShowRaceInfo(race);
}

void TRaceTableScr::DeleteSpace()
{
    const int column = RaceGrid->currentColumn();
    const int current = RaceGrid->currentRow();
    if (column < 0 || current < 0)
        return;
    // The first shift may move a member into the current slot, so it has to be empty.
    if (RaceCellMember(current, column) != 0) {
        ShowMessage("This can only be used on a blank slot", "Error", MessageButtons_Ok, MessageIcon_Error);
        return;
    }
    const uint8_t race = static_cast<uint8_t>(column);
    try {
        // Works downwards, each member filling the slot above. With row 3 blank and members in
        // rows 4 and 6, 4 goes to 3 and 6 to 5, so later gaps are kept. In the last row there is
        // nothing below to move, and the loop does not run.
        for (int row = current; row <= cSlots - 2; ++row)
            if (RaceCellMember(row + 1, column) != 0)
                ShiftMember(race, static_cast<uint8_t>(row + 1), static_cast<uint8_t>(row));
    } catch (const VantrelException& e) {
        e.Show();
    }
    ShowRaceInfo(race);
}
