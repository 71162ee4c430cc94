#pragma once

#include <QDialog>

class QRadioButton;

// "Which Championship Tables": the overall (class) tables, the formula tables or both. The caller
// shows it (accepted means OK) and then asks which to print.
class TPrintChampTablesDlg : public QDialog {
public:
    explicit TPrintChampTablesDlg(QWidget* parent);
    ~TPrintChampTablesDlg() override;

    bool PrintOverallTables() const;
    bool PrintFormulaTables() const;

private:
    QRadioButton* OverallTablesBtn;
    QRadioButton* FormulaTablesBtn;
    QRadioButton* AllTablesBtn;
};

extern TPrintChampTablesDlg* PrintChampTablesDlg;
