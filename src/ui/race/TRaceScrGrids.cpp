/*
 * Lays out the cars grid and the side grid beside it and fills them from the lap counter's running
 * order. DrawRace holds the lap counter's lock, grows the cars grid to fit, draws a row for each
 * car and lets FillAuxGrid refresh whichever side view auxGridMode names. Data rows count from 1
 * in both grids, so a row count is one more than the number of data rows, and the car at index i
 * stands in row i + 1. FitLayout gives the side grid the cars grid's row count and scroll
 * position; changes to the cars grid's rows must end with it.
 */
#include <algorithm>

#include <QHeaderView>
#include <QScrollBar>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "output/fields/RaceGap.h"
#include "output/reports/CellTexts.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "timing/race/DriverRaceData.h"
#include "timing/race/LapCounter.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/StrengthBar.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/race/TRaceScr.h"

namespace {

constexpr int cRowHeight = 16;
// The "Tr" column, which holds a bar instead of text. ClearCarsGrid also uses it as the end of the
// text columns, so adding a column before it means changing this number.
constexpr int cBarColumn = 7;
const QColor cBlack(0, 0, 0);

// The text function takes a signed number, so the value has to stay within the range of int32_t.
QString Hundredths(uint32_t value) { return QText(HundredthsText(static_cast<int32_t>(value))); }

// Used by the cars grid, the gaps and the predictions alike, so a car has one colour across its
// whole row: green while running, blue once finished with an improvement, black otherwise.
QColor CarColour(const DriverRaceData& car)
{
    switch (car.GetState()) {
    case DriverRaceData::State_Running:
        return QColor(0x00, 0x60, 0x00);
    case DriverRaceData::State_Finished:
        return car.GetImproved() ? QColor(0x00, 0x00, 0xC8) : cBlack;
    default:
        return cBlack;
    }
}

// The grid as wide as its columns, freed first of the width the view before them fixed.
void SetHeadings(TVantrelStringGrid* grid, const std::vector<GridColumn>& columns, int extra = 0)
{
    grid->SetColumns(columns);
    grid->setMinimumWidth(0);
    grid->setMaximumWidth(QWIDGETSIZE_MAX);
    FitGridWidth(grid);
    // The extra width is room for a vertical scroll bar. The cars grid passes it because its bar
    // is permanently on; the side grid has its bar switched off and passes none.
    grid->setFixedWidth(grid->width() + extra);
}

}

void TRaceScr::MakeGrids()
{
    CarsGrid = new TVantrelStringGrid(this, "CarsGrid", 0, 1);
    SetHeadings(CarsGrid,
                {{"Pos", 25, {"100"}},
                 {"Car", 25, {"100F"}},
                 {"Driver", 120, {"Transponder 9999999", cLongestMemberName}},
                 {"Laps", 37, {"9999"}},
                 {"Time", 55, {"9999.99"}},
                 {"Last", 55, {"999.99"}},
                 {"Fastest", 55, {"999.99"}},
                 {"Tr", 25}},
                CarsGrid->verticalScrollBar()->sizeHint().width());
    CarsGrid->SetHideSelection(false);
    CarsGrid->SetDisabledBehaviourActive(false);
    // Clicking a car must not take the focus from ManualLapsEdit, or digits would stop counting
    // laps.
    CarsGrid->setFocusPolicy(Qt::NoFocus);
    CarsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AuxGrid = new TVantrelStringGrid(this, "AuxGrid", 0, 1);
    AuxGrid->SetDisabledBehaviourActive(false);
    AuxGrid->setEnabled(false);
    AuxGrid->setStyleSheet("QTableWidget { background-color: rgb(234, 255, 244); color: black; }");
    // The side grid is disabled only to keep the focus off it: its headings stay as legible as the cars grid's.
    QPalette headings = AuxGrid->horizontalHeader()->palette();
    headings.setColor(QPalette::Disabled, QPalette::ButtonText, headings.color(QPalette::Active, QPalette::ButtonText));
    AuxGrid->horizontalHeader()->setPalette(headings);
    // Hidden, the bar still holds the scroll position, which is set from the cars grid's bar.
    AuxGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (TVantrelStringGrid* grid : {CarsGrid, AuxGrid}) {
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(RowHeight(grid, cRowHeight));
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        grid->setMinimumHeight(4 * grid->verticalHeader()->defaultSectionSize());
    }
    CarsGrid->SetRowCount(cFirstDataRows + 1);
    // Column 0 is written here and in GrowCarsGrid; DrawCar and ClearCarsGrid leave it alone, so
    // the position numbers stay.
    for (int row = 1; row <= cFirstDataRows; ++row)
        CarsGrid->SetCell(0, row, QString::number(row));
    CarsGrid->installEventFilter(this);
    // The side grid's rows stay beside the cars they belong to.
    connect(CarsGrid->verticalScrollBar(), &QScrollBar::valueChanged, AuxGrid->verticalScrollBar(),
            &QScrollBar::setValue);

    // An empty widget that exists to receive key presses: it has no size but can hold the focus,
    // and as focus proxy it gets the focus whenever the screen is given it.
    ManualLapsEdit = new QWidget(this);
    ManualLapsEdit->setObjectName("ManualLapsEdit");
    ManualLapsEdit->setFixedSize(0, 0);
    ManualLapsEdit->setFocusPolicy(Qt::StrongFocus);
    ManualLapsEdit->installEventFilter(this);
    setFocusProxy(ManualLapsEdit);
}

// The highlighted car is copied before the lap counter's lock is taken, so the two locks are not
// held together here. The vector holds pointers to shared cars, not copies of them, so the lock
// must last until the last row is drawn.
void TRaceScr::DrawRace()
{
    const std::shared_ptr<const DriverRaceData> highlighted = TakeReported().pHighlightedCar;
    std::vector<Car> runningOrder;
    MutexGuard guard(gLapCounter.GetMutex());
    try {
        gLapCounter.GetRunningOrder(runningOrder);
        GrowCarsGrid(static_cast<int>(runningOrder.size()));
        bool anyHighlighted = false;
        for (size_t i = 0; i < runningOrder.size(); ++i) {
            // Compares the objects themselves, so a car left over from another race matches no row
            // and the highlight is cleared below.
            const bool isHighlighted = highlighted && runningOrder[i].get() == highlighted.get();
            anyHighlighted = anyHighlighted || isHighlighted;
            DrawCar(static_cast<int>(i) + 1, *runningOrder[i], isHighlighted);
        }
        if (!anyHighlighted)
            CarsGrid->ClearHighlightedRow();
        FillAuxGrid(runningOrder);
    } catch (const VantrelException&) {
        // The next refresh draws again.
    }
}

void TRaceScr::DrawCar(int row, const DriverRaceData& car, bool highlighted)
{
    if (highlighted)
        CarsGrid->HighlightRow(row);
    CarsGrid->SetCell(2, row, QText(car.GetNameText()));
    CarsGrid->SetCell(1, row, QText(car.GetCarText()));
    // A waiting car has no figures yet: its laps and times are blank instead of zero, and a bar
    // left in the row is removed.
    const bool started = car.GetState() != DriverRaceData::State_Waiting;
    CarsGrid->SetCell(3, row, started ? QString::number(car.GetLaps()) : QString());
    CarsGrid->SetCell(4, row, started ? Hundredths(car.GetTime()) : QString());
    CarsGrid->SetCell(6, row, started ? Hundredths(car.GetBestLap()) : QString());
    CarsGrid->SetCell(5, row, started ? Hundredths(car.GetLastLapTime()) : QString());
    if (started)
        SetStrengthBar(CarsGrid, cBarColumn, row, car.GetLastSignalStrength());
    else
        CarsGrid->RemoveBarchart(cBarColumn, row);
    CarsGrid->SetRowFontColor(row, CarColour(car));
}

// ---- the side views

void TRaceScr::SetAuxGridMode(uint8_t mode)
{
    if (mode == auxGridMode)
        return;
    auxGridMode = mode;
    MarshallsBtn->setChecked(mode == AuxGridMode_Marshalls);
    PredictionsBtn->setChecked(mode == AuxGridMode_Predictions);
    GapsBtn->setChecked(mode == AuxGridMode_Gaps);
    SetAuxColumns();
    ClearAuxGrid();
    // The marshals come from the meeting and the archive, so this path returns before the lap
    // counter's lock is taken.
    if (mode == AuxGridMode_Marshalls) {
        ShowMarshalls();
        return;
    }
    std::vector<Car> runningOrder;
    MutexGuard guard(gLapCounter.GetMutex());
    gLapCounter.GetRunningOrder(runningOrder);
    FillAuxGrid(runningOrder);
}

void TRaceScr::SetAuxColumns()
{
    switch (auxGridMode) {
    case AuxGridMode_Marshalls:
        SetHeadings(AuxGrid, {{"Marshalls", 120, {cLongestMemberName}}});
        break;
    case AuxGridMode_Predictions:
        SetHeadings(AuxGrid, {{"Predicted", 80, {"999 / 9999.99"}}, {"Imp", 25, {"YES"}}, {"Pos", 25, {"100"}}});
        break;
    case AuxGridMode_Gaps:
        SetHeadings(AuxGrid, {{"To Leader", 55, {"+ 999 Laps", "+ 999.99"}}, {"To Next", 55, {"+ 999 Laps", "+ 999.99"}}});
        break;
    // None and Forced have no headings of their own, and the columns stay as they were.
    default:
        break;
    }
}

void TRaceScr::ClearAuxGrid()
{
    for (int row = 1; row < AuxGrid->RowCount(); ++row) {
        for (int col = 0; col < AuxGrid->ColCount(); ++col)
            AuxGrid->SetCell(col, row, QString());
        AuxGrid->SetRowFontColor(row, cBlack);
    }
}

void TRaceScr::FillAuxGrid(const std::vector<Car>& runningOrder)
{
    switch (auxGridMode) {
    case AuxGridMode_Marshalls:
        ShowMarshalls();
        break;
    case AuxGridMode_Predictions:
        ShowPredictions(runningOrder);
        break;
    case AuxGridMode_Gaps:
        ShowGaps(runningOrder);
        break;
    default:
        break;
    }
}

// Puts the member in slot n of the previous race into row n + 1. An exception from finding that
// race goes to the caller, while one for a single slot skips that slot and leaves its row
// unchanged.
void TRaceScr::ShowMarshalls()
{
    // The drivers of the heat before marshal this one; the first heat's are the last heat's.
    const uint8_t previous = gMeeting.GetPreviousRace();
    for (int slot = 0; slot < Race::cMaxNoOfCars; ++slot) {
        int16_t member = 0;
        try {
            member = gMeeting.GetRaceMember(previous, static_cast<uint8_t>(slot));
        } catch (const VantrelException&) {
            continue;
        }
        const int row = slot + 1;
        // An empty slot blanks its row but does not add one. With ten data rows, slot 10 belongs
        // to row 11: empty, it is passed over; with a member, GrowCarsGrid adds the row, and its
        // FitLayout adds it to the side grid before the name is written.
        if (member <= 0) {
            if (row < AuxGrid->RowCount())
                AuxGrid->SetCell(0, row, QString());
            continue;
        }
        GrowCarsGrid(row);
        const auto number = static_cast<uint16_t>(member);
        // A member number no longer in the archive gives a blank cell instead of a failed lookup.
        AuxGrid->SetCell(0, row, gArchive.MemberExists(number) ? QText(gArchive.GetMember(number).GetName()) : QString());
        AuxGrid->SetRowFontColor(row, cBlack);
    }
}

void TRaceScr::RefreshMarshalls()
{
    if (auxGridMode != AuxGridMode_Marshalls)
        return;
    try {
        ShowMarshalls();
    } catch (const VantrelException&) {
    }
}

// The leader's row is blank, as are the rows below the last car. Row 3 shows the car at index 2:
// its gap to index 0 in the first column and to index 1 in the second. For the car in row 2 both
// columns are measured against the same car.
void TRaceScr::ShowGaps(const std::vector<Car>& runningOrder)
{
    const int cars = static_cast<int>(runningOrder.size());
    for (int row = 1; row < AuxGrid->RowCount(); ++row) {
        const int j = row - 1;
        if (j == 0 || j >= cars) {
            AuxGrid->SetCell(0, row, QString());
            AuxGrid->SetCell(1, row, QString());
            continue;
        }
        const DriverRaceData& car = *runningOrder[j];
        AuxGrid->SetCell(1, row, QText(car.GetGap(runningOrder[j - 1].get()).GetText()));
        AuxGrid->SetCell(0, row, QText(car.GetGap(runningOrder[0].get()).GetText()));
        AuxGrid->SetRowFontColor(row, CarColour(car));
    }
}

void TRaceScr::ShowPredictions(const std::vector<Car>& runningOrder)
{
    const int cars = static_cast<int>(runningOrder.size());
    for (int row = 1; row < AuxGrid->RowCount(); ++row) {
        const int i = row - 1;
        if (i >= cars) {
            for (int col = 0; col < 3; ++col)
                AuxGrid->SetCell(col, row, QString());
            continue;
        }
        const DriverRaceData& car = *runningOrder[i];
        const uint16_t position = car.GetPredictedPosition();
        // 0xFFFF stands for no predicted position and is shown blank. Others count from 0, so 0 is
        // shown as 1.
        AuxGrid->SetCell(2, row, position == 0xFFFF ? QString() : QString::number(position + 1));
        AuxGrid->SetCell(0, row, QText(car.GetPredictedResultText()));
        AuxGrid->SetCell(1, row, car.IsPredictedImprovement() ? "YES" : "");
        AuxGrid->SetRowFontColor(row, CarColour(car));
    }
}

// ---- clearing, growing and fitting

void TRaceScr::ClearCarsGrid()
{
    for (int row = 1; row < CarsGrid->RowCount(); ++row) {
        CarsGrid->RemoveBarchart(cBarColumn, row);
        CarsGrid->SetRowFontColor(row, cBlack);
        for (int col = 1; col < cBarColumn; ++col)
            CarsGrid->SetCell(col, row, QString());
    }
    CarsGrid->SetRowCount(cFirstDataRows + 1);
    FitLayout();
}

// Adds rows but does not take any away; ClearCarsGrid does that. With a row count of 11, asking
// for 10 data rows returns at once, while asking for 12 adds rows 11 and 12 and leaves a count of
// 13.
void TRaceScr::GrowCarsGrid(int dataRows)
{
    if (dataRows < CarsGrid->RowCount())
        return;
    for (int row = CarsGrid->RowCount(); row <= dataRows; ++row) {
        CarsGrid->SetRowCount(row + 1);
        CarsGrid->SetCell(0, row, QString::number(row));
    }
    FitLayout();
}

void TRaceScr::FitLayout()
{
    AuxGrid->SetRowCount(CarsGrid->RowCount());
    // Set again after the row count, because a change in the number of rows can change the range
    // of the bar.
    AuxGrid->verticalScrollBar()->setValue(CarsGrid->verticalScrollBar()->value());
    // The status text belongs to the main window, so a hidden screen leaves it alone.
    if (!MainDlg || !isVisible())
        return;
    const int dataRows = CarsGrid->RowCount() - 1;
    // From the grid's own height: its viewport follows only after the resize has been handled.
    const int shown = CarsGrid->height() - 2 * CarsGrid->frameWidth() - CarsGrid->horizontalHeader()->height();
    // With rows 16 high, for example, 12 data rows need 192: a shown height of 180 brings up the
    // hint, and 192 or more removes it.
    const bool allFit = shown >= dataRows * CarsGrid->verticalHeader()->defaultSectionSize();
    MainDlg->SetScreenStatusText(!allFit ? "Use the Up and Down arrow keys to view more drivers" : "");
}

void TRaceScr::resizeEvent(QResizeEvent* event)
{
    TVantrelBaseScr::resizeEvent(event);
    FitLayout();
}

// Serves the Up key and also each newly selected race, which starts with its first cars in view.
void TRaceScr::TopDrivers()
{
    CarsGrid->scrollToTop();
    AuxGrid->scrollToTop();
}

void TRaceScr::BottomDrivers()
{
    CarsGrid->scrollToBottom();
    AuxGrid->scrollToBottom();
}
