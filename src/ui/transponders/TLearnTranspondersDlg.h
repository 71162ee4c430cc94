#pragma once

#include <memory>

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TrMonitor;

// "Learn Transponders": hand-out transponders recorded as they cross the loop, numbered as the
// cars of the chosen ten by their last digit, and stored in the settings when learning stops.
class TLearnTranspondersDlg : public QDialog {
public:
    // Learns through the given learner, or the program's when none is given.
    explicit TLearnTranspondersDlg(QWidget* parent, TrMonitor* monitor = nullptr);
    ~TLearnTranspondersDlg() override;

    bool IsLearning() const { return learning; }
    // The counts of the learner (user-interface thread).
    void ShowCounts();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CarNumbersBoxChange(int index);
    void LearnBtnClick();
    void StopBtnClick();
    // Stops learning and stores the list. Only the learner's word that transponders were lost
    // (code 38) is shown; its other errors are swallowed.
    void StopLearning();
    void ClearNewBtnClick();
    void ClearAllBtnClick();

    TrMonitor& monitor;
    QLabel* NewTrLabel;
    QLabel* TotalTrLabel;
    QLabel* StatusLabel;
    QComboBox* CarNumbersBox;
    QPushButton* LearnBtn;
    QPushButton* StopBtn;
    QPushButton* ClearNewBtn;
    QPushButton* ClearAllBtn;
    bool learning = false;
    // The dialog as the learner's posted refreshes find it: emptied when it goes.
    std::shared_ptr<TLearnTranspondersDlg*> self;
};

extern TLearnTranspondersDlg* LearnTranspondersDlg;
