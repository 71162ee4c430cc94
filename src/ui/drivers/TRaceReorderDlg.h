#pragma once

#include <cstdint>

#include <QDialog>

#include "model/meeting/Meeting.h"

class QGroupBox;
class QListWidget;

// "Reorder Races": the running order of the races of the current round still to run; those that have
// run in this round keep their places.
class TRaceReorderDlg : public QDialog {
public:
    explicit TRaceReorderDlg(QWidget* parent);
    ~TRaceReorderDlg() override;

    bool IsConfirmed() const { return confirmed; }
    // Position p (below 20) of the list receives the race index of its item; the caller fills the
    // order with 255 first.
    void GetRaceOrder(uint8_t (&order)[Meeting::cMaxNoOfRaces]) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillLists();
    // The first race not yet run in this round, which runs next; none when every race has run.
    void SelectFirstToRun();

    QGroupBox* RaceOrderBox;
    QListWidget* RaceOrderList;
    QListWidget* RaceNumberList;
    bool confirmed = false;
    int firstToRun = -1;
};

extern TRaceReorderDlg* RaceReorderDlg;
