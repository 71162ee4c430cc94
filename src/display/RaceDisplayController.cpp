/*
 * Draws the selected race as a title band and a table of cars, and decides for each event how much
 * must be drawn again. Selecting, ending or clearing a race picks a layout and redraws the whole
 * frame, a status change may touch only the clock, and a passing rewrites the rows. The selected
 * race, the last state and the last seconds are remembered between events, so a full redraw can
 * rebuild the screen without new input. Drawing takes the controller's mutex before the lap
 * counter's lock; keep that order, or two threads could block each other.
 */
#include "display/RaceDisplayController.h"

#include <string>
#include <vector>

#include "display/DisplayManager.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/locks/Mutex.h"
#include "timing/race/LapCounter.h"

RaceDisplayController gRaceDisplayController;

namespace {

constexpr uint32_t cGreen = DisplayRgb(0, 160, 0);
constexpr uint32_t cBlue = DisplayRgb(0, 0, 255);
constexpr uint32_t cBlack = DisplayRgb(0, 0, 0);

// Blue needs both a finished state and an improvement. A finished car that did not improve is
// black, like a car in a state other than running or finished.
uint32_t RowColour(const DriverRaceData& car)
{
    if (car.GetState() == DriverRaceData::State_Running)
        return cGreen;
    if (car.GetState() == DriverRaceData::State_Finished && car.GetImproved())
        return cBlue;
    return cBlack;
}

}  // namespace

std::string RaceDisplayController::CellText(uint8_t id, const std::vector<LapCounter::Car>& order, size_t i)
{
    const DriverRaceData& car = *order[i];
    switch (id) {
    case 1: return std::to_string(i + 1);
    case 2: return car.GetCarText();
    case 3: return car.GetNameText();
    case 8: return car.GetResultText();
    case 10: return Hundredths(car.GetLastLapTime());
    case 11: return Hundredths(car.GetBestLap());
    // The leader has no car ahead to measure against and shows its own result; the others show
    // their gap to order[0], not to the car directly in front.
    case 13: return i == 0 ? car.GetResultText() : car.GetGap(order[0].get()).GetText();
    case 19: return car.GetPreviousBestText();
    case 20: return car.GetClassPositionText();
    case 22: return car.GetPredictedResultText();
    case 23: return car.GetPredictedPositionText();
    default: return "";
    }
}

void RaceDisplayController::Open()
{
    MutexGuard guard(mutex);
    if (opened)
        return;
    std::string name = gSettings.GetRaceDisplayName();
    // Without a name the opened flag stays false, so a name set later is still tried by the next
    // call.
    if (name.empty())
        return;
    OpenNamed(name.c_str());
    opened = true;
}

void RaceDisplayController::SelectDisplay(const char* name)
{
    OpenNamed(name);
    // Posted after the display is open; if OpenNamed throws, no request goes to the display queue.
    gDisplayManager.PostDisplayChosen();
}

void RaceDisplayController::OpenNamed(const char* name)
{
    OpenDevice(name);
    // The name is kept only once OpenDevice has returned, so a failed open does not replace the
    // previous choice.
    gSettings.SetRaceDisplayName(name);
}

void RaceDisplayController::CloseDisplay()
{
    MutexGuard guard(mutex);
    CloseDevice();
    opened = false;
    // With the name emptied, Open does nothing until a display is chosen again.
    gSettings.SetRaceDisplayName("");
}

void RaceDisplayController::ShowTestScreen()
{
    Open();
    DisplayController::ShowTestScreen();
}

void RaceDisplayController::RaceSelected(uint8_t selected)
{
    try {
        Open();
    } catch (const VantrelException& error) {
        ShowAsStatusText(error);
    }
    {
        // Paging resumes whether or not the open above succeeded, as long as there is a device.
        // The guard ends with this block; the redraw below takes the mutex for itself.
        MutexGuard guard(mutex);
        if (device)
            device->ResumePaging();
    }
    race = selected;
    SelectLayout(Situation_Selected);
    Redraw();
}

void RaceDisplayController::RaceStatus(RaceDisplayState state, int32_t seconds)
{
    // Both comparisons are made before the stored values are replaced, and the seconds are stored
    // before drawing because Redraw takes the clock from lastSeconds. For example, going from
    // racing at 59 to racing at 60 updates just the clock, while going to finishing at the same 59
    // selects the finishing layout and redraws everything.
    const bool newSeconds = seconds != lastSeconds;
    lastSeconds = seconds;
    const bool newLayout = state != lastState && (state == RaceDisplayState_Racing || state == RaceDisplayState_Finishing);
    lastState = state;
    if (newLayout)
        SelectLayout(state == RaceDisplayState_Racing ? Situation_Racing : Situation_Finishing);
    if (newLayout || (newSeconds && DisplayLacksTheRace()))
        Redraw();
    else if (newSeconds)
        ShowClock(seconds);
}

void RaceDisplayController::RaceEnded()
{
    SelectLayout(Situation_Ended);
    Redraw();
}

void RaceDisplayController::RaceCleared()
{
    if (race == cNoRace)
        return;
    race = cNoRace;
    // A value of -1 makes ShowClock draw nothing, so the redraw below leaves the clock out. It
    // also differs from the next real time, which therefore counts as new seconds.
    lastSeconds = -1;
    SelectLayout(Situation_Selected);
    Redraw();
}

void RaceDisplayController::PausePaging()
{
    MutexGuard guard(mutex);
    if (device)
        device->PausePaging();
}

void RaceDisplayController::DisplayChosen()
{
    if (race != cNoRace)
        Redraw();
}

bool RaceDisplayController::DisplayLacksTheRace()
{
    MutexGuard guard(mutex);
    return device && !device->ShowsFrame();
}

void RaceDisplayController::SelectLayout(Situation situation)
{
    // The base mode is the one for a selected race, and the situation adds 0 to 3 to it: racing is
    // base + 1, finishing base + 2 and ended base + 3. Each of the three groups of display modes
    // must therefore stay consecutive and in the order of Situation. The qualifying type matters
    // only in the qualifying phase.
    int selected = gMeeting.GetPhase() != MeetingPhase_Qualifying ? DisplayMode_FinalSelected
                   : gMeeting.GetQualifyingType() == QualifyingType_FastestLap ? DisplayMode_FastestLapSelected
                                                                 : DisplayMode_QualifyingSelected;
    SelectMode(selected + static_cast<int>(situation));
}

void RaceDisplayController::Redraw()
{
    // ShowRaceNumber and ShowClock lock this mutex again while it is held here, so it has to allow
    // repeated locking by the same thread. They lock for themselves because ShowClock is also
    // called on its own from RaceStatus.
    MutexGuard guard(mutex);
    if (!device)
        return;
    Locked<LapCounter> cars(gLapCounter);
    Held frame(*device, device->BeginFrame(), &DisplayOutput::EndFrame);
    if (!frame)
        return;
    ShowRaceNumber();
    ShowClock(lastSeconds);
    DrawTable();
}

void RaceDisplayController::ShowRaceNumber()
{
    MutexGuard guard(mutex);
    // The race is counted from 0 and shown from 1, so race 0 has the title "1". Without a race no
    // title is set.
    if (device && race != cNoRace)
        device->SetTitle(std::to_string(race + 1).c_str(), DisplayTextAlignment_Right);
}

void RaceDisplayController::ShowClock(int32_t seconds)
{
    MutexGuard guard(mutex);
    if (!device || seconds == -1)
        return;
    char text[32];
    FormatDuration(text, sizeof text, seconds, 2, false);
    device->SetTitle(text, DisplayTextAlignment_Left);
}

void RaceDisplayController::DrawTable()
{
    const std::vector<LapCounter::Car> order = RunningOrder();
    device->SetUpTable(mode.ids, mode.count, static_cast<int>(order.size()));
    DrawRows(order);
    device->ShowGrid();
}

void RaceDisplayController::RefreshRows()
{
    MutexGuard guard(mutex);
    if (!device)
        return;
    // A device that does not show the frame yet has no titles or table for the rows to go into, so
    // the whole frame is drawn instead.
    if (DisplayLacksTheRace()) {
        Redraw();
        return;
    }
    // Held until the rows are drawn, because the order holds pointers to cars whose values are
    // read cell by cell.
    Locked<LapCounter> cars(gLapCounter);
    const std::vector<LapCounter::Car> order = RunningOrder();
    if (Held rows(*device, device->BeginRows(static_cast<int>(order.size())), &DisplayOutput::EndRows); rows)
        DrawRows(order);
}

std::vector<LapCounter::Car> RaceDisplayController::RunningOrder() const
{
    std::vector<LapCounter::Car> order;
    if (race != cNoRace)
        gLapCounter.GetRunningOrder(order);
    return order;
}

void RaceDisplayController::DrawRows(const std::vector<LapCounter::Car>& order)
{
    for (size_t i = 0; i < order.size(); ++i) {
        // The colour is set before the cells of its row, and EndRow closes the row before the next
        // car begins.
        device->SetRowColour(RowColour(*order[i]));
        for (int column = 0; column < mode.count; ++column)
            device->AddCell(CellText(mode.ids[column], order, i).c_str());
        device->EndRow();
    }
}
