#pragma once

#include <cstdint>
#include <exception>
#include <memory>

class DriverRaceData;
class DriverPracticeData;

// What the spectator display, the heat board and the race and practice screens are told.
enum RaceDisplayState : uint8_t {
    RaceDisplayState_None = 0,
    RaceDisplayState_Stopped = 1,
    RaceDisplayState_Countdown = 2,
    RaceDisplayState_Racing = 3,
    RaceDisplayState_Finishing = 4,
};

// The display requests that the race timer, the lap counter and the practice timer post. The
// display manager, a layer above, implements them and registers itself at start-up; until it does,
// the posts go nowhere. Cars and practice records travel as shared pointers, so a race set-up or a
// practice clear never frees what a queued request still shows.
class DisplayRequests {
public:
    virtual ~DisplayRequests() = default;

    // startOrder: the race's 100 car slots in start order, 255 for none; copied by the callee.
    virtual void PostRaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder) = 0;
    virtual void PostRaceStatus(RaceDisplayState state, int32_t seconds) = 0;
    virtual void OnCarPassed(std::shared_ptr<const DriverRaceData> car) = 0;
    virtual void PostRaceRefresh() = 0;
    virtual void PostRaceEnded() = 0;
    // The meeting changed and has no race to show: the display shows none, not the last one.
    virtual void PostRaceCleared() = 0;
    // The meeting changed (another one, or its heats sorted again): a race's selection and cars still
    // queued are of the meeting that was and are not drawn; those posted from now on are. Takes effect
    // at once.
    virtual void ForgetQueuedSelections() {}
    // An error or question of a race's end, on the user-interface thread: held there and shown once
    // the screens have drawn every request posted before it, so that its box never opens over the
    // race still drawn running; sooner when a command that would replace the meeting or start a race
    // comes first (PendingRaceOutcome). With no display between, it is handed over at once.
    virtual void PostRaceOutcome(std::exception_ptr outcome);

    virtual void PostPracticeStarted() = 0;
    virtual void OnPracticePassing(std::shared_ptr<const DriverPracticeData> record) = 0;
    virtual void PostPracticeCleared() = 0;
    virtual void PostPracticeStopped() = 0;

    // The registered requests, or ones that do nothing. Set once at start-up, before timing runs.
    static DisplayRequests& Get();
    static void Register(DisplayRequests* requests);
};
