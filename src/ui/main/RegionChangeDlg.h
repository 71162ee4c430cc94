#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// Chooses the region (United Kingdom, USA & Canada, Africa): its crystal table, its rules type for
// new meetings and its words.
class TRegionChangeDlg : public QDialog {
public:
    explicit TRegionChangeDlg(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkBtnClick();

    QComboBox* RegionBox;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
};

extern TRegionChangeDlg* RegionChangeDlg;
