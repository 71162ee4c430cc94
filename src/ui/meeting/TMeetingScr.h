#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/kit/VantrelBaseScr.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class TToolListButton;
class TVantrelStringGrid;

// The meeting screen: the one meeting created, loaded and saved, and its details and per-class race
// settings edited. Every field shows the meeting and stores into it when left; a refused value is
// shown and the stored one put back.
class TMeetingScr : public TVantrelBaseScr {
public:
    explicit TMeetingScr(QWidget* owner);
    ~TMeetingScr() override;

    void OnScreenShown() override;
    void OnScreenHidden() override;

    void UpdateAll();
    // A meeting, template or driver list; the screen shows the meeting as it then stands.
    void LoadFile(const std::string& path);
    void NewMeeting();
    void NewFromTemplate();
    void LoadMeeting();
    // Save As when the meeting has no file name yet. True only when the meeting itself was written
    // to its own file and is no longer modified; a template written instead is told.
    bool SaveMeeting();
    // The chosen file written as its kind, a template leaving the meeting as it was; true only when
    // the meeting itself was saved.
    bool SaveMeetingAs();
    // Leaves the meeting's file name and save state alone.
    void SaveAsTemplate();

    // Given to the meeting: the first from any thread (only posts), the second before a modified
    // meeting is dropped.
    static void OnSaveStateChanged(bool saved);
    static void OnAskSave();

private:

    void MakeToolBar();
    void MakeDetails();
    void MakeGrids();
    void ConnectHandlers();
    void UpdateRegionTexts();
    void EnableControls();
    void DisableControls();
    void SetControlsEnabled(bool enabled);
    void UpdateDate();
    void UpdateArchiveDetails();
    // The class-name column as wide as the archive's longest class name, and the grid as its columns.
    void FitClassNames();
    void UpdateChampionshipDetails();
    void UpdateQualifyingControls();
    void UpdateFinalsControls();
    void SelectFinalTieBreak();
    void UpdateClassTimings();
    void UpdateRaceLengths(int classIndex);
    void FillTracks();
    void FillRulesTypes();
    void ShowSaveState(bool saved);

    // Runs a setter of a field; a refusal is shown, restore() puts the stored value back and the
    // control takes the focus again.
    void Store(QWidget* control, const std::function<void()>& store, const std::function<void()>& restore);
    void DescriptionExit();
    void NumberExit(QLineEdit* edit);
    void CommitClassCell(int row, int col);
    void CommitFinalLengthCell(int row, int col);
    // The grid that is the object or holds it (its cell editor), else null.
    TVantrelStringGrid* GridOf(QObject* object) const;
    void GridFocusChanged(QWidget* old, QWidget* now);
    void GridKeyFilter(QObject* watched, QEvent* event, bool& swallow);
    void CtrlTab(TVantrelStringGrid* from);
    std::string ChooseMeetingFile(bool save, bool isTemplate);
    // The file chosen in the save chooser, opened on the template filter or the meeting's, written
    // by its kind: its path, or "" when there is no meeting, the operator cancelled or the write
    // failed (and was shown).
    std::string WriteChosenFile(bool isTemplate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* ToolBar1;
    QToolButton* SaveAllBtn;
    QToolButton* NewMeetingBtn;
    QToolButton* LoadMeetingBtn;
    TToolListButton* SaveMeetingBtn;
    QToolButton* TemplateBtn;
    QAction* SaveMenuItem;
    QAction* SavePopupItem;
    QDateEdit* DatePicker;
    QLineEdit* DescriptionEdit;
    QLabel* ArchiveFileEdit;
    QPushButton* SelectArchiveBtn;
    QLabel* ChampFileEdit;
    QPushButton* SelectChampBtn;
    QComboBox* TrackCombo;
    QGroupBox* QualifyingGroup;
    QLineEdit* QualRoundsEdit;
    QComboBox* QualResultsBox;
    QLineEdit* QualCountRoundsEdit;
    QGroupBox* FinalsGroup;
    QLineEdit* FinalRoundsEdit;
    QLineEdit* FinalCountRoundsEdit;
    QComboBox* FinalTieBreakBox;
    QLineEdit* InterRoundGapEdit;
    QComboBox* RulesTypeCombo;
    TVantrelStringGrid* ClassesGrid;
    TVantrelStringGrid* AdvancedGrid;
    QLabel* AdvancedGridLabel;
    QLabel* QualResultsLabel;
    QLabel* QualCountLabel;
    QLabel* FinalCountLabel;
    QLabel* FinalTieBreakLabel;
    int otherTieBreakIndex = 4;
    bool filling = false;
    bool committing = false;
};

extern TMeetingScr* pMeetingScreen;
