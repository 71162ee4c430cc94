#pragma once

#include <QDialog>

class QRadioButton;
struct OutputTarget;

// "Print a member list": the archive's members by number or by name, printed on OK.
class TArchivePrintDlg : public QDialog {
public:
    explicit TArchivePrintDlg(QWidget* parent);
    ~TArchivePrintDlg() override;

    // Asks the order, then prints the list to the target; errors are shown.
    void PrintMemberList(const OutputTarget& target);

private:
    QRadioButton* ByNumberBtn;
    QRadioButton* AlphabeticallyBtn;
};

extern TArchivePrintDlg* ArchivePrintDlg;
