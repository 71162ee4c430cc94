/*
 * Shows one driver's laps and time for each round in a grid and writes every accepted edit back
 * into that driver's result. ShowDriver sets memberNo and fills the rows; a changed cell then
 * comes back through itemChanged to CommitCell, which stores it and shows the row again. Grid row
 * 1 stands for round index 0, below the heading row. The filling flag marks the screen's own
 * writes, so that they are not taken for edits.
 */
#include "ui/results/TTimesScr.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "model/meeting/BasicResult.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/VantrelException.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/results/ResultEdits.h"

namespace {

constexpr const char* cSource = "Frames\\TimesFrame";
// Grid columns, counted with the round names as column 0.
constexpr int cLapsCol = 1;
constexpr int cTimeCol = 2;

// Laps take digits, times digits and the decimal point.
class TimesCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The model does not count the column of round names, so its indexes are one lower than
        // the grid's: laps are column 1 in the grid and 0 here.
        if (auto* field = qobject_cast<QLineEdit*>(editor))
            index.column() == cLapsCol - 1 ? SetNumericKeys(field) : SetTimeKeys(field);
        return editor;
    }
};

}

TTimesScr::TTimesScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("TimesScr");
    TimesLabel = new QLabel("Drivers Results:", this);
    TimesLabel->setObjectName("TimesLabel");
    QFont bold = TimesLabel->font();
    bold.setBold(true);
    TimesLabel->setFont(bold);
    TimesGrid = new TVantrelStringGrid(this, "TimesGrid");
    TimesGrid->SetColCount(3);
    TimesGrid->SetRowCount(2);
    TimesGrid->SetCell(cLapsCol, 0, "Laps");
    TimesGrid->SetCell(cTimeCol, 0, "Time");
    TimesGrid->SetColWidth(0, 55);
    TimesGrid->FitColWidth(cLapsCol, 30, {"9999"});
    TimesGrid->FitColWidth(cTimeCol, 55, {"9999.99"});
    TimesGrid->verticalHeader()->setDefaultSectionSize(RowHeight(TimesGrid, 16));
    TimesGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TimesGrid->horizontalHeader()->setFixedHeight(RowHeight(TimesGrid->horizontalHeader(), 16));
    TimesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TimesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TimesGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The grid is passed as parent because setItemDelegate does not take ownership.
    TimesGrid->setItemDelegate(new TimesCellDelegate(TimesGrid));
    TimesGrid->setFixedWidth(ScrolledGridWidth(TimesGrid));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(TimesLabel);
    layout->addWidget(TimesGrid, 1);

    // Qt sends itemChanged for cells written by code too, hence the test of the flag.
    connect(TimesGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling)
            CommitCell(TimesGrid->GridCol(TimesGrid->indexFromItem(item)), TimesGrid->GridRow(TimesGrid->indexFromItem(item)));
    });
    SetPageEnabled(false);
}

void TTimesScr::ShowDriver(uint16_t member)
{
    CheckOnVisualThread(cSource);
    filling = true;
    const QStringList rounds = RoundNames();
    // One row per round and one for the headings, but at least one row below them: 6 rounds give 7
    // rows, none gives 2.
    TimesGrid->SetRowCount(std::max(static_cast<int>(rounds.size()) + 1, 2));
    TimesGrid->SetCell(0, 0, "Race");
    for (int row = 1; row < TimesGrid->RowCount(); ++row)
        TimesGrid->SetCell(0, row, row <= rounds.size() ? rounds[row - 1] : QString());
    memberNo = member;
    try {
        // Member 0 is ruled out before the meeting is asked about it.
        const bool shown = member != 0 && gMeeting.IsDriverBooked(member) && !rounds.empty();
        SetPageEnabled(shown);
        for (int row = 1; shown && row < TimesGrid->RowCount(); ++row)
            ShowResult(row);
    } catch (const VantrelException&) {
        memberNo = 0;
    }
    // Reached with no driver to show, or after a result failed to load, perhaps with some rows
    // already filled. All rows are emptied, so that no figures of this or the previous driver
    // remain.
    if (memberNo == 0 || !TimesGrid->isEnabled()) {
        SetPageEnabled(false);
        for (int row = 1; row < TimesGrid->RowCount(); ++row) {
            TimesGrid->SetCell(cLapsCol, row, "");
            TimesGrid->SetCell(cTimeCol, row, "");
        }
    }
    filling = false;
}

void TTimesScr::SetPageEnabled(bool enabled)
{
    TimesGrid->SetEnabled(enabled);
    TimesLabel->setEnabled(enabled);
}

void TTimesScr::ShowResult(int row)
{
    // Fetched before the flag is touched, so an exception here leaves filling as it was.
    const RaceResult& result = gMeeting.GetDriver(memberNo).GetRoundResult(static_cast<uint8_t>(row - 1));
    // The old value is put back instead of false, because ShowDriver calls this during its own
    // fill and goes on writing cells afterwards.
    const bool wasFilling = filling;
    filling = true;
    TimesGrid->SetCell(cLapsCol, row, QString::number(result.GetLaps()));
    TimesGrid->SetCell(cTimeCol, row, TimeText(result.GetTime()));
    filling = wasFilling;
}

void TTimesScr::CommitCell(int col, int row)
{
    CheckOnVisualThread(cSource);
    // A box shown here takes the focus, and the grid's editor commits again then: one box.
    if (committing || memberNo == 0 || row < 1 || (col != cLapsCol && col != cTimeCol))
        return;
    committing = true;
    const QString text = TimesGrid->Cell(col, row);
    try {
        // The driver is looked up again for each edit, so no reference is kept between edits.
        RaceResult& result = EditableResult(gMeeting.GetDriver(memberNo), static_cast<uint8_t>(row - 1));
        if (col == cLapsCol)
            result.SetLaps(TypedLaps(text));
        else
            result.SetFinishingTime(ModelText(text).c_str());
        // Replaces the typed text with the stored value in its usual form.
        ShowResult(row);
    } catch (const VantrelException& e) {
        // The stored values return to the row before the message appears, so the refused text is
        // not left in the cell.
        try {
            ShowResult(row);
        } catch (const VantrelException&) {
            // The driver went: the box below says enough.
        }
        e.Show();
    }
    // Cleared only after the message has closed, since a second commit can arrive while it is
    // open.
    committing = false;
}
