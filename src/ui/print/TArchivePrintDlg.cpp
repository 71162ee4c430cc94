/*
 * Asks in a modal dialog whether the archive's members go by number or by name, then prints them
 * in that order. The constructor puts the dialog in a global pointer, through which other code can
 * reach it, and the destructor withdraws it. PrintMemberList runs the dialog, stops on Cancel, and
 * otherwise starts the matching print inside ShowingOutputErrors.
 */
#include "ui/print/TArchivePrintDlg.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "output/reports/ModelPrintHooks.h"
#include "runtime/errors/Exceptions.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"

TArchivePrintDlg* ArchivePrintDlg = nullptr;

TArchivePrintDlg::TArchivePrintDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ArchivePrintDlg");
    setWindowTitle("Print a member list");
    auto* group = new QGroupBox("Sort Members", this);
    ByNumberBtn = new QRadioButton("By Archive Number", group);
    ByNumberBtn->setObjectName("ByNumberBtn");
    ByNumberBtn->setChecked(true);
    AlphabeticallyBtn = new QRadioButton("Alphabetically", group);
    AlphabeticallyBtn->setObjectName("AlphabeticallyBtn");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ByNumberBtn);
    groupLayout->addWidget(AlphabeticallyBtn);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OKBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // The strut keeps the layout at least as wide as the title; the fixed size would otherwise
    // shrink to the controls alone.
    layout->addStrut(WindowTitleWidth(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ArchivePrintDlg = this;
}

TArchivePrintDlg::~TArchivePrintDlg()
{
    if (ArchivePrintDlg == this)
        ArchivePrintDlg = nullptr;
}

void TArchivePrintDlg::PrintMemberList(const OutputTarget& target)
{
    CheckOnVisualThread("Forms\\ArchivePrintForm");
    if (exec() != QDialog::Accepted)
        return;
    // The buttons keep their state after exec() returns, so the last order chosen is preselected
    // next time.
    ShowingOutputErrors(
        [&] { return ByNumberBtn->isChecked() ? PrintArchiveByNumber(target) : PrintArchiveByName(target); });
}
