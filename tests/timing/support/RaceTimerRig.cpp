/*
 * Drives the global race timer without real waiting: the hand clock supplies its ticks, and
 * passings go straight to the lap counter. The destructor brings the timer back to its initial
 * state for the next test.
 */
#include "RaceTimerRig.h"

#include "hardware/TimingHardwareController.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

RaceTimerRig::RaceTimerRig(const RaceLayout& layout)
    : meeting(std::make_unique<RaceMeeting>(layout)), hand(gRaceTimer.GetClock()) {
    static const bool visualThreadSet = [] {
        VisualThread::SetVisualThreadId(CurrentThreadId());
        return true;
    }();
    (void)visualThreadSet;
    PerformanceInfo::SetSource(OsVersion_Linux);
    gSettings.SetLapCounterType(LapCounterType_None);
    // A delay the timer asks for is recorded and moves the hand clock on at once, so it takes no
    // real time.
    gRaceTimer.SetSleep([this](int milliseconds) {
        gridDelays.push_back(milliseconds);
        hand.Move(milliseconds);
    });
}

RaceTimerRig::~RaceTimerRig() {
    try {
        gRaceTimer.Stop(true);
    } catch (const VantrelException&) {
    }
    RunPosted();
    try {
        gRaceTimer.Stop(false);
        gMeeting.ClearRaces();
        if (gRaceTimer.GetState() == RaceTimerState_Paused)
            gRaceTimer.RaceNoChanged();  // no race to load: back to the initial state
    } catch (const VantrelException&) {
    }
    // The earlier sleep function captures this rig, so it must not outlast it.
    gRaceTimer.SetSleep([](int) {});
    gSettings.SetLapCounterType(LapCounterType_AMBrc);
}

void RaceTimerRig::CountDownToStart() {
    // Ends also when a tick fails to arrive in time, so a stuck timer cannot hang the test.
    while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress && hand.NextTick()) {
    }
}

void RaceTimerRig::Pass(uint32_t transponder, uint32_t time) {
    gLapCounter.HitOccured(cHitKindPassing, transponder, time, {90, 0});
}

void RaceTimerRig::RunPosted() {
    VisualThread::RunPending();
}
