#pragma once

#include <QDialog>

class QLineEdit;

// "Select Race/Round": the next race and round to run, given to the race timer.
class TRaceSelectDlg : public QDialog {
public:
    explicit TRaceSelectDlg(QWidget* parent);
    ~TRaceSelectDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkBtnClick();

    QLineEdit* RaceNoEdit;
    QLineEdit* RoundNoEdit;
};

extern TRaceSelectDlg* RaceSelectDlg;
