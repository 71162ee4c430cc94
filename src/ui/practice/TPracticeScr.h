#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "display/DisplayViews.h"
#include "ui/kit/VantrelBaseScr.h"

class QComboBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class TVantrelStringGrid;

// The practice screen: practice timing started and stopped, its results cleared and printed, its
// three limits set; every transponder seen ranked by best lap, and the laps of one chosen driver.
// The display manager tells it of each passing; it draws on the user-interface thread.
class TPracticeScr : public TVantrelBaseScr, public PracticeView {
public:
    explicit TPracticeScr(QWidget* owner);
    // Leaves the display manager's practice sink first, and waits out a call already in it.
    ~TPracticeScr() override;

    void OnScreenShown() override;
    void OnScreenHidden() override;

    // On the display manager's thread: store and post only.
    void OnPassing(std::shared_ptr<const DriverPracticeData> record) override;
    void ResultsCleared() override;

    void StartBtnClick();
    void StopBtnClick();
    void ClearResultsBtnClick();
    void PrintBtnClick();

    void ShowSettings();
    void RefreshCarsGrid();
    void RefreshLapsGrid();
    void ClearGrids();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeToolBar();
    void MakeCarsGrid();
    void MakeLapsGrid();
    void LayOut(QWidget* settings);
    QLineEdit* MakeLimitBox(QWidget* parent, const char* name, void (TPracticeScr::*exit)());
    void MinLapBoxExit();
    void BestRunBoxExit();
    void MinRunGapEditExit();
    // A limit typed into the box: parsed with the box's bare-number rule and given to the timer.
    void CommitLimit(QLineEdit* box, uint32_t secondsFrom, uint32_t hoursBelow, void (*store)(int32_t seconds));
    void ShowCarRow(int row, const DriverPracticeData& record, const DriverPracticeData* lastPasser);
    void KeepComboInStep(const DriverPracticeData& record);
    // The data rows the laps grid has room for.
    int LapsGridVisibleRows() const;
    void FitLapsGrid();
    // Runs the refresh under the practice timer's lock; an error inside ends it unseen.
    template <class Draw>
    void UnderTimerLock(Draw draw);

    QToolBar* ToolBar1;
    QToolButton* StopBtn;
    QToolButton* StartBtn;
    QToolButton* ClearResultsBtn;
    QToolButton* PrintBtn;
    TVantrelStringGrid* CarsGrid;
    QLineEdit* MinLapBox;
    QLineEdit* BestRunBox;
    QLineEdit* MinRunGapEdit;
    QComboBox* DriverLapsCombo;
    TVantrelStringGrid* DriverLapsGrid;
    QWidget* lapsArea;

    // The display manager's thread writes it, the drawing reads it: kept under its own lock. It is
    // only compared with the records, so one cleared away since does no harm.
    mutable std::mutex lastPasserLock;
    std::shared_ptr<const DriverPracticeData> pLastPasser;
};

extern TPracticeScr* pPracticeScreen;
