#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/threads/FibreThread.h"
#include "timing/DisplayRequests.h"

enum DisplayManagerRequestType : uint8_t {
    DisplayManagerRequest_RaceSelected = 1,
    DisplayManagerRequest_RaceStatus = 2,
    DisplayManagerRequest_CarPassed = 3,
    DisplayManagerRequest_RaceRefresh = 4,
    DisplayManagerRequest_RaceEnded = 5,
    DisplayManagerRequest_PracticeStarted = 6,
    DisplayManagerRequest_PracticePassing = 7,
    DisplayManagerRequest_PracticeCleared = 8,
    DisplayManagerRequest_PracticeStopped = 9,
};

// One queued display update. The car and the practice record are shared, so a race set-up or a
// practice clear that comes before the request runs cannot free them.
class DisplayManagerRequest : public Fibre {
public:
    explicit DisplayManagerRequest(uint8_t type) : type(type) {}
    // Runs the request's actions in order; a VantrelException skips the rest of them.
    void Run() override;

    uint8_t type;
    uint8_t race = 0;
    uint8_t round = 0;
    uint8_t startOrder[100] = {};
    // The display manager's count of meeting changes when the request was posted.
    uint32_t meetingChange = 0;
    RaceDisplayState state = RaceDisplayState_None;
    int32_t seconds = 0;
    std::shared_ptr<const DriverRaceData> car;
    std::shared_ptr<const DriverPracticeData> record;

private:
    bool IsOfAMeetingGone() const;
    void Execute();
};

// Everything that shows a running race or practice (the screens, the spectator display, the heat
// board) is updated from one queue, so that timing threads never draw or wait for a display.
class DisplayManager : public DisplayRequests {
public:
    // Starts "DisplayManagerFibreThread" and registers itself as the timing layer's display requests.
    DisplayManager();
    ~DisplayManager() override;
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    void PostRaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder) override;
    void PostRaceStatus(RaceDisplayState state, int32_t seconds) override;
    void OnCarPassed(std::shared_ptr<const DriverRaceData> car) override;
    void PostRaceRefresh() override;
    void PostRaceEnded() override;
    void PostRaceCleared() override;
    void ForgetQueuedSelections() override;
    void PostRaceOutcome(std::exception_ptr outcome) override;
    void PostPracticeStarted() override;
    void OnPracticePassing(std::shared_ptr<const DriverPracticeData> record) override;
    void PostPracticeCleared() override;
    void PostPracticeStopped() override;

    // The spectator display chosen in the settings draws the race or the practice it has missed.
    void PostDisplayChosen();

    // Appends a job to the queue without waiting for it.
    void Post(std::unique_ptr<Fibre> job);
    // True once no request posted before it is waiting or running: when each has run, or at once
    // when the queue has stopped (the program's end). False after the timeout. A screen leaving the
    // views waits out a call the queue may have begun just before.
    bool WaitForQueue(std::chrono::milliseconds timeout);
    // Whether a request posted at that count of meeting changes is of the meeting open now.
    bool IsOfThisMeeting(uint32_t meetingChange) const;

private:
    // Stamped with the count of meeting changes, then appended.
    void PostRequest(std::unique_ptr<DisplayManagerRequest> request);
    void PostType(uint8_t type);
    // A spectator-display job beside the requests; as for a request, a display error ends only it.
    void PostDisplayJob(std::function<void()> job);

    FibreThread fibreThread;
    std::atomic<uint32_t> meetingChanges{0};
};

extern DisplayManager gDisplayManager;
