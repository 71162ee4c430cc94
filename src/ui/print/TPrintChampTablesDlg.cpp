/*
 * Lets the user pick overall tables, formula tables or both, and answers two separate yes-or-no
 * questions about that choice. It prints nothing itself: the caller runs the dialog and then asks
 * each question. Both queries must be made on the user-interface thread.
 */
#include "ui/print/TPrintChampTablesDlg.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/kit/DialogButtons.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"

TPrintChampTablesDlg* PrintChampTablesDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\PrintChampTablesForm";

}  // namespace

TPrintChampTablesDlg::TPrintChampTablesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("PrintChampTablesDlg");
    setWindowTitle("Which Championship Tables");
    OverallTablesBtn = new QRadioButton("Overall Tables", this);
    OverallTablesBtn->setObjectName("OverallTablesBtn");
    // The three buttons share one parent, so Qt keeps exactly one of them checked. With this
    // default in place, at least one of the two queries answers true.
    OverallTablesBtn->setChecked(true);
    FormulaTablesBtn = new QRadioButton("Formula Tables", this);
    FormulaTablesBtn->setObjectName("FormulaTablesBtn");
    AllTablesBtn = new QRadioButton("All Tables", this);
    AllTablesBtn->setObjectName("AllTablesBtn");

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OKBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* button : {OverallTablesBtn, FormulaTablesBtn, AllTablesBtn})
        layout->addWidget(button);
    layout->addWidget(buttons);
    layout->addStrut(WindowTitleWidth(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PrintChampTablesDlg = this;
}

TPrintChampTablesDlg::~TPrintChampTablesDlg()
{
    if (PrintChampTablesDlg == this)
        PrintChampTablesDlg = nullptr;
}

// "All Tables" makes both queries true, while each of the other buttons makes just its own query
// true.
bool TPrintChampTablesDlg::PrintOverallTables() const
{
    CheckOnVisualThread(cSource);
    return OverallTablesBtn->isChecked() || AllTablesBtn->isChecked();
}

bool TPrintChampTablesDlg::PrintFormulaTables() const
{
    CheckOnVisualThread(cSource);
    return FormulaTablesBtn->isChecked() || AllTablesBtn->isChecked();
}
