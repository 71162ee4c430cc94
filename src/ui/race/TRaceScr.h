#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DisplayViews.h"
#include "ui/kit/VantrelBaseScr.h"

class DriverRaceData;
class Mutex;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TRaceDetailsScr;
class TToolListButton;
class TVantrelStringGrid;

// The race screen: Go, Stop and the countdown moves sent to the race timer, laps counted by hand,
// and the running heat drawn as the display manager reports it: the details with clock and lamps,
// the cars in running order and beside them the marshals, the predictions or the gaps.
//
// The display manager's thread only stores what it reports, under the screen's own lock, and posts
// the drawing; each posted call takes everything it shows in one copy, so it never sees a start
// order half written or a state without its seconds, and a late call shows the newest values.
// Defined in TRaceScr.cpp (tool bar, sink, commands) and TRaceScrGrids.cpp (the grids and side views).
class TRaceScr : public TVantrelBaseScr, public RaceView {
public:
    using Car = std::shared_ptr<DriverRaceData>;
    // The side views: none, forced to redraw, then the three the operator chooses between.
    enum AuxGridMode : uint8_t {
        AuxGridMode_None = 0,
        AuxGridMode_Forced = 1,
        AuxGridMode_Marshalls = 2,
        AuxGridMode_Predictions = 3,
        AuxGridMode_Gaps = 4,
    };
    static constexpr int cFirstDataRows = 10;

    explicit TRaceScr(QWidget* owner);
    ~TRaceScr() override;

    void OnScreenShown() override;
    void OnScreenHidden() override;
    // Alt+R, the main window's key of this screen, opens the race select as "&Race/Round" does.
    bool OnOwnScreenKey() override;

    // The race sink, on the display manager's thread.
    void RaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder) override;
    void RaceStatusChanged(RaceDisplayState state, int32_t seconds) override;
    void CarPassed(std::shared_ptr<const DriverRaceData> car) override;
    void RaceEnded() override;
    void RefreshRace() override;

    uint8_t GetAuxGridMode() const { return auxGridMode; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the display manager last reported.
    struct Reported {
        uint8_t raceNo = 0;
        uint8_t roundNo = 0;
        uint8_t startOrder[100];
        RaceDisplayState raceDisplayState = RaceDisplayState_Stopped;
        int32_t raceSeconds = 0;
        std::shared_ptr<const DriverRaceData> pHighlightedCar;
    };
    Reported TakeReported() const;
    void SetHighlightedCar(std::shared_ptr<const DriverRaceData> car);
    // Runs the member on the user-interface thread while the screen lives.
    void Post(void (TRaceScr::*call)());

    void MakeToolBar();
    void MakeGrids();
    void MakeShortcuts();

    void ShowSelectedRace();
    void ShowRaceStatus(bool thirtySecondsIn);
    void DrawRace();
    void DrawCar(int row, const DriverRaceData& car, bool highlighted);
    void UpdateButtons(RaceDisplayState state);
    // The status text naming the next race's drivers who hold a result of the round, while the race
    // is not running; taken back when it starts or another race is next.
    void TellHeldResults(RaceDisplayState state);

    void SetAuxGridMode(uint8_t mode);
    void SetAuxColumns();
    void ClearAuxGrid();
    void FillAuxGrid(const std::vector<Car>& runningOrder);
    void ShowMarshalls();
    // The marshals view again, as the previous heat stands now; a meeting without races leaves it.
    void RefreshMarshalls();
    void ShowGaps(const std::vector<Car>& runningOrder);
    void ShowPredictions(const std::vector<Car>& runningOrder);

    void ClearCarsGrid();
    void ClearRaceScreen();
    // At least that many data rows, each new one numbered.
    void GrowCarsGrid(int dataRows);
    void FitLayout();
    void TopDrivers();
    void BottomDrivers();
    void OnMeetingChanged();

    void StartBtnClick();
    void StopBtnClick();
    void StopRace(uint32_t asked);
    void SetCountdown(int32_t seconds);
    void SetRaceBtnClick();
    void CrystalFinderMenuItemClick();
    void SaveAllBtnClick();
    void ManualLapsEditKeyPress(const QString& key);

    QToolBar* ToolBar1;
    QToolButton* SaveAllBtn;
    QToolButton* StopBtn;
    QToolButton* StartBtn;
    QToolButton* StartOrderBtn;
    QToolButton* StartBeepsBtn;
    QToolButton* MarshallsBtn;
    QToolButton* PredictionsBtn;
    QToolButton* GapsBtn;
    TToolListButton* SetRaceBtn;
    QMenu* RaceRoundMenu;
    QAction* RaceRoundMenuItem;
    QAction* CrystalFinderMenuItem;
    TRaceDetailsScr* RaceDetailsScr;
    TVantrelStringGrid* CarsGrid;
    TVantrelStringGrid* AuxGrid;
    QWidget* ManualLapsEdit;

    Mutex* reportedMutex;
    Reported reported;
    uint8_t auxGridMode = AuxGridMode_None;
    // The held results' status text last shown, empty for none.
    std::string heldResultsText;
};

// The one race screen, while it lives.
extern TRaceScr* pRaceScreen;
