#pragma once

#include <cstdint>

#include "ui/kit/VantrelBaseScr.h"

class ChampTable;
class QComboBox;
class QLabel;
class QRadioButton;
class TVantrelStringGrid;
struct OutputTarget;

// The championship's points page: one table at a time (a class's overall table or one of its
// formula tables), its members ranked with their percentage, best-rounds total and round points.
// A round cell stores its points when left; after an edit, moving to another row ranks the table
// again and the current cell goes with the member moved to.
class TChampPointsScr : public TVantrelBaseScr {
public:
    static constexpr int cRoundColumn = 4;

    explicit TChampPointsScr(QWidget* owner);

    void OnScreenShown() override;

    void ResetSelection();
    // The selected class's table, or its formula table; InvalidValueException for no class.
    ChampTable& GetSelectedTable();
    // The member of the current row, -1 when that is no member's row.
    int GetSelectedMember() const;
    void FillTable(ChampTable& table);
    void AddMember(uint16_t number);
    void RemoveSelectedMember();
    // The tables to print or write: which kinds is asked only when both are in use.
    void OutputTables(const OutputTarget& target);
    void EnableControls();
    void DisableControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeGrid();
    void SetControlsEnabled(bool enabled);
    void OnTableSelect();
    void SetOrder(bool byRound);
    bool BestToWorst() const;
    void CommitPointsCell(int row, int col);
    void CurrentCellChanged(int row, int col, int previousRow);
    int MemberOfRow(int gridRow) const;
    int RowOfMember(int member) const;
    void ShowOrderedByPoints() const;

    QComboBox* ClassBox;
    QComboBox* FormulaBox;
    QRadioButton* OrderByRoundCheck;
    QRadioButton* OrderByPointsCheck;
    TVantrelStringGrid* PointsGrid;
    QLabel* ClassLabel;
    QLabel* FormulaLabel;
    bool pointsEdited = false;
    bool filling = false;
    bool committing = false;
};
