/*
 * Turns view callbacks into lines of text that a test can compare in order, and lets the test wait
 * for the display queue. Each callback formats its arguments and appends one line under the mutex,
 * and Calls returns a copy. WaitForDisplayQueue posts a request of its own and blocks until that
 * request has run.
 */
#include "RecordingViews.h"

#include <future>
#include <string>

#include "display/DisplayManager.h"
#include "model/meeting/DriverPracticeData.h"
#include "timing/practice/PracticeTimer.h"

RecordingViews::RecordingViews()
{
    DisplayViews::RegisterRaceView(this);
    DisplayViews::RegisterPracticeView(this);
    DisplayViews::RegisterStatusTexts(this);
}

RecordingViews::~RecordingViews()
{
    DisplayViews::RegisterRaceView(nullptr);
    DisplayViews::RegisterPracticeView(nullptr);
    DisplayViews::RegisterStatusTexts(nullptr);
}

void RecordingViews::RaceSelected(uint8_t race, uint8_t round, const uint8_t* startOrder)
{
    // Entries 0 and 99 are both read, so the caller's start order must hold at least 100 slots.
    Add("RaceSelected " + std::to_string(race) + " " + std::to_string(round) + " " +
        std::to_string(startOrder[0]) + "," + std::to_string(startOrder[99]));
}

void RecordingViews::RaceStatusChanged(RaceDisplayState state, int32_t seconds)
{
    Add("RaceStatusChanged " + std::to_string(state) + " " + std::to_string(seconds));
}

void RecordingViews::CarPassed(std::shared_ptr<const DriverRaceData> car)
{
    Add(car ? "CarPassed" : "CarPassed none");
}

void RecordingViews::RaceEnded()
{
    Add("RaceEnded");
}

void RecordingViews::RefreshRace()
{
    Add("RefreshRace");
}

void RecordingViews::OnPassing(std::shared_ptr<const DriverPracticeData> record)
{
    // Each passing changes its record under the practice timer's lock, which every reader takes.
    gPracticeTimer.Lock();
    // The name is copied into a string while the lock is held, so the line can be added after
    // unlocking.
    std::string name = record ? record->GetName() : "none";
    gPracticeTimer.Unlock();
    Add("OnPassing " + name);
}

void RecordingViews::ResultsCleared()
{
    Add("ResultsCleared");
}

void RecordingViews::ClearStatusTexts()
{
    Add("ClearStatusTexts");
}

void RecordingViews::ShowStatusText(const char* text)
{
    Add(std::string("ShowStatusText ") + text);
}

std::vector<std::string> RecordingViews::Calls()
{
    std::lock_guard lock(mutex);
    return calls;
}

void RecordingViews::Add(std::string call)
{
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
}

namespace {

class Signal : public Fibre {
public:
    explicit Signal(std::promise<void>& done) : done(done) {}
    void Run() override { done.set_value(); }

private:
    std::promise<void>& done;
};

}  // namespace

void WaitForDisplayQueue()
{
    std::promise<void> done;
    // The signal keeps just a reference to the promise on this stack, so the function must not
    // return before Run has set it.
    gDisplayManager.Post(std::make_unique<Signal>(done));
    done.get_future().wait();
}
