/*
 * Shows the archive's named member types as a check list and hands the ticks back as flags. Each
 * show rebuilds the list from the archive and the championship's current flags, so ticks that were
 * not confirmed are lost. GetSelection then reads the list and changes nothing but the caller's
 * array.
 */
#include "ui/championship/TSelectMemberTypesDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "platform/qt/QtText.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/VisualCheck.h"

TSelectMemberTypesDlg* SelectMemberTypesDlg = nullptr;

TSelectMemberTypesDlg::TSelectMemberTypesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectMemberTypesDlg");
    setWindowTitle("Select Member Types");
    MemberTypesCheckList = new QListWidget(this);
    MemberTypesCheckList->setObjectName("MemberTypesCheckList");
    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkayBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Member Types Who Score Points:", this));
    layout->addWidget(MemberTypesCheckList);
    layout->addWidget(buttons);
    SelectMemberTypesDlg = this;
}

TSelectMemberTypesDlg::~TSelectMemberTypesDlg()
{
    if (SelectMemberTypesDlg == this)
        SelectMemberTypesDlg = nullptr;
}

void TSelectMemberTypesDlg::showEvent(QShowEvent* event)
{
    CheckOnVisualThread("Forms\\SelectMemberTypesForm");
    MemberTypesCheckList->clear();
    const Championship::MemberTypes flags = gChampionship.GetMemberTypes();
    for (uint8_t slot = 0; slot < Championship::cMaxNoOfMemberTypes; ++slot) {
        const MemberTypeName& type = gArchive.GetMemberType(slot);
        if (type.IsEmpty())
            continue;
        auto* item = new QListWidgetItem(QText(type.GetText()), MemberTypesCheckList);
        // Unnamed slots are skipped, so a row number isn't a slot number: with slots 0 and 2
        // named, row 1 stands for slot 2. The slot travels with the item for GetSelection to index
        // by.
        item->setData(Qt::UserRole, slot);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(flags[slot] ? Qt::Checked : Qt::Unchecked);
    }
    QDialog::showEvent(event);
}

void TSelectMemberTypesDlg::GetSelection(Championship::MemberTypes& flags) const
{
    // Slots without a row are not visited by the loop, so without this they would keep whatever
    // the caller's array held.
    flags.fill(1);
    for (int row = 0; row < MemberTypesCheckList->count(); ++row) {
        const QListWidgetItem* item = MemberTypesCheckList->item(row);
        flags[item->data(Qt::UserRole).toInt()] = item->checkState() == Qt::Checked ? 1 : 0;
    }
}
