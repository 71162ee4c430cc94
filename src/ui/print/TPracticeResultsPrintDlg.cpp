/*
 * Prints practice results straight to the printer, either a summary or the laps of one driver
 * picked in the member finder. OK runs Print instead of closing the dialog, so the dialog closes
 * only when Print itself accepts it.
 */
#include "ui/print/TPracticeResultsPrintDlg.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "output/fields/OutputTarget.h"
#include "runtime/errors/Exceptions.h"
#include "timing/practice/PracticeTimer.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/VisualCheck.h"
#include "ui/members/TMemberFindDlg.h"

TPracticeResultsPrintDlg* PracticeResultsPrintDlg = nullptr;

TPracticeResultsPrintDlg::TPracticeResultsPrintDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("PracticeResultsPrintDlg");
    setWindowTitle("Select Results");
    ResultsSummaryRadio = new QRadioButton("Summary for all drivers", this);
    ResultsSummaryRadio->setObjectName("ResultsSummaryRadio");
    ResultsSummaryRadio->setChecked(true);
    DetailedResultsRadio = new QRadioButton("Detailed results for one driver", this);
    DetailedResultsRadio->setObjectName("DetailedResultsRadio");

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    // Connecting to accept() here would close the dialog before the outcome of the print is known.
    connect(buttons, &QDialogButtonBox::accepted, this, &TPracticeResultsPrintDlg::Print);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ResultsSummaryRadio);
    layout->addWidget(DetailedResultsRadio);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PracticeResultsPrintDlg = this;
}

TPracticeResultsPrintDlg::~TPracticeResultsPrintDlg()
{
    if (PracticeResultsPrintDlg == this)
        PracticeResultsPrintDlg = nullptr;
}

void TPracticeResultsPrintDlg::Print()
{
    CheckOnVisualThread("Forms\\PracticeResultsPrintForm");
    const OutputTarget target(OutputKind_Printer, nullptr, 1);
    // A print that fails is shown and the dialog stays open; one without a driver chosen closes it.
    ShowingOutputErrors([&] {
        if (ResultsSummaryRadio->isChecked()) {
            if (!gPracticeTimer.PrintSummary(target))
                return false;
        } else {
            // The result of exec() is not looked at; the member number read afterwards decides
            // whether anything is printed.
            MemberFindDlg->exec();
            const int member = MemberFindDlg->GetMemberNumber();
            // The test for -1 comes first, so without a driver nothing is printed and control
            // falls through to accept(). Only a real number is narrowed to 16 bits.
            if (member != -1 && !gPracticeTimer.PrintDriver(target, static_cast<int16_t>(member)))
                return false;
        }
        accept();
        return true;
    });
}
