#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "model/settings/RaceDuration.h"
#include "runtime/trace/EventLog.h"
#include "timing/DisplayRequests.h"
#include "timing/race/RaceClock.h"

class Mutex;

enum RaceTimerState : uint8_t {
    RaceTimerState_Invalid = 0,
    RaceTimerState_Initial = 1,
    RaceTimerState_Paused = 2,
    RaceTimerState_CountdownUncon = 3,  // counting down, the lap counter not yet set up for the race
    RaceTimerState_CountdownCon = 4,    // counting down, the lap counter set up and connected
    RaceTimerState_RaceInProgress = 5,
    RaceTimerState_RaceFinishing = 6,
};

enum RaceTimerStimulus : uint8_t {
    RaceTimerStimulus_Invalid = 0,
    RaceTimerStimulus_TimerStartReq = 1,
    RaceTimerStimulus_TimerStopReq = 2,
    RaceTimerStimulus_LapCounterConf = 3,
    RaceTimerStimulus_CountdownTimeUp = 4,
    RaceTimerStimulus_RaceTimeUp = 5,
    RaceTimerStimulus_AllCarsFinished = 6,
    RaceTimerStimulus_RaceNoChanged = 7,
};

// One record of the state history.
struct RaceTimerStateChange {
    int32_t time = 0;
    uint8_t oldState = 0;
    uint8_t newState = 0;
    uint8_t stimulus = 0;
};

// Runs the meeting's races one after the other: loads the current race, counts down, starts it,
// clocks it second by second, ends it when every car has finished or the operator stops it, stores
// the results and counts down to the next. A state machine driven by the operator, its own clock and
// the lap counter, all under "RaceTimerMutex", which is always taken before the lap counter's lock.
//
// A race ends in two halves. Under the lock, on whichever thread ended it, the clock stops and
// passings stop counting. The rest (results stored and saved with the meeting moved on, printouts,
// the next countdown) changes the meeting and the archive, which the user-interface thread edits
// without a lock, and may take seconds: it runs on the user-interface thread with no timing lock held,
// directly after an operator's Stop, else handed over through VisualThread. Until it has run, the
// operator's actions find the race still ending (code 9 or nothing). What it raises (the end of a
// phase, a next race that cannot be loaded) is shown behind the display's drawing of the race's end,
// or sooner at a command that would replace the meeting or start a race (PendingRaceOutcome).
//
// Defined in RaceTimer.cpp (operations, transitions, history) and RaceTimerRace.cpp (the ticks, the
// start procedure and the end of a race).
class RaceTimer {
public:
    static constexpr int cStartOrderSize = 100;
    using Sleep = std::function<void(int milliseconds)>;

    RaceTimer();
    ~RaceTimer();
    RaceTimer(const RaceTimer&) = delete;
    RaceTimer& operator=(const RaceTimer&) = delete;

    // Go: Initial or Paused start the countdown; CountdownUncon sets the lap counter up.
    void Start();
    // A countdown stops; a race stops only when forced, else VantrelException 9.
    void Stop(bool force);
    // Races started since the program began; a question about the race running names it so.
    uint32_t GetRacesStarted() const;
    // The forced stop of the race that was started as that one: nothing once it has ended, so that
    // an answer given late never stops the next countdown.
    void StopRace(uint32_t started);
    // The 30s and 10s buttons.
    void SetCountdown(int32_t seconds);
    // The race select dialog: VantrelException 9 while a race runs.
    void SetRaceAndRound(uint8_t race, uint8_t round);
    // The meeting changed while the timer is stopped. When the meeting has no race to take, the
    // display is told to show none and the meeting's error passes on.
    void RaceNoChanged();
    // A lap entered by hand at the race clock's time.
    void ManualLap(uint8_t carIndex);
    // From the lap counter's crossing, which holds the lock already.
    void RaceTimeUp();
    void AllCarsFinished();

    void Lock();
    void Unlock();
    Mutex* GetMutex() const { return mutex; }

    RaceTimerState GetState() const;
    int32_t GetCountdown() const;
    uint32_t GetRaceSeconds() const;
    uint8_t GetRace() const;
    uint8_t GetRound() const;
    uint8_t GetCarCount() const;
    // Whether the second half of a race's end is still to run.
    bool IsRaceEnding() const;

    // The state and tick histories, the race-timer section of every diagnostic dump; a null file
    // writes nothing.
    void DumpHistory(FILE* file) const;

    // How the grid start's random delay is slept, and the clock (tests move both by hand).
    void SetSleep(Sleep sleep);
    RaceClock& GetClock() { return clock; }

private:
    // A field read under the lock.
    template <class T>
    T Locked(const T& field) const;
    // The machine: each handler runs with the lock held; the history records every dispatch.
    void Dispatch(RaceTimerStimulus stimulus);
    void Handle(RaceTimerStimulus stimulus);
    void Received(RaceTimerStimulus stimulus);
    void OnInitial(RaceTimerStimulus stimulus);
    void OnPaused(RaceTimerStimulus stimulus);
    void OnCountdown(RaceTimerStimulus stimulus);
    void OnRace(RaceTimerStimulus stimulus);
    void ReloadCountdown();
    // The first half of a race's end, under the lock; the second half, on the user-interface thread.
    void BeginEndOfRace(RaceTimerStimulus stimulus);
    void CompleteEndOfRace();
    void RunCompletion();
    void SetState(RaceTimerState newState, RaceTimerStimulus stimulus);

    // The steps of the transitions.
    void LoadRace();
    void PrepareRace();
    void SetupLapCounter();
    void ConnectLapCounter();
    void DisconnectLapCounter();
    void ClearRace();
    void ClearCountdown() { countdown = 0; }
    void StartClock() { clock.Start(); }
    void StopClock() { clock.Stop(); }
    void PostSelected();
    void PostStatus(RaceDisplayState state, int32_t seconds);

    // RaceTimerRace.cpp: the ticks and the timed behaviour of a race.
    void Tick();
    void CountdownTick();
    void RaceTick();
    void FinishingTick();
    void StartProcedure();
    void AnnounceRunningOrder();
    uint32_t SecondsLeft() const;
    // Both give whether the results reached the meeting's file.
    bool EndOfRace();
    // Every car's result, then the move to the next race or round, in one save.
    bool StoreResults();
    void AnnounceResults();

    Mutex* mutex;
    RaceTimerState state = RaceTimerState_Initial;
    int32_t countdown = 0;
    uint32_t raceSeconds = 0;
    uint8_t race = 255;
    uint8_t round = 255;
    RaceDuration raceLength;
    uint8_t minimumLap = 255;
    uint8_t lastLapAllowance = 255;
    uint8_t resultMode = 255;
    uint8_t phase = 255;
    uint8_t startType = 255;
    uint8_t startOrder[cStartOrderSize];
    uint8_t gridPositions[cStartOrderSize];
    uint8_t carCount = 0;
    uint32_t racesStarted = 0;
    // Set from the first half of a race's end until the second has run; the stimulus that ended it.
    bool raceEnding = false;
    RaceTimerStimulus endingStimulus = RaceTimerStimulus_Invalid;
    // Set while the operator's Stop on the user-interface thread ends a race: it completes the end itself.
    bool completeOnReturn = false;
    Sleep sleep;
    EventLog<RaceTimerStateChange, 20> stateLog;
    // Last, so that its thread stops before the rest goes.
    RaceClock clock;
};

extern RaceTimer gRaceTimer;
