/*
 * Lets the user move the races of the current round up and down beside a fixed column of race
 * numbers. Showing the dialog refills both lists from the meeting; the buttons and the move keys
 * then shift items in RaceOrderList alone. The dialog does not write the new order to the meeting:
 * the caller checks IsConfirmed and reads it with GetRaceOrder.
 */
#include "ui/drivers/TRaceReorderDlg.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/ListItemMoves.h"

TRaceReorderDlg* RaceReorderDlg = nullptr;

namespace {
constexpr int cRowHeight = 13;
}

TRaceReorderDlg::TRaceReorderDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("RaceReorderDlg");
    setWindowTitle("Reorder Races");
    RaceOrderBox = new QGroupBox(this);
    RaceOrderBox->setObjectName("RaceOrderBox");
    RaceOrderList = new QListWidget(RaceOrderBox);
    RaceOrderList->setObjectName("RaceOrderList");
    RaceNumberList = new QListWidget(RaceOrderBox);
    RaceNumberList->setObjectName("RaceNumberList");
    RaceNumberList->setFrameShape(QFrame::NoFrame);
    RaceNumberList->setFocusPolicy(Qt::NoFocus);
    RaceNumberList->setSelectionMode(QAbstractItemView::NoSelection);
    RaceNumberList->setStyleSheet("background: transparent;");
    RaceNumberList->setFixedWidth(60);
    for (QListWidget* list : {RaceOrderList, RaceNumberList}) {
        list->setUniformItemSizes(true);
        // The two lists must stay level for a number to stand beside its race, so neither gets a
        // bar and FillLists makes both high enough for their rows.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    RaceOrderList->installEventFilter(this);
    RaceOrderBox->installEventFilter(this);

    auto* up = new QPushButton(QString::fromUtf8("\u25B2"), RaceOrderBox);
    up->setObjectName("MoveRaceUpBtn");
    auto* down = new QPushButton(QString::fromUtf8("\u25BC"), RaceOrderBox);
    down->setObjectName("MoveRaceDownBtn");
    for (QPushButton* button : {up, down})
        button->setFixedWidth(32);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelectedListItem(RaceOrderList, -1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelectedListItem(RaceOrderList, 1); });
    SetMoveKeys(RaceOrderList, [this](int delta) { MoveSelectedListItem(RaceOrderList, delta); });

    auto* boxLayout = new QGridLayout(RaceOrderBox);
    boxLayout->addWidget(RaceNumberList, 0, 0, 3, 1);
    boxLayout->addWidget(RaceOrderList, 0, 1, 3, 1);
    boxLayout->addWidget(up, 0, 2);
    boxLayout->addWidget(down, 1, 2);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OKBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        confirmed = true;
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RaceOrderBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RaceReorderDlg = this;
}

TRaceReorderDlg::~TRaceReorderDlg()
{
    // A dialog built later may have taken the pointer over, and then it must keep it.
    if (RaceReorderDlg == this)
        RaceReorderDlg = nullptr;
}

void TRaceReorderDlg::showEvent(QShowEvent* event)
{
    // The dialog can be shown again, and an OK from an earlier showing must not count for this
    // one.
    confirmed = false;
    FillLists();
    QDialog::showEvent(event);
}

void TRaceReorderDlg::FillLists()
{
    RaceOrderList->clear();
    RaceNumberList->clear();
    const uint8_t races = gMeeting.GetNoOfRaces();
    const uint8_t next = gMeeting.GetFirstRaceToRun(0);
    // Row -1 is Qt's "no current row", so SelectFirstToRun then selects nothing. Otherwise the
    // race index serves as the row, which matches the list as it is filled here.
    firstToRun = next == Meeting::cNone ? -1 : next;
    for (uint8_t race = 0; race < races; ++race) {
        RaceNumberList->addItem("Race " + QString::number(race + 1) + ":");
        auto* item = new QListWidgetItem(QText(gMeeting.GetRaceClassText(race)), RaceOrderList);
        // The index travels with the item, so the order can be read back after any moves: with
        // race 2 moved above race 1, three races read back as 0, 2, 1.
        item->setData(Qt::UserRole, race);
        // A race already run in this round stays where it ran: greyed, it cannot be chosen, and the
        // races still to run move past it.
        if (gMeeting.HasRaceRunInRound(race))
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
    for (QListWidget* list : {RaceOrderList, RaceNumberList})
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSizeHint(QSize(0, cRowHeight));
    // The lists keep room for at least ten rows: 4 races give 10 * 13 + 5 = 135 pixels, 14 races
    // give 187.
    const int height = std::max(10, static_cast<int>(races)) * cRowHeight + 5;
    RaceOrderList->setFixedHeight(height);
    RaceNumberList->setFixedHeight(height);
    SelectFirstToRun();
}

void TRaceReorderDlg::SelectFirstToRun()
{
    RaceOrderList->setCurrentRow(firstToRun);
}

bool TRaceReorderDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RaceOrderList && event->type() == QEvent::FocusIn)
        SelectFirstToRun();
    // Focus that goes to the arrow buttons stays inside the box and keeps the selection, which
    // those buttons need to know what to move. Leaving the box clears it.
    if (watched == RaceOrderList && event->type() == QEvent::FocusOut && !RaceOrderBox->isAncestorOf(focusWidget()))
        RaceOrderList->clearSelection();
    return QDialog::eventFilter(watched, event);
}

void TRaceReorderDlg::GetRaceOrder(uint8_t (&order)[Meeting::cMaxNoOfRaces]) const
{
    const int count = std::min(RaceOrderList->count(), static_cast<int>(Meeting::cMaxNoOfRaces));
    for (int position = 0; position < count; ++position)
        order[position] = static_cast<uint8_t>(RaceOrderList->item(position)->data(Qt::UserRole).toInt());
}
