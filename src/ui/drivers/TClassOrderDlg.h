#pragma once

#include <QDialog>

class QListWidget;

// "Class Order": the running order of the meeting's class groups, stored on OK.
class TClassOrderDlg : public QDialog {
public:
    explicit TClassOrderDlg(QWidget* parent);
    ~TClassOrderDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList();
    void StoreOrder();

    QListWidget* ClassOrderList;
};

extern TClassOrderDlg* ClassOrderDlg;
