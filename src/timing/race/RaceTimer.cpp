/*
 * Drives races through a state machine whose stimuli come from operator calls, clock ticks and the
 * lap counter. Operator calls take the mutex, check the state and pass a stimulus to Dispatch,
 * which runs the handler for that state and logs the change. The handlers share the race fields:
 * LoadRace sets the countdown, PrepareRace fills the rest from the meeting, and SetupLapCounter
 * hands them on, so they run in that order. When a race ends, its handler only stops the clock and
 * the counting; CompleteEndOfRace moves the state on later, and raceEnding bridges the gap.
 */
#include "timing/race/RaceTimer.h"

#include <cstring>
#include <thread>

#include "model/meeting/Meeting.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/Clock.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DumpSections.h"
#include "timing/devices/AudioOut.h"
#include "timing/race/LapCounter.h"
#include "timing/race/MeetingProgression.h"

RaceTimer gRaceTimer;

namespace {

// The table follows the order of RaceTimerState, so a new state needs its name at the same index.
const char* StateName(uint8_t state) {
    static const char* const names[] = {"Invalid",      "Initial",        "Paused",        "CountdownUncon",
                                        "CountdownCon", "RaceInProgress", "RaceFinishing"};
    return state <= RaceTimerState_RaceFinishing ? names[state] : "Unknown";
}

const char* StimulusName(uint8_t stimulus) {
    static const char* const names[] = {"Invalid",         "TimerStartReq", "TimerStopReq",    "LapCounterConf",
                                        "CountdownTimeUp", "RaceTimeUp",    "AllCarsFinished", "RaceNoChanged"};
    return stimulus <= RaceTimerStimulus_RaceNoChanged ? names[stimulus] : "Unknown";
}

bool IsCountdown(RaceTimerState state) {
    return state == RaceTimerState_CountdownUncon || state == RaceTimerState_CountdownCon;
}

bool IsRace(RaceTimerState state) {
    return state == RaceTimerState_RaceInProgress || state == RaceTimerState_RaceFinishing;
}

}  // namespace

RaceTimer::RaceTimer()
    : mutex(NewMutex("RaceTimerMutex")),
      sleep([](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }),
      clock("RaceTimerClockThread", [this] { Tick(); }) {
    memset(startOrder, 0xFF, sizeof startOrder);
    memset(gridPositions, 0xFF, sizeof gridPositions);
    SetDumpSection(DumpSection_RaceTimer, [this](FILE* file) { DumpHistory(file); });
}

// The dump callback holds this object, so it is withdrawn first; the clock thread, whose Tick
// locks the mutex, has to end before the mutex is deleted.
RaceTimer::~RaceTimer() {
    SetDumpSection(DumpSection_RaceTimer, {});
    clock.Shutdown();
    DeleteMutex(mutex);
}

void RaceTimer::SetSleep(Sleep newSleep) {
    MutexGuard guard(mutex);
    sleep = std::move(newSleep);
}

void RaceTimer::Lock() {
    LockMutex(mutex);
}

void RaceTimer::Unlock() {
    UnlockMutex(mutex);
}

RaceTimerState RaceTimer::GetState() const {
    return Locked(state);
}

int32_t RaceTimer::GetCountdown() const {
    return Locked(countdown);
}

uint32_t RaceTimer::GetRaceSeconds() const {
    return Locked(raceSeconds);
}

uint8_t RaceTimer::GetRace() const {
    return Locked(race);
}

uint8_t RaceTimer::GetRound() const {
    return Locked(round);
}

uint8_t RaceTimer::GetCarCount() const {
    return Locked(carCount);
}

bool RaceTimer::IsRaceEnding() const {
    return Locked(raceEnding);
}

template <class T>
T RaceTimer::Locked(const T& field) const {
    MutexGuard guard(mutex);
    return field;
}

// ---- the operator's operations

void RaceTimer::Start() {
    MutexGuard guard(mutex);
    if (state == RaceTimerState_Initial || state == RaceTimerState_Paused)
        Dispatch(RaceTimerStimulus_TimerStartReq);
    else if (state == RaceTimerState_CountdownUncon)
        Dispatch(RaceTimerStimulus_LapCounterConf);
}

// The race's number is read under the lock, but the stop comes after its release, because StopRace
// may complete the race's end on this thread, and the storing of results has to run unlocked.
void RaceTimer::Stop(bool force) {
    uint32_t started = 0;
    {
        MutexGuard guard(mutex);
        if (raceEnding)
            return;
        if (IsCountdown(state)) {
            Dispatch(RaceTimerStimulus_TimerStopReq);
            return;
        }
        if (!IsRace(state))
            return;
        if (!force)
            throw VantrelException(MessageCode_RaceInProgress);
        started = racesStarted;
    }
    StopRace(started);
}

uint32_t RaceTimer::GetRacesStarted() const {
    return Locked(racesStarted);
}

// If race number 3 was running when the operator was asked and number 4 runs now, the numbers
// differ and nothing is stopped. The guarded block does the first half of the end.
void RaceTimer::StopRace(uint32_t started) {
    {
        MutexGuard guard(mutex);
        if (raceEnding || !IsRace(state) || started != racesStarted)
            return;
        // The operator's Stop on the user-interface thread ends the race there, so its outcome shows now.
        completeOnReturn = VisualThread::AmOnVisualThread();
        // With completeOnReturn set, BeginEndOfRace posts no completion, so the second half runs
        // once, from here.
        Dispatch(RaceTimerStimulus_TimerStopReq);
        if (!completeOnReturn)
            return;
        completeOnReturn = false;
    }
    CompleteEndOfRace();
}

void RaceTimer::SetCountdown(int32_t seconds) {
    MutexGuard guard(mutex);
    if (state == RaceTimerState_Initial || state == RaceTimerState_Paused)
        Dispatch(RaceTimerStimulus_TimerStartReq);
    else if (state == RaceTimerState_CountdownUncon)
        Dispatch(RaceTimerStimulus_LapCounterConf);
    else if (state != RaceTimerState_CountdownCon)
        return;
    // Set after the dispatch, since from Initial LoadRace writes the race's own gap into
    // countdown. With a gap of 180 and a request for 30, the display is first sent 180 and the
    // next tick posts 30.
    countdown = seconds;
}

void RaceTimer::SetRaceAndRound(uint8_t newRace, uint8_t newRound) {
    MutexGuard guard(mutex);
    if (IsRace(state))
        throw VantrelException(MessageCode_RaceInProgress);
    if (!CheckAssertion(state != RaceTimerState_Invalid, "state != RaceTimerState_Invalid", __FILE__, __LINE__))
        return;
    gMeeting.CheckRaceAndRound(newRace, newRound);
    gMeeting.CheckRaceTimes(newRace);
    gMeeting.SetCurrentRaceAndRound(newRace, newRound);
    Dispatch(RaceTimerStimulus_RaceNoChanged);
}

void RaceTimer::RaceNoChanged() {
    MutexGuard guard(mutex);
    if (!CheckAssertion(state == RaceTimerState_Initial || state == RaceTimerState_Paused, "false", __FILE__,
                        __LINE__))
        return;
    DisplayRequests::Get().ForgetQueuedSelections();
    try {
        Dispatch(RaceTimerStimulus_RaceNoChanged);
    } catch (const VantrelException&) {
        // The new meeting has no race to show, and the display must not go on with the old one's.
        DisplayRequests::Get().PostRaceCleared();
        throw;
    }
}

void RaceTimer::ManualLap(uint8_t carIndex) {
    MutexGuard guard(mutex);
    // Milliseconds become hundredths, rounded down: 12345 ms gives 1234.
    if (IsRace(state) && !raceEnding)
        gLapCounter.AddManualLap(carIndex, static_cast<uint32_t>(clock.GetElapsedMs()) / 10);
}

void RaceTimer::RaceTimeUp() {
    Dispatch(RaceTimerStimulus_RaceTimeUp);
}

// The state stays a race state until CompleteEndOfRace has run, so raceEnding is what keeps a
// second finish from ending the same race twice.
void RaceTimer::AllCarsFinished() {
    if (raceEnding)
        return;
    Dispatch(RaceTimerStimulus_AllCarsFinished);
}

// ---- the machine

void RaceTimer::Dispatch(RaceTimerStimulus stimulus) {
    // Kept because the handler changes the state. A handler that throws may have moved it too, for
    // instance to Initial, so the change is logged on both paths.
    RaceTimerState oldState = state;
    try {
        Handle(stimulus);
    } catch (...) {
        stateLog.Add({GetTimeMs(), oldState, state, stimulus});
        throw;
    }
    stateLog.Add({GetTimeMs(), oldState, state, stimulus});
}

void RaceTimer::Handle(RaceTimerStimulus stimulus) {
    switch (state) {
    case RaceTimerState_Initial:
        OnInitial(stimulus);
        break;
    case RaceTimerState_Paused:
        OnPaused(stimulus);
        break;
    case RaceTimerState_CountdownUncon:
    case RaceTimerState_CountdownCon:
        OnCountdown(stimulus);
        break;
    case RaceTimerState_RaceInProgress:
    case RaceTimerState_RaceFinishing:
        OnRace(stimulus);
        break;
    default: {
        char text[64];
        snprintf(text, sizeof text, "Current state not valid %i", state);
        CheckAssertion(false, "false", __FILE__, __LINE__, text);
    }
    }
}

void RaceTimer::Received(RaceTimerStimulus stimulus) {
    char text[64];
    snprintf(text, sizeof text, "Received stimulus %i in state %i", stimulus, state);
    CheckAssertion(false, "false", __FILE__, __LINE__, text);
}

// Both accepted stimuli load and set up the race. A start goes on to connect and count down; a
// changed race is only shown and cleared again, and the state stays Initial.
void RaceTimer::OnInitial(RaceTimerStimulus stimulus) {
    if (stimulus != RaceTimerStimulus_TimerStartReq && stimulus != RaceTimerStimulus_RaceNoChanged)
        return Received(stimulus);
    bool starting = stimulus == RaceTimerStimulus_TimerStartReq;
    LoadRace();
    PrepareRace();
    try {
        SetupLapCounter();
        if (starting)
            ConnectLapCounter();
    } catch (const VantrelException&) {
        ClearRace();
        ClearCountdown();
        throw;
    }
    if (starting) {
        StartClock();
        PostSelected();
        PostStatus(RaceDisplayState_Countdown, countdown);
        state = RaceTimerState_CountdownCon;
        return;
    }
    // Posted before ClearRace, which overwrites the race, round and start order that PostSelected
    // sends.
    PostSelected();
    PostStatus(RaceDisplayState_Stopped, countdown);
    ClearRace();
    ClearCountdown();
}

// A start skips LoadRace, which would reset countdown to the full gap: paused at 45, it resumes at
// 45. If the lap counter fails then, the state stays Paused; if a changed race cannot be loaded,
// the timer falls back to Initial with countdown 0.
void RaceTimer::OnPaused(RaceTimerStimulus stimulus) {
    if (stimulus == RaceTimerStimulus_TimerStartReq) {
        // The countdown goes on from where it paused.
        PrepareRace();
        try {
            SetupLapCounter();
            ConnectLapCounter();
        } catch (const VantrelException&) {
            ClearRace();
            throw;
        }
        StartClock();
        PostSelected();
        PostStatus(RaceDisplayState_Countdown, countdown);
        state = RaceTimerState_CountdownCon;
    } else if (stimulus == RaceTimerStimulus_RaceNoChanged) {
        ClearCountdown();
        try {
            LoadRace();
            PrepareRace();
            SetupLapCounter();
        } catch (const VantrelException&) {
            ClearRace();
            ClearCountdown();
            state = RaceTimerState_Initial;
            throw;
        }
        PostSelected();
        PostStatus(RaceDisplayState_Stopped, countdown);
        ClearRace();  // the new race's countdown stays
    } else {
        Received(stimulus);
    }
}

void RaceTimer::OnCountdown(RaceTimerStimulus stimulus) {
    switch (stimulus) {
    case RaceTimerStimulus_TimerStopReq:
        StopClock();
        DisconnectLapCounter();
        ClearRace();
        PostStatus(RaceDisplayState_Stopped, countdown);
        state = RaceTimerState_Paused;
        break;
    case RaceTimerStimulus_LapCounterConf:
        // CountdownTick sends this stimulus at 30 s in either countdown state, so it has no effect
        // once the lap counter is set up.
        if (state == RaceTimerState_CountdownCon)
            break;
        try {
            SetupLapCounter();
        } catch (const VantrelException&) {
            StopClock();
            DisconnectLapCounter();
            ClearRace();
            ClearCountdown();
            PostStatus(RaceDisplayState_Stopped, 0);
            state = RaceTimerState_Initial;
            throw;
        }
        PostSelected();
        state = RaceTimerState_CountdownCon;
        break;
    case RaceTimerStimulus_CountdownTimeUp:
        if (state != RaceTimerState_CountdownCon)
            return Received(stimulus);
        try {
            StartProcedure();
        } catch (const VantrelException&) {
            StopClock();
            DisconnectLapCounter();
            ClearRace();
            // A failed start leaves ten seconds to count again after the next Start; left at 0,
            // the first tick would try the start at once.
            countdown = 10;
            state = RaceTimerState_Paused;
            PostStatus(RaceDisplayState_Stopped, 10);
            throw;
        }
        PostStatus(RaceDisplayState_Racing, static_cast<int32_t>(raceSeconds));
        // Counted only after StartProcedure succeeds, giving StopRace a number to tell this race
        // by.
        ++racesStarted;
        state = RaceTimerState_RaceInProgress;
        break;
    case RaceTimerStimulus_RaceNoChanged:
        ReloadCountdown();
        break;
    default:
        Received(stimulus);
    }
}

// Another race chosen during a countdown: it is loaded and counted down in the same state.
void RaceTimer::ReloadCountdown() {
    // The clock is not touched on success, so the ticks carry on with the new race's gap. The old
    // race is cleared first, so its EndRace comes before the new StartRace.
    ClearRace();
    ClearCountdown();
    try {
        LoadRace();
        PrepareRace();
        SetupLapCounter();
    } catch (const VantrelException&) {
        StopClock();
        DisconnectLapCounter();
        ClearRace();
        ClearCountdown();
        PostStatus(RaceDisplayState_Stopped, 0);
        state = RaceTimerState_Initial;
        throw;
    }
    PostSelected();
    PostStatus(RaceDisplayState_Countdown, countdown);
}

void RaceTimer::OnRace(RaceTimerStimulus stimulus) {
    switch (stimulus) {
    case RaceTimerStimulus_TimerStopReq:
    case RaceTimerStimulus_AllCarsFinished:
        BeginEndOfRace(stimulus);
        break;
    case RaceTimerStimulus_RaceTimeUp:
        if (state != RaceTimerState_RaceInProgress)
            return Received(stimulus);
        PostStatus(RaceDisplayState_Finishing, static_cast<int32_t>(raceSeconds));
        gAudioOut.QueueSound(SoundKind_RaceTimeUp);
        state = RaceTimerState_RaceFinishing;
        break;
    default:
        Received(stimulus);
    }
}

// For changes made outside Dispatch: the second half of a race's end runs after Dispatch has
// logged an unchanged state, so it records its own step.
void RaceTimer::SetState(RaceTimerState newState, RaceTimerStimulus stimulus) {
    stateLog.Add({GetTimeMs(), state, newState, stimulus});
    state = newState;
}

// ---- the end of a race

void RaceTimer::BeginEndOfRace(RaceTimerStimulus stimulus) {
    // The state is left as it is, and raceEnding tells the other calls that the race is over. The
    // stimulus is kept for the later history entry.
    StopClock();
    gLapCounter.StopCounting();
    raceEnding = true;
    endingStimulus = stimulus;
    if (!completeOnReturn)
        VisualThread::Post([this] { RunCompletion(); });
}

// A posted call has no operator's call above it to catch an error, so the error goes to the
// display; StopRace lets it pass to its caller.
void RaceTimer::RunCompletion() {
    try {
        CompleteEndOfRace();
    } catch (const VantrelException&) {
        DisplayRequests::Get().PostRaceOutcome(std::current_exception());
    }
}

// EndOfRace and RaceCompleted run without the mutex and still find the finished race in the
// fields, because PrepareRace overwrites them only afterwards. The guard inside the try is
// released by a throw before the handler takes its own. After a failure the timer is in Initial
// with no race loaded, and raceEnding is reset so that the operator can act again.
void RaceTimer::CompleteEndOfRace() {
    try {
        const bool resultsSaved = EndOfRace();
        DisplayRequests::Get().PostRaceEnded();
        MeetingProgression::RaceCompleted(race, round, resultsSaved);
        MutexGuard guard(mutex);
        LoadRace();
        PrepareRace();
    } catch (const VantrelException&) {
        MutexGuard guard(mutex);
        DisconnectLapCounter();
        ClearRace();
        ClearCountdown();
        PostStatus(RaceDisplayState_Stopped, 0);
        SetState(RaceTimerState_Initial, endingStimulus);
        raceEnding = false;
        throw;
    }
    MutexGuard guard(mutex);
    PostStatus(RaceDisplayState_Countdown, countdown);
    // The clock starts before the state changes, but Tick has to wait for the mutex held here and
    // so finds CountdownUncon.
    StartClock();
    SetState(RaceTimerState_CountdownUncon, endingStimulus);
    raceEnding = false;
}

// ---- the steps

void RaceTimer::LoadRace() {
    gMeeting.CheckCurrentRaceAndRound();
    countdown = gMeeting.GetCurrentRaceGap();
}

// Copies the current race out of the meeting for the later steps to work on. The StartRace here is
// paired with the EndRace in ClearRace or EndOfRace.
void RaceTimer::PrepareRace() {
    gMeeting.CheckCurrentRaceTimes();
    gMeeting.StartRace();
    raceSeconds = 0;
    race = gMeeting.GetCurrentRace();
    round = gMeeting.GetCurrentRound();
    minimumLap = gMeeting.GetCurrentMinLap();
    lastLapAllowance = gMeeting.GetCurrentLastLap();
    resultMode = gMeeting.GetCurrentResultType();
    phase = gMeeting.GetPhase();
    startType = gMeeting.GetCurrentStartType();
    carCount = gMeeting.GetCurrentRaceCarCount();
    raceLength = gMeeting.GetCurrentRaceLength();
    gMeeting.GetStartOrder(startOrder, gridPositions);
}

// Reads the race from the fields, so PrepareRace has to come first; after ClearRace they hold 255.
void RaceTimer::SetupLapCounter() {
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    gLapCounter.SetupRace(race, round, raceLength, minimumLap, lastLapAllowance, resultMode, gridPositions, drivers);
}

void RaceTimer::ConnectLapCounter() {
    gLapCounter.Connect();
}

// A clean-up step: the hardware is let go whatever it answers.
void RaceTimer::DisconnectLapCounter() {
    try {
        if (gLapCounter.IsConnected())
            gLapCounter.Disconnect();
    } catch (const VantrelException&) {
    }
}

// 255 stands for no value, as in the fields' initial values. The countdown is left alone, since a
// pause keeps it; callers that want it gone also call ClearCountdown.
void RaceTimer::ClearRace() {
    race = round = minimumLap = lastLapAllowance = resultMode = phase = startType = 255;
    carCount = 0;
    memset(startOrder, 0xFF, sizeof startOrder);
    memset(gridPositions, 0xFF, sizeof gridPositions);
    raceLength.Clear();
    gMeeting.EndRace();
}

void RaceTimer::PostSelected() {
    DisplayRequests::Get().PostRaceSelected(race, round, startOrder);
}

void RaceTimer::PostStatus(RaceDisplayState displayState, int32_t seconds) {
    DisplayRequests::Get().PostRaceStatus(displayState, seconds);
}

// ---- the diagnostic dump

void RaceTimer::DumpHistory(FILE* file) const {
    if (!file)
        return;
    // Sized to the 20 records of stateLog; a record still at its default time of 0 is skipped
    // below.
    RaceTimerStateChange changes[20];
    fprintf(file, "\n---- Timer State History ----\n\n");
    fprintf(file, "   Time        Old_State            New_State            Stimulus\n");
    if (stateLog.Snapshot(changes, 20))
        for (const RaceTimerStateChange& c : changes)
            if (c.time != 0)
                fprintf(file, "   %8i    %-17s    %-17s    %-17s\n", c.time, StateName(c.oldState),
                        StateName(c.newState), StimulusName(c.stimulus));
    fprintf(file, "\n");
    clock.DumpTicks(file);
}
