#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

// "Final Tie Break": both tie-breaks of the finals, stored into the meeting on OK.
class TFinalTieBreakDlg : public QDialog {
public:
    explicit TFinalTieBreakDlg(QWidget* parent);
    ~TFinalTieBreakDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The second tie-break counts only after one that can leave drivers equal.
    void ApplyEnablingRule();

    QComboBox* TieBreak1Box;
    QComboBox* TieBreak2Box;
    QLabel* TieBreak2Label;
};

extern TFinalTieBreakDlg* FinalTieBreakDlg;
