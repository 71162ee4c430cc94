#pragma once

#include <cstdint>
#include <functional>

#include <QDialog>

class Driver;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RaceResult;

// "Modify Results": a booked driver's result of any round corrected by hand after the race, each
// change straight into the result. There is no Cancel: Esc and closing the window act as OK.
class TResultsModifyDlg : public QDialog {
public:
    explicit TResultsModifyDlg(QWidget* parent);
    ~TResultsModifyDlg() override;

    // Shows the driver's first round, modally; an error on the way is shown instead.
    void ShowForDriver(Driver& driver);

    void reject() override;

private:
    void MakeButtons();
    void SelectDriverBtnClick();
    void RaceSelectBoxChange(int index);
    void OkBtnClick();
    // The field being edited is stored for the round and driver it was typed for, before either changes.
    void CommitField();
    void ShowName(const Driver& driver);
    void ShowValues();
    // The shown round's value of the field, as the field shows it.
    QString StoredText(const QLineEdit* field) const;
    // The change on the shown round's result; the values are shown again, a refusal after them,
    // with the focus back in the field that was refused.
    void Change(const std::function<void(RaceResult&)>& change, QLineEdit* field = nullptr);

    QLabel* DriverNameEdit;
    QPushButton* SelectDriverBtn;
    QComboBox* RaceSelectBox;
    QLineEdit* LapsEditBox;
    QLineEdit* TimeEditBox;
    QLineEdit* FastestLapEditBox;
    QPushButton* TenSecPenaltyBtn;
    QPushButton* DeductOneLapBtn;
    QPushButton* AddOneLapBtn;
    QPushButton* DockFastestLapBtn;
    QPushButton* OkBtn;

    Driver* driver = nullptr;
    uint8_t round = 0;
    bool filling = false;
};

extern TResultsModifyDlg* ResultsModifyDlg;
