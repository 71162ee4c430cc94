/*
 * Lets the operator pick either a transponder with unknown results or a loan transponder, one on
 * each tab. SelectTransponder refills both tabs, runs the dialog modally and then turns the open
 * tab's selection into a Choice. The button and double-click handlers set the accepted flag and
 * close the dialog; the flag, not the result of exec, decides whether the Choice is written. The
 * dialog can be used again, so everything that must start fresh is reset at the start of
 * SelectTransponder.
 */
#include "ui/transponders/TTransponderSelectDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/meeting/BasicResult.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/MessageBox.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/VisualCheck.h"
#include "ui/results/ResultEdits.h"

TTransponderSelectDlg* TransponderSelectDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\TransponderSelectForm";
constexpr int cColumnWidth = 70;
// These are the tab indexes that follow from the order of the addTab calls in the constructor;
// change that order and the choice would be read from the wrong page.
constexpr int cUnknownPage = 0;
constexpr int cLoanPage = 1;

}

TTransponderSelectDlg::TTransponderSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("TransponderSelectDlg");
    setWindowTitle("Select Transponder");
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");

    auto* unknownPage = new QWidget;
    unknownPage->setObjectName("UnknownTrSheet");
    TrGrid = new QTableWidget(unknownPage);
    TrGrid->setObjectName("TrGrid");
    TrGrid->verticalHeader()->hide();
    TrGrid->verticalHeader()->setDefaultSectionSize(18);
    TrGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsOnlyCheckBox = new QCheckBox("Only assign results (not transponder)", unknownPage);
    ResultsOnlyCheckBox->setObjectName("ResultsOnlyCheckBox");
    auto* unknownLayout = new QVBoxLayout(unknownPage);
    unknownLayout->addWidget(TrGrid);
    unknownLayout->addWidget(ResultsOnlyCheckBox);
    PageControl->addTab(unknownPage, "Unknown Transponders");

    auto* loanPage = new QWidget;
    loanPage->setObjectName("LoanTrSheet");
    LoanTransponderCombo = new QComboBox(loanPage);
    LoanTransponderCombo->setObjectName("LoanTransponderCombo");
    LoanTransponderCombo->setMaxVisibleItems(20);
    auto* loanLayout = new QVBoxLayout(loanPage);
    loanLayout->addWidget(LoanTransponderCombo);
    loanLayout->addStretch();
    PageControl->addTab(loanPage, "Loan Transponder");

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TTransponderSelectDlg::OkBtnClick);
    connect(TrGrid, &QTableWidget::cellDoubleClicked, this, &TTransponderSelectDlg::TrGridDblClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(buttons);
    resize(460, 320);
    TransponderSelectDlg = this;
}

TTransponderSelectDlg::~TTransponderSelectDlg()
{
    // Another dialog may have taken over the global pointer since, so it is cleared only while it
    // still points to this one.
    if (TransponderSelectDlg == this)
        TransponderSelectDlg = nullptr;
}

bool TTransponderSelectDlg::SelectTransponder(const std::vector<UnknownResult*>& unknownResults, Choice& choice)
{
    CheckOnVisualThread(cSource);
    // Cancelling or closing the window does not touch the flag, so without this reset an earlier
    // OK would count for this run as well.
    accepted = false;
    ResultsOnlyCheckBox->setChecked(false);
    FillGrid(unknownResults);
    FillLoanCombo(choice.loanTransponder);
    exec();
    if (!accepted)
        return false;
    // Reached only after acceptance, so a cancelled dialog leaves the caller's choice as it was.
    // The loan transponder is not zeroed: when the unknown page is used, the driver's current loan
    // comes back unchanged.
    choice.assignTransponder = 0;
    choice.resultsTransponder = 0;
    if (PageControl->currentIndex() == cUnknownPage) {
        if (uint32_t transponder = SelectedTransponder()) {
            choice.resultsTransponder = transponder;
            // With the box ticked, transponder 1234 gives resultsTransponder 1234 and
            // assignTransponder 0: the results move but the transponder does not.
            choice.assignTransponder = ResultsOnlyCheckBox->isChecked() ? 0 : transponder;
        }
    } else if (PageControl->currentIndex() == cLoanPage && LoanTransponderCombo->currentIndex() >= 0) {
        // The "<None>" entry carries 0, so choosing it takes the loan away. With no entry selected
        // the incoming loan stays.
        choice.loanTransponder = LoanTransponderCombo->currentData().toUInt();
    }
    return true;
}

void TTransponderSelectDlg::FillGrid(const std::vector<UnknownResult*>& unknownResults)
{
    const QStringList headings = QStringList{"Tr No"} + RoundNames();
    // clear() drops the headings as well, so the labels are set after it; it keeps the table's
    // size, so the old rows are removed separately.
    TrGrid->clear();
    TrGrid->setColumnCount(static_cast<int>(headings.size()));
    TrGrid->setHorizontalHeaderLabels(headings);
    TrGrid->setRowCount(0);
    std::vector<uint32_t> rows;
    for (const UnknownResult* result : unknownResults) {
        const uint32_t transponder = result->GetTransponder();
        if (transponder == 0)
            continue;
        auto found = std::find(rows.begin(), rows.end(), transponder);
        // The list of numbers and the grid grow together, so a position in one is the row in the
        // other. Results of transponders 12, 7 and 12 go to rows 0, 1 and 0. For a new number this
        // is the end position, where the row is inserted.
        int row = static_cast<int>(found - rows.begin());
        if (found == rows.end()) {
            rows.push_back(transponder);
            TrGrid->insertRow(row);
            auto* item = new QTableWidgetItem(QString::number(transponder));
            item->setData(Qt::UserRole, transponder);
            TrGrid->setItem(row, 0, item);
        }
        // Column 0 holds the number, so round 0 goes to column 1. A round beyond the headings is
        // left out, and a second result for the same round replaces the first.
        const int column = result->GetRound() + 1;
        if (column < TrGrid->columnCount())
            TrGrid->setItem(row, column, new QTableWidgetItem(QText(result->GetResultText())));
    }
    // One blank row stands in for an empty list. It has no items, so selecting it still counts as
    // no transponder.
    if (rows.empty())
        TrGrid->setRowCount(1);
    // Columns are 70 wide, or wider where a result's text would be cut.
    for (int column = 0; column < TrGrid->columnCount(); ++column) {
        TrGrid->resizeColumnToContents(column);
        // Contents of 60 pixels give max(70, 68) = 70; contents of 75 give 83.
        TrGrid->setColumnWidth(column, std::max(cColumnWidth, TrGrid->columnWidth(column) + 8));
    }
    // No row is preselected, so pressing OK at once on this page brings up the error instead of
    // taking the first transponder.
    TrGrid->clearSelection();
    TrGrid->setCurrentItem(nullptr);
}

// Offers hand-out transponders that have no car and for which no member is found. The driver's
// current loan skips the member test, since it would otherwise drop out of its own list.
void TTransponderSelectDlg::FillLoanCombo(uint32_t currentLoan)
{
    std::vector<TrMap> handouts;
    gSettings.GetHandoutTransponders(handouts);
    std::vector<std::pair<QString, uint32_t>> entries;
    for (const TrMap& entry : handouts)
        if (entry.car == Settings::cNoCar &&
            (entry.transponder == currentLoan || gMeeting.FindMemberByTransponder(entry.transponder) == 0))
            entries.emplace_back(QString::number(entry.transponder), entry.transponder);
    entries.emplace_back("<None>", 0);
    // A sorted list, as its texts compare.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // The numbers compare as text, so "10" comes before "9", and "<None>" follows them because
        // "<" sorts after the digits.
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    LoanTransponderCombo->clear();
    for (const auto& [text, transponder] : entries)
        LoanTransponderCombo->addItem(text, transponder);
    // A loan of 0 selects "<None>". A loan missing from the list gives index -1, which leaves the
    // box without a selection.
    LoanTransponderCombo->setCurrentIndex(LoanTransponderCombo->findData(currentLoan));
}

uint32_t TTransponderSelectDlg::SelectedTransponder() const
{
    const QList<QTableWidgetItem*> selected = TrGrid->selectedItems();
    if (selected.isEmpty())
        return 0;
    // The selected item can belong to any round's column; the number is stored with the item in
    // column 0 of the same row.
    const QTableWidgetItem* first = TrGrid->item(selected.front()->row(), 0);
    return first ? first->data(Qt::UserRole).toUInt() : 0;
}

void TTransponderSelectDlg::OkBtnClick()
{
    // Only the unknown page needs a selection; the loan page may be accepted as it stands.
    // Returning here keeps the dialog open.
    if (PageControl->currentIndex() == cUnknownPage && SelectedTransponder() == 0) {
        ShowMessage("Please select a transponder to assign", "Error", MessageButtons_Ok, MessageIcon_Error);
        return;
    }
    accepted = true;
    accept();
}

void TTransponderSelectDlg::TrGridDblClick()
{
    accepted = true;
    accept();
}
