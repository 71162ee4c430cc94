/*
 * Turns race and practice events into requests on one queue, whose thread passes them to the
 * screen views, the spectator display's controllers and the heat board. The posting methods fill a
 * request, PostRequest stamps it with the count of meeting changes, and Run later carries it out
 * through Execute. ForgetQueuedSelections raises that count, which makes race drawings still
 * waiting in the queue out of date. Jobs that are not requests share the queue but carry no stamp.
 */
#include "display/DisplayManager.h"

#include <cstring>
#include <utility>

#include "display/DisplayViews.h"
#include "display/PracticeDisplayController.h"
#include "display/RaceDisplayController.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "timing/devices/HeatBoard.h"
#include "timing/race/PendingRaceOutcome.h"

DisplayManager gDisplayManager;

void DisplayManagerRequest::Run()
{
    try {
        Execute();
    } catch (const VantrelException&) {
        // A display or heat-board error ends only this request; the queue goes on.
    }
}

// Its race's selection and cars, drawn over a meeting that has changed since, would show a race the
// meeting no longer has.
bool DisplayManagerRequest::IsOfAMeetingGone() const
{
    // Status and practice requests are not tested against the meeting, so they run whatever the
    // count is by then. A new type that draws the race belongs in this list.
    const bool drawsTheRace = type == DisplayManagerRequest_RaceSelected || type == DisplayManagerRequest_CarPassed ||
                              type == DisplayManagerRequest_RaceRefresh || type == DisplayManagerRequest_RaceEnded;
    return drawsTheRace && !gDisplayManager.IsOfThisMeeting(meetingChange);
}

void DisplayManagerRequest::Execute()
{
    // Tested when the request runs, not when it is posted, because the meeting can change while it
    // waits: stamped 3 and run when the count is 4, it draws nothing.
    if (IsOfAMeetingGone())
        return;
    switch (type) {
    case DisplayManagerRequest_RaceSelected:
        DisplayViews::Status().ClearStatusTexts();
        // The race screen comes before the spectator display and the heat board, so an error from
        // either of those cannot keep the race off it.
        DisplayViews::Race().RaceSelected(race, round, startOrder);
        gRaceDisplayController.RaceSelected(race);
        gHeatBoard.SetRace(race, round);
        break;
    case DisplayManagerRequest_RaceStatus:
        DisplayViews::Race().RaceStatusChanged(state, seconds);
        gRaceDisplayController.RaceStatus(state, seconds);
        gHeatBoard.SetTime(seconds);
        break;
    case DisplayManagerRequest_CarPassed:
        DisplayViews::Race().CarPassed(car);
        gRaceDisplayController.CarPassed();
        gHeatBoard.Refresh();
        break;
    case DisplayManagerRequest_RaceRefresh:
        DisplayViews::Race().RefreshRace();
        gRaceDisplayController.RefreshRows();
        break;
    case DisplayManagerRequest_RaceEnded:
        DisplayViews::Race().RaceEnded();
        gRaceDisplayController.RaceEnded();
        break;
    case DisplayManagerRequest_PracticeStarted:
        // The race's pages would turn over the practice table.
        gRaceDisplayController.PausePaging();
        gPracticeDisplayController.PracticeStarted();
        break;
    case DisplayManagerRequest_PracticePassing:
        DisplayViews::Practice().OnPassing(record);
        gPracticeDisplayController.UpdatePassing();
        break;
    case DisplayManagerRequest_PracticeCleared:
        DisplayViews::Practice().ResultsCleared();
        gPracticeDisplayController.Redraw();
        break;
    case DisplayManagerRequest_PracticeStopped:
        gPracticeDisplayController.PracticeStopped();
        break;
    default:
        // Reached only by a type without a case above, so each new request type needs one.
        VANTREL_CHECK(false);
    }
}

DisplayManager::DisplayManager() : fibreThread("DisplayManagerFibreThread")
{
    // Registered in the body, when the queue and the counter are already constructed, because
    // requests may arrive from here on.
    DisplayRequests::Register(this);
}

DisplayManager::~DisplayManager()
{
    // Withdrawn before the members are destroyed, so that the timing layer no longer finds a
    // manager whose queue is going.
    DisplayRequests::Register(nullptr);
}

void DisplayManager::PostDisplayChosen()
{
    // Both calls are one job: an error from the race controller also skips the practice
    // controller.
    PostDisplayJob([] {
        gRaceDisplayController.DisplayChosen();
        gPracticeDisplayController.DisplayChosen();
    });
}

void DisplayManager::PostDisplayJob(std::function<void()> job)
{
    fibreThread.Post([job = std::move(job)] {
        try {
            job();
        } catch (const VantrelException&) {
        }
    });
}

void DisplayManager::Post(std::unique_ptr<Fibre> job)
{
    fibreThread.Post(std::move(job));
}

bool DisplayManager::WaitForQueue(std::chrono::milliseconds timeout)
{
    return fibreThread.WaitForQueue(timeout);
}

void DisplayManager::PostRequest(std::unique_ptr<DisplayManagerRequest> request)
{
    // The stamp is taken on the posting thread, before the request joins the queue. A meeting
    // change that falls between the two steps outdates this request as well.
    request->meetingChange = meetingChanges.load();
    Post(std::move(request));
}

void DisplayManager::PostType(uint8_t type)
{
    PostRequest(std::make_unique<DisplayManagerRequest>(type));
}

void DisplayManager::PostRaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder)
{
    auto request = std::make_unique<DisplayManagerRequest>(DisplayManagerRequest_RaceSelected);
    request->race = race;
    request->round = round;
    // Copies all 100 slots, so the caller must pass an array of at least that length. The copy is
    // needed because the request runs later, when the caller's array may have changed.
    std::memcpy(request->startOrder, startOrder, sizeof request->startOrder);
    PostRequest(std::move(request));
}

void DisplayManager::PostRaceStatus(RaceDisplayState state, int32_t seconds)
{
    auto request = std::make_unique<DisplayManagerRequest>(DisplayManagerRequest_RaceStatus);
    request->state = state;
    request->seconds = seconds;
    PostRequest(std::move(request));
}

void DisplayManager::OnCarPassed(std::shared_ptr<const DriverRaceData> car)
{
    auto request = std::make_unique<DisplayManagerRequest>(DisplayManagerRequest_CarPassed);
    request->car = std::move(car);
    PostRequest(std::move(request));
}

void DisplayManager::PostRaceRefresh()
{
    PostType(DisplayManagerRequest_RaceRefresh);
}

void DisplayManager::PostRaceEnded()
{
    PostType(DisplayManagerRequest_RaceEnded);
}

// Only the spectator display is told: the race screen clears itself when the race timer refuses the
// meeting.
void DisplayManager::PostRaceCleared()
{
    // A plain job rather than a request, so it still runs when ForgetQueuedSelections has outdated
    // the requests around it.
    PostDisplayJob([] { gRaceDisplayController.RaceCleared(); });
}

void DisplayManager::ForgetQueuedSelections()
{
    // Nothing is taken out of the queue: outdated requests keep their place and return without
    // drawing when their turn comes.
    ++meetingChanges;
}

bool DisplayManager::IsOfThisMeeting(uint32_t meetingChange) const
{
    return meetingChange == meetingChanges.load();
}

// Queued behind the requests, whose screen calls post their drawing first: the user-interface thread
// draws the race as it ended before it opens the box.
void DisplayManager::PostRaceOutcome(std::exception_ptr outcome)
{
    // Hold runs at once on the caller's thread; only the hand-over to the user-interface thread
    // waits its turn in the queue.
    fibreThread.Post([tell = PendingRaceOutcome::Hold(std::move(outcome))] { VisualThread::Post(tell); });
}

void DisplayManager::PostPracticeStarted()
{
    PostType(DisplayManagerRequest_PracticeStarted);
}

void DisplayManager::OnPracticePassing(std::shared_ptr<const DriverPracticeData> record)
{
    auto request = std::make_unique<DisplayManagerRequest>(DisplayManagerRequest_PracticePassing);
    request->record = std::move(record);
    PostRequest(std::move(request));
}

void DisplayManager::PostPracticeCleared()
{
    PostType(DisplayManagerRequest_PracticeCleared);
}

void DisplayManager::PostPracticeStopped()
{
    PostType(DisplayManagerRequest_PracticeStopped);
}
