#pragma once

#include <QDialog>

class QLineEdit;

// "Find a Member": a name or an archive number typed by the operator, as a member number.
class TMemberFindDlg : public QDialog {
public:
    explicit TMemberFindDlg(QWidget* parent);
    ~TMemberFindDlg() override;

    // After the dialog closed: an archive number of 1..4095, or -1 for none.
    int GetMemberNumber() const { return result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FindMember();

    QLineEdit* SearchEdit;
    int result = -1;
};

extern TMemberFindDlg* MemberFindDlg;
