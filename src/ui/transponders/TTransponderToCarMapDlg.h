#pragma once

#include <QDialog>

class QTableWidget;

// "Transponder Mappings": the car number of each of the AMB System 20's transponders 1 to 100.
class TTransponderToCarMapDlg : public QDialog {
public:
    explicit TTransponderToCarMapDlg(QWidget* parent);
    ~TTransponderToCarMapDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkBtnClick();

    QTableWidget* TransponderMapGrid;
};

extern TTransponderToCarMapDlg* TransponderToCarMapDlg;
