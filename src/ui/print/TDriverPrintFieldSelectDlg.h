#pragma once

#include <QDialog>

#include "model/records/Bitmap.h"

class QCheckBox;

// "Select fields to print": the extra columns of the alphabetical driver list. The caller shows
// it (accepted means OK) and then reads the chosen set.
class TDriverPrintFieldSelectDlg : public QDialog {
public:
    explicit TDriverPrintFieldSelectDlg(QWidget* parent);
    ~TDriverPrintFieldSelectDlg() override;

    // Race and car, current crystal (both only while the meeting has races) and the full list.
    PrintFieldSet GetFieldSet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* RaceCarCheckBox;
    QCheckBox* CurrentCrystalCheckBox;
    QCheckBox* FullCrystalListCheckBox;
};

extern TDriverPrintFieldSelectDlg* DriverPrintFieldSelectDlg;
