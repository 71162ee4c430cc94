#pragma once

#include <QDialog>

class QRadioButton;

// "Select Results": the practice summary of every driver, or one driver's laps, printed on OK.
class TPracticeResultsPrintDlg : public QDialog {
public:
    explicit TPracticeResultsPrintDlg(QWidget* parent);
    ~TPracticeResultsPrintDlg() override;

private:
    // Prints and closes; an error is shown and the dialog stays open.
    void Print();

    QRadioButton* ResultsSummaryRadio;
    QRadioButton* DetailedResultsRadio;
};

extern TPracticeResultsPrintDlg* PracticeResultsPrintDlg;
