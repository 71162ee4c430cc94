/*
 * Runs a race through the program's global lap counter and display manager so that a test can look
 * at what the display draws. The constructor sets the decoder type, SelectRace sets up the race,
 * StartRace connects and starts timing, and Laps then enters times. Those last three end by
 * draining the display queue, so the drawing is done when they return.
 */
#include "RaceOnDisplay.h"

#include "RecordingViews.h"
#include "display/DisplayManager.h"
#include "display/RaceDisplayController.h"
#include "hardware/ResourceRegister.h"
#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "timing/race/LapCounter.h"

RaceOnDisplay::RaceOnDisplay(const RaceLayout& layout, const char* displayName, uint8_t lapCounterType)
    : meeting(layout)
{
    gSettings.SetRaceDisplayName(displayName);
    // The program's controller unregisters from the port register when it goes at exit, so the
    // register must be made first to be destroyed after it.
    GetResourceRegister();
    GetTimingHardwareController().SetLapCounterType(lapCounterType);
    if (lapCounterType != LapCounterType_None)
        GetTimingHardwareController().SetLapCounterPort(1);
}

RaceOnDisplay::~RaceOnDisplay()
{
    StopRace();
    // The next test's decoder is another pseudo-terminal.
    GetTimingHardwareController().SetLapCounterType(LapCounterType_None);
    // The queue is drained before the display closes, so no request posted here is still waiting
    // to draw on it.
    gDisplayManager.PostRaceStatus(RaceDisplayState_None, 0);
    WaitForDisplayQueue();
    gRaceDisplayController.CloseDisplay();
}

void RaceOnDisplay::SelectRace(uint8_t race)
{
    uint8_t grid[LapCounter::cCarSlots];
    uint8_t order[LapCounter::cCarSlots];
    gMeeting.GetStartOrder(order, grid);
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    gLapCounter.SetupRace(race, 0, RaceLayout::RaceLengthSeconds(300), 1, 60, BasicResult::cModeLapsAndTime, grid,
                          drivers);
    gDisplayManager.PostRaceSelected(race, 0, order);
    WaitForDisplayQueue();
}

void RaceOnDisplay::StartRace()
{
    gLapCounter.Connect();
    gLapCounter.Start([](std::shared_ptr<const DriverRaceData> car) { gDisplayManager.OnCarPassed(car); });
    gDisplayManager.PostRaceStatus(RaceDisplayState_Racing, 0);
    WaitForDisplayQueue();
}

void RaceOnDisplay::StopRace()
{
    // The destructor calls this too, so it must do nothing when the test never started the race or
    // has already stopped it.
    if (!gLapCounter.IsConnected())
        return;
    gLapCounter.Stop();
    gLapCounter.Disconnect();
}

void RaceOnDisplay::Laps(std::initializer_list<std::pair<uint8_t, uint32_t>> laps)
{
    for (auto [slot, time] : laps)
        gLapCounter.AddManualLap(slot, time);
    WaitForDisplayQueue();
}
