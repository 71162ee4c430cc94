#pragma once

#include <functional>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVantrelStringGrid;

// The championship's rules page: description, archive, rounds, what scores, tie break, the member
// types that score, and each class's points for first place in its overall and formula tables.
// Every field stores into the championship when left; a refused value is shown and the stored
// one put back.
class TChampDetailsScr : public TVantrelBaseScr {
public:
    explicit TChampDetailsScr(QWidget* owner);

    void OnScreenShown() override;

    void Refresh();
    void EnableControls();
    void DisableControls();
    // The cell (counted as the grid counts, headings row 0) into its table's points for first place.
    void CommitTableCell(int row, int col);

private:
    void MakeControls();
    void ConnectHandlers();
    void SetRegionalCaptions();
    void SetControlsEnabled(bool enabled);
    void RefreshArchive();
    void RebuildClassRows();
    void RefreshTablePoints();
    void RefreshMemberTypes();
    void RefreshRounds();
    void DescriptionExit();
    void RoundsExit(QLineEdit* edit);
    void ChangeArchive();
    void ChangeMemberTypes();
    // Runs a setter; a refusal is shown and the control takes the focus again.
    void Store(QWidget* control, const std::function<void()>& store);

    QLineEdit* DescriptionEdit;
    QLabel* ArchiveFileEdit;
    QPushButton* SelectArchiveBtn;
    QLineEdit* RoundsEdit;
    QLineEdit* CountRoundsEdit;
    QComboBox* PointsForBox;
    QCheckBox* TQPointCheck;
    QCheckBox* AFinalWinPointCheck;
    QComboBox* TieBreakBox;
    QLabel* PointsForMembersEdit;
    QPushButton* SelectMemberTypesBtn;
    TVantrelStringGrid* TablesGrid;
    std::vector<QLabel*> labels;
    bool filling = false;
    bool committing = false;
};
