/*
 * Lets the user rearrange the meeting's class groups and writes the result back as running-order
 * numbers. Each show fills the list from the meeting's present order; the buttons and keys then
 * work on the list widget, and the meeting changes when OK runs StoreOrder. Each row carries its
 * group index, which is how StoreOrder finds the group a row stands for.
 */
#include "ui/drivers/TClassOrderDlg.h"

#include <vector>

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/ListItemMoves.h"

TClassOrderDlg* ClassOrderDlg = nullptr;

TClassOrderDlg::TClassOrderDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ClassOrderDlg");
    setWindowTitle("Class Order");
    auto* group = new QGroupBox(this);
    ClassOrderList = new QListWidget(group);
    ClassOrderList->setObjectName("ClassOrderList");
    ClassOrderList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* up = new QPushButton(QString::fromUtf8("\u25B2"), group);
    up->setObjectName("MoveClassUpBtn");
    auto* down = new QPushButton(QString::fromUtf8("\u25BC"), group);
    down->setObjectName("MoveClassDownBtn");
    for (QPushButton* button : {up, down})
        button->setFixedWidth(32);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelectedListItem(ClassOrderList, -1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelectedListItem(ClassOrderList, 1); });
    SetMoveKeys(ClassOrderList, [this](int delta) { MoveSelectedListItem(ClassOrderList, delta); });
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(ClassOrderList, 0, 0, 3, 1);
    groupLayout->addWidget(up, 0, 1);
    groupLayout->addWidget(down, 1, 1);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "&OK", "OKBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Stored before accept() so that code waiting for the dialog to close already finds the
        // new order in the meeting.
        StoreOrder();
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ClassOrderDlg = this;
}

TClassOrderDlg::~TClassOrderDlg()
{
    if (ClassOrderDlg == this)
        ClassOrderDlg = nullptr;
}

void TClassOrderDlg::showEvent(QShowEvent* event)
{
    FillList();
    QDialog::showEvent(event);
}

void TClassOrderDlg::FillList()
{
    ClassOrderList->clear();
    std::vector<uint8_t> order;
    gMeeting.GetClassRunningOrder(order);
    for (uint8_t group : order) {
        // Groups without a name or without classes get no row, so StoreOrder leaves their running
        // order untouched.
        const std::string name = gMeeting.GetClassGroupName(group);
        if (name.empty() || gMeeting.GetClassGroup(group).GetClassCount() == 0)
            continue;
        auto* item = new QListWidgetItem(QText(name), ClassOrderList);
        item->setData(Qt::UserRole, group);
    }
    // No row starts out selected; the user picks the group to move.
    ClassOrderList->setCurrentRow(-1);
    ClassOrderList->clearSelection();
    ClassOrderList->setFocus();
}

void TClassOrderDlg::StoreOrder()
{
    for (int position = 0; position < ClassOrderList->count(); ++position) {
        // The row number becomes the running order: with group 3 moved above group 0 at the top of
        // the list, group 3 gets 0 and group 0 gets 1.
        const uint8_t group = static_cast<uint8_t>(ClassOrderList->item(position)->data(Qt::UserRole).toInt());
        gMeeting.GetClassGroup(group).SetRunningOrder(static_cast<uint8_t>(position));
    }
}
