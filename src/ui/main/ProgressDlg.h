#pragma once

#include <QDialog>

#include "model/seeding/CrystalSorter.h"

class QLabel;
class QProgressBar;

// A stay-on-top window with an action text and a 0 to 100 bar, driven by a long operation on the
// user-interface thread. While it is shown the rest of the program takes no input: it repaints,
// yet no click runs a handler inside the operation.
class TProgressDlg : public QDialog, public CrystalSortProgress {
public:
    explicit TProgressDlg(QWidget* parent);

    void Start(const char* action, bool autoClose) override;
    // Closes at 100 or more when started with autoClose; else moves the bar and repaints.
    void SetProgress(int percent) override;
    void Finish() override;

private:
    QLabel* ActionLabel;
    QProgressBar* ProgressBar;
    bool autoClose = false;
};

extern TProgressDlg* ProgressDlg;
