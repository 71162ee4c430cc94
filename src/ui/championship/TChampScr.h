#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/VantrelBaseScr.h"

class QAction;
class QToolBar;
class QToolButton;
class TChampDetailsScr;
class TChampPointsScr;
class TToolListButton;

// The championship screen: the one championship created, loaded and saved, its rules page and its
// points page, the loaded meeting's points added as a round, members put into and taken out of a
// table, and the tables printed or written as HTML or CSV.
class TChampScr : public TVantrelBaseScr {
public:
    explicit TChampScr(QWidget* owner);
    ~TChampScr() override;

    void OnScreenShown() override;
    void OnScreenHidden() override;

    void Refresh();
    void NewChampionship();
    void LoadChampionship(const std::string& path);
    void LoadChampionshipFromDialog();
    // Save As when the championship has no file name yet. True when it was saved.
    bool SaveChampionship();
    bool SaveChampionshipAs();
    void SaveChampionshipAsWeb();
    void SaveChampionshipAsCsv();
    void PrintTables();
    // Also the Yes of the question at the end of a meeting.
    void AddChampionshipPoints();
    void InsertMember();
    void RemoveMember();
    void ShowDetailsPage();
    void ShowPointsPage();

    // Given to the championship: the first from any thread (only posts), the second before a
    // modified championship is dropped.
    static void OnChampionshipStateChanged(bool saved);
    static void OnChampionshipSaveQuery();

private:
    void MakeToolBar();
    void MakeShortcuts();
    void EnableControls();
    void DisableControls();
    void ShowSaveState(bool saved);
    void WriteTablesToFile(const char* title, const char* filter, const char* suffix, uint8_t kind);
    bool OnPointsPage() const;
    void TellPassedOver(const std::vector<uint16_t>& passedOver);

    QToolBar* ToolBar1;
    QToolButton* SaveAllBtn;
    QToolButton* CreateChampBtn;
    QToolButton* LoadChampBtn;
    TToolListButton* SaveChampBtn;
    QToolButton* AddPointsBtn;
    TToolListButton* InsertMemberBtn;
    QToolButton* DetailsBtn;
    QToolButton* PointsBtn;
    QToolButton* PrintBtn;
    QAction* SaveMenuItem;
    TChampDetailsScr* DetailsScr;
    TChampPointsScr* PointsScr;
    // The status text of the last update's drivers passed over.
    std::string passedOverText;
};

extern TChampScr* pChampScreen;
