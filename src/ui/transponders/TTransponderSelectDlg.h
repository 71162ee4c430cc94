#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QTabWidget;
class UnknownResult;

// "Select Transponder": for the driver of the member-details frame, an unknown transponder of the
// driver's race whose results (and, unless told otherwise, the transponder itself) go to the
// driver, or a loan transponder.
class TTransponderSelectDlg : public QDialog {
public:
    // What the operator chose; 0 where nothing was chosen.
    struct Choice {
        uint32_t assignTransponder = 0;   // becomes the driver's own
        uint32_t resultsTransponder = 0;  // whose unknown results go to the driver
        uint32_t loanTransponder = 0;     // in: the driver's current loan transponder
    };

    explicit TTransponderSelectDlg(QWidget* parent);
    ~TTransponderSelectDlg() override;

    // Shows the unknown results of the driver's race; true when OK (or a double click) closed it.
    bool SelectTransponder(const std::vector<UnknownResult*>& unknownResults, Choice& choice);

private:
    void FillGrid(const std::vector<UnknownResult*>& unknownResults);
    void FillLoanCombo(uint32_t currentLoan);
    // The transponder of the selected grid row; 0 for none or the empty row.
    uint32_t SelectedTransponder() const;
    void OkBtnClick();
    void TrGridDblClick();

    QTabWidget* PageControl;
    QTableWidget* TrGrid;
    QCheckBox* ResultsOnlyCheckBox;
    QComboBox* LoanTransponderCombo;
    bool accepted = false;
};

extern TTransponderSelectDlg* TransponderSelectDlg;
