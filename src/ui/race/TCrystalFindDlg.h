#pragma once

#include <cstdint>

#include <QDialog>

class QLineEdit;
class QTableWidget;

// "Frequency Finder": which drivers of the meeting use a radio crystal, and in which races; the
// crystal typed, or the current crystal of a driver of the race the dialog was opened for.
class TCrystalFindDlg : public QDialog {
public:
    explicit TCrystalFindDlg(QWidget* parent);
    ~TCrystalFindDlg() override;

    // Prepares the dialog for the race (255 for none) and shows it modally.
    void ShowForRace(uint8_t race);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillDriverSelectGrid();
    void DriverChosen(int row);
    void Search();
    void ListCrystalDrivers(uint8_t crystal);
    void CentreRow(int row);

    QLineEdit* CrystalSearchEdit;
    QTableWidget* DriverSelectGrid;
    QTableWidget* DriverResultsGrid;
    uint8_t race = 255;
};

extern TCrystalFindDlg* CrystalFindDlg;
