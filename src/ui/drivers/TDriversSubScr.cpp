/*
 * Shows members in a three-column grid whose last row is kept blank to stand for no member. The
 * owner supplies the members through a callback, and the list rebuilds itself from it when shown
 * or when a column is sorted. Each member's number is stored with the first cell of its row, and
 * lookups by row or by member go through that. The quiet flag separates the operator's selections,
 * which are reported to the owner, from changes the code makes itself. SetCallbacks must come
 * before the first fill.
 */
#include "ui/drivers/TDriversSubScr.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/seeding/DriverOrder.h"
#include "platform/qt/QtText.h"
#include "runtime/trace/CheckAssertion.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"

namespace {
constexpr const char* cSource = "Frames\\DriversSubFrame";
}

TDriversSubScr::TDriversSubScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("DriversSubScr");
    setMinimumHeight(170);
    ListLabel = new QLabel("Entered Drivers:", this);
    DriverList = new TVantrelStringGrid(this, "DriverList", 0, 1);
    DriverList->SetColumns({{"Name", 120, {cLongestMemberName}}, {"Class", 120}, {"Archive", 40, {"4095"}}});
    DriverList->SetRowCount(2);
    DriverList->verticalHeader()->hide();
    DriverList->verticalHeader()->setDefaultSectionSize(RowHeight(DriverList, 16));
    DriverList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DriverList->setSelectionMode(QAbstractItemView::SingleSelection);
    DriverList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DriverList->SetHideSelection(false);
    DriverList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets eventFilter see the Delete key before the grid does.
    DriverList->installEventFilter(this);
    // Sorting asks the owner for the members again in the order belonging to the column. Sorting
    // column 1 downwards, for example, calls FillList with DriverOrder_ArchiveClass and false.
    DriverList->SetOnSort([this](int column, bool ascending) {
        static constexpr uint8_t cOrders[] = {DriverOrder_Name, DriverOrder_ArchiveClass, DriverOrder_MemberNumber};
        if (column >= 0 && column < 3)
            FillList(cOrders[column], ascending);
    });
    // Qt also emits this when code moves the current cell, hence the quiet test, and with row -1
    // when no cell is current.
    connect(DriverList, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!quiet && row >= 0)
            RowSelected(row);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListLabel);
    layout->addWidget(DriverList);
}

// FillList cannot work without getMembers; the other two may be empty, as they are tested before
// each call.
void TDriversSubScr::SetCallbacks(MemberSelected selected, DeleteKey deleteKey, GetMembers getMembers)
{
    onMemberSelected = std::move(selected);
    onDeleteKey = std::move(deleteKey);
    pGetMembers = std::move(getMembers);
}

void TDriversSubScr::SetHeading(const QString& text) { ListLabel->setText(text); }

void TDriversSubScr::OnScreenShown() { FillList(DriverOrder_KeepRaces, true); }

// The blank row has no item, and neither has row -1, so both give 0.
uint16_t TDriversSubScr::MemberOfRow(int row) const
{
    const QTableWidgetItem* item = DriverList->item(row, 0);
    return item ? static_cast<uint16_t>(item->data(Qt::UserRole).toInt()) : 0;
}

int TDriversSubScr::RowOf(uint16_t member) const
{
    // Stops short of the blank last row: with 5 rows, rows 0 to 3 are searched.
    for (int row = 0; row + 1 < DriverList->rowCount(); ++row)
        if (MemberOfRow(row) == member)
            return row;
    return -1;
}

// Writes one row with fresh items, which the grid then owns. A number the archive no longer holds
// still gets a row, with substitute texts for name and class but its real number.
void TDriversSubScr::WriteRow(int row, uint16_t member)
{
    QString name = cDeletedMemberName;
    QString className = "???????????????";
    if (gArchive.MemberExists(member)) {
        const ArchiveMember& shown = gArchive.GetMember(member);
        name = QText(shown.GetName());
        className = QText(gArchive.GetClassName(shown.GetClass()));
    }
    const QString texts[] = {name, className, QString::number(member)};
    for (int column = 0; column < 3; ++column)
        DriverList->setItem(row, column, new QTableWidgetItem(texts[column]));
    DriverList->item(row, 0)->setData(Qt::UserRole, member);
}

// Rebuilds the whole list and leaves no member chosen. The rebuild is quiet, so the owner gets a
// single report of 0 at the end instead of one for each change of row.
void TDriversSubScr::FillList(uint8_t order, bool ascending)
{
    CheckOnVisualThread(cSource);
    if (!VANTREL_CHECK(pGetMembers != NULL))
        return;
    std::vector<ArchiveMember*> members;
    pGetMembers(order, members);
    if (!ascending)
        std::reverse(members.begin(), members.end());
    quiet = true;
    DriverList->clearContents();
    // Leaves just the blank row. Each AddDriver fills it and appends another, so 3 members end up
    // as 4 rows.
    DriverList->setRowCount(1);
    DriverList->FitColWidth(1, 120, ClassNamesToFit());
    for (const ArchiveMember* member : members)
        AddDriver(member->GetNumber());
    quiet = false;
    SelectBlankRow();
    if (onMemberSelected)
        onMemberSelected(0);
}

// Puts the member below the others, whatever order the list was filled in. The selection is not
// moved: if the blank row was selected, that row now holds the new member until the caller selects
// another.
void TDriversSubScr::AddDriver(uint16_t member)
{
    CheckOnVisualThread(cSource);
    const int blank = DriverList->rowCount() - 1;
    WriteRow(blank, member);
    DriverList->insertRow(blank + 1);
}

void TDriversSubScr::RemoveDriver(uint16_t member)
{
    CheckOnVisualThread(cSource);
    const int row = RowOf(member);
    if (row < 0)
        return;
    quiet = true;
    // DeleteRow counts the fixed rows as well, unlike RowOf, so they are added: with one fixed
    // row, list row 3 is passed as 4.
    DriverList->DeleteRow(row + DriverList->FixedRows());
    quiet = false;
    // Deleting may have made another row current, so its member is reported once here; the blank
    // row gives 0.
    if (onMemberSelected)
        onMemberSelected(MemberOfRow(DriverList->currentRow()));
}

void TDriversSubScr::SelectDriver(uint16_t member)
{
    CheckOnVisualThread(cSource);
    // A member not in the list is treated like 0 and selects the blank row.
    const int row = member == 0 ? -1 : RowOf(member);
    if (row < 0) {
        SelectBlankRow();
        return;
    }
    quiet = true;
    DriverList->selectRow(row);
    DriverList->scrollToItem(DriverList->item(row, 0));
    quiet = false;
}

void TDriversSubScr::ClearSelection() { SelectBlankRow(); }

// The flag is a simple bool, not a counter: it is false on return, so a caller still making quiet
// changes would have to set it again.
void TDriversSubScr::SelectBlankRow()
{
    quiet = true;
    const int blank = DriverList->rowCount() - 1;
    DriverList->selectRow(blank);
    DriverList->scrollToBottom();
    quiet = false;
}

// Rewrites only name and class after the member was edited; the stored number stays. The blank row
// and members gone from the archive are left alone.
void TDriversSubScr::RefreshSelectedDriver()
{
    const int row = DriverList->currentRow();
    const uint16_t member = MemberOfRow(row);
    if (member == 0 || !gArchive.MemberExists(member))
        return;
    const ArchiveMember& shown = gArchive.GetMember(member);
    DriverList->item(row, 0)->setText(QText(shown.GetName()));
    DriverList->item(row, 1)->setText(QText(gArchive.GetClassName(shown.GetClass())));
}

void TDriversSubScr::EnableList()
{
    DriverList->Enable();
    ListLabel->setEnabled(true);
}

void TDriversSubScr::DisableList()
{
    DriverList->Disable();
    ListLabel->setEnabled(false);
}

void TDriversSubScr::RowSelected(int row)
{
    if (onMemberSelected)
        onMemberSelected(MemberOfRow(row));
}

// Delete is consumed even without a callback, so it does not reach the grid. Other events go on to
// the base class.
bool TDriversSubScr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DriverList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (onDeleteKey)
            onDeleteKey();
        return true;
    }
    return TVantrelBaseScr::eventFilter(watched, event);
}
