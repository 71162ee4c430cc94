#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class CPersonalBestManager;
class QComboBox;
class QDialog;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TVantrelStringGrid;
struct GridColumn;

// The personal-best screen: the store's best results per track and class, one driver's results,
// its classes and meetings; results of the loaded meeting added, single results, drivers, classes
// and meetings deleted, classes and drivers merged, everything printed or written as a web page.
// The store is saved to its file after every change made here.
class TPersonalBestScr : public TVantrelBaseScr {
public:
    explicit TPersonalBestScr(QWidget* owner);
    ~TPersonalBestScr() override;

    void OnScreenShown() override;
    void OnScreenHidden() override;

    void RefreshAll();
    void RefreshBestResults();
    void RefreshDriverResults(int row);

    void AddResultsBtnClick();
    void PrintBtnClick();
    void SaveAsHtmlBtnClick();
    void DeleteDriverBtnClick();
    void DeleteResultBtnClick();
    void DeleteClassBtnClick();
    void DeleteMeetingBtnClick();
    void MergeDriversBtnClick();
    void MergeClassesBtnClick();

private:
    void MakeToolBar();
    QWidget* MakeResultsPage();
    QWidget* MakeOverviewPage();
    TVantrelStringGrid* MakeGrid(QWidget* parent, const char* name, const std::vector<GridColumn>& columns);
    QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, void (TPersonalBestScr::*click)());
    // Runs a handler; a VantrelException is shown.
    void Guarded(const std::function<void()>& action);
    // "This cannot be undone. Are you sure?" after the text; true on Yes.
    static bool Confirmed(const std::string& text);
    static void SaveStore();
    void FillTracks();
    void FillClasses();
    void FillClassGrid();
    void FillMeetingGrid();
    // The description columns as wide as the store's widest meeting description.
    void FitDescriptions();
    // The chosen track index and class id; false unless both are chosen.
    bool TrackAndClass(uint8_t& track, int16_t& classId) const;
    // The grid's current data row (from 1) when it holds an entry of count, else 0.
    static int ChosenRow(const TVantrelStringGrid* grid, size_t count);
    // Deletes the data row, or empties it when it is the only one.
    static void RemoveRow(TVantrelStringGrid* grid, int row);
    // The composer's success flag.
    bool Output(uint8_t kind, const std::string& fileName);
    void DeleteEntry(const TVantrelStringGrid* grid, const std::vector<int16_t>& ids, int nameCol,
                     void (CPersonalBestManager::*remove)(int16_t id));
    void RunMergeDialog(QDialog* dialog);

    QToolBar* ToolBar1;
    QToolButton* PrintBtn;
    QToolButton* SaveAsHtmlBtn;
    QToolButton* AddResultsBtn;
    QTabWidget* PageControl;
    QComboBox* ResultTrackCombo;
    QComboBox* ResultClassCombo;
    TVantrelStringGrid* BestResultGrid;
    TVantrelStringGrid* DriverResultGrid;
    TVantrelStringGrid* ClassGrid;
    TVantrelStringGrid* MeetingGrid;
    // What each data row stands for, row 1 first: the driver grid's result ids, the class grid's
    // class ids, the meeting grid's meeting ids; the best-results grid's count of drivers.
    std::vector<uint32_t> resultIds;
    std::vector<int16_t> classIds;
    std::vector<int16_t> meetingIds;
    size_t bestResultCount = 0;
    bool filling = false;
};

extern TPersonalBestScr* pPersonalBestScreen;
