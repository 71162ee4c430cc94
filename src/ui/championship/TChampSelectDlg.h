#pragma once

#include <cstdint>

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// "Add Championship Points": the championship round the loaded meeting's points go to, whether
// the members' abilities follow, and how a meeting of several final legs scores.
class TChampSelectDlg : public QDialog {
public:
    explicit TChampSelectDlg(QWidget* parent);
    ~TChampSelectDlg() override;

    // The typed round number less one, whole (a check narrows it); an empty or unreadable field
    // counts as round 1.
    int GetRoundIndex() const;
    bool GetUpdateAbilities() const;
    // ChampMultiLegMode: 1 one round, 2 one round per leg, 0 (keep the stored mode) when neither.
    uint8_t GetMultiLegMode() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetRegionalCaptions();
    void SetMultiLegChoice(bool enabled, uint8_t mode);

    QLineEdit* RoundNoEdit;
    QCheckBox* UpdateAbilitiesCheck;
    QGroupBox* MultiLegGroup;
    QRadioButton* OneChampRoundRadio;
    QRadioButton* MultiChampRoundsRadio;
    QButtonGroup* legChoice;
};

extern TChampSelectDlg* ChampSelectDlg;
