#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "hardware/TimerInterface.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TimingHardwareController;
class TTransponderFrame;

// "Test Transponders": while started, every passing the decoder reports is shown in a cell of its
// own, in the row of its last digit, and beeps. Holds the decoder as client 1 between Start and Stop.
class TTestAMBDlg : public QDialog {
public:
    static constexpr int cRows = 10;

    // Tests through the given controller, or the program's when none is given.
    explicit TTestAMBDlg(QWidget* parent, TimingHardwareController* controller = nullptr);
    ~TTestAMBDlg() override;

    // The cell of the passing's transponder, found or opened (user-interface thread).
    void AddHit(const TimerHit& hit);

    bool IsStarted() const { return started; }
    int ColumnCount() const { return static_cast<int>(columns.size()); }
    TTransponderFrame* Cell(int column, int row) const { return columns.at(column).at(row); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using TransponderSet = std::vector<TTransponderFrame*>;

    void StartBtnClick();
    void StopBtnClick();
    // Stops and gives the decoder back; the caller shows or swallows the error.
    void StopHardware();
    // As Stop, the status kept and any error swallowed.
    void FormClose();
    void ClearCells();
    void AddColumn();
    TimingHardwareController& Controller() const;

    TimingHardwareController* controller;
    QLabel* StatusLabel;
    QPushButton* StartBtn;
    QPushButton* StopBtn;
    QPushButton* ClearBtn;
    QScrollArea* TrPanel;
    QWidget* cellArea;
    std::vector<TransponderSet> columns;
    int nextColumnLeft = 2;
    bool started = false;
    // The dialog as the posted hits find it: emptied when it goes, so a hit still queued is dropped.
    std::shared_ptr<TTestAMBDlg*> self;
};

extern TTestAMBDlg* TestAMBDlg;
