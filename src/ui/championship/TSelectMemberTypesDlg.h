#pragma once

#include <QDialog>

#include "model/championship/Championship.h"

class QListWidget;

// "Select Member Types": which of the archive's member types score championship points.
class TSelectMemberTypesDlg : public QDialog {
public:
    explicit TSelectMemberTypesDlg(QWidget* parent);
    ~TSelectMemberTypesDlg() override;

    // Every flag set, then each listed type's check state: types without a name stay selected.
    void GetSelection(Championship::MemberTypes& flags) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* MemberTypesCheckList;
};

extern TSelectMemberTypesDlg* SelectMemberTypesDlg;
