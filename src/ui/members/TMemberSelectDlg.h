#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

class QTableWidget;

// "Select Member": the operator picks one of several archive members that matched a search.
class TMemberSelectDlg : public QDialog {
public:
    explicit TMemberSelectDlg(QWidget* parent);
    ~TMemberSelectDlg() override;

    // The chosen archive number, or -1 when the dialog was cancelled. A number the archive does not
    // hold raises UnknownMemberException before the dialog shows.
    int SelectMember(const std::vector<uint16_t>& numbers);

private:
    void FillList(const std::vector<uint16_t>& numbers);

    QTableWidget* MemberList;
    bool confirmed = false;
};

extern TMemberSelectDlg* MemberSelectDlg;
