#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QDialog>

#include "model/meeting/ClassGroup.h"
#include "model/meeting/Meeting.h"

class QCheckBox;
class QRadioButton;
class QTableWidget;

// "Sort Races": the options the meeting sorts the heats or the finals with, and per class group the
// drivers and races they give. The drivers screen prepares it, shows it and sorts on OK.
class TRaceSortDlg : public QDialog {
public:
    explicit TRaceSortDlg(QWidget* parent);
    ~TRaceSortDlg() override;

    void PrepareForHeats();
    void PrepareForFinals();
    bool IsConfirmed() const { return confirmed; }

    // Cancel, Esc and the close box put the class groups back as they were when the dialog opened,
    // since combining classes stores each change at once.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TableRow {
        uint8_t group;
        int drivers;
        int races;
        int smallest;
    };

    void LoadRaceSizes();
    // The table's rows follow the options; a row keeps its class group (and an open editor) while
    // the groups listed stay the same.
    void UpdateTable();
    std::vector<TableRow> CalculateRows();
    void FillRow(int row, const TableRow& values, bool withSize);
    // Each keystroke stores its size, so Escape puts back the size the row had when its editor opened.
    void RaceSizeEditOpened(int row);
    void RaceSizeTyped(int row, const QString& text);
    void RaceSizeEditAbandoned();
    int GetSortType() const;
    void WarnOfCrystalChanges(bool checked, int showAgainFlag);
    void StoreOptions();

    QTableWidget* ClassesGrid;
    QRadioButton* AbilityCheck;
    QRadioButton* QualResultsCheck;
    QRadioButton* NoneCheck;
    QRadioButton* RandomSortCheck;
    QCheckBox* EvenHeatsCheck;
    QCheckBox* CrystalSpacingCheckBox;
    QCheckBox* CrystalConsecRaceClashesCheckBox;
    bool confirmed = false;
    uint8_t sortMode = MeetingPhase_Qualifying;
    // Whole typed numbers, so that a size above 100 is refused at OK rather than changed.
    std::array<long long, Meeting::cMaxNoOfClassGroups> raceSizes;
    std::vector<uint8_t> rowGroups;
    // The row whose race size is being typed, -1 when none, and its size when the typing began.
    int editedRow = -1;
    long long sizeBeforeEdit = 0;
    std::array<ClassGroup, Meeting::cMaxNoOfClassGroups> groupsWhenShown;
    bool preparing = false;
};

extern TRaceSortDlg* RaceSortDlg;
