/*
 * Holds the current race view, practice view and status texts in atomic pointers that one thread
 * can replace while another calls through them. Each starts at an object that does nothing, and
 * registering null puts that object back, so the getters need no null check. The views are not
 * owned here.
 */
#include "display/DisplayViews.h"

#include <atomic>

namespace {

class NoRaceView : public RaceView {
public:
    void RaceSelected(uint8_t, uint8_t, const uint8_t*) override {}
    void RaceStatusChanged(RaceDisplayState, int32_t) override {}
    void CarPassed(std::shared_ptr<const DriverRaceData>) override {}
    void RaceEnded() override {}
    void RefreshRace() override {}
};

class NoPracticeView : public PracticeView {
public:
    void OnPassing(std::shared_ptr<const DriverPracticeData>) override {}
    void ResultsCleared() override {}
};

class NoStatusTexts : public StatusTexts {
public:
    void ClearStatusTexts() override {}
    void ShowStatusText(const char*) override {}
};

NoRaceView noRaceView;
NoPracticeView noPracticeView;
NoStatusTexts noStatusTexts;
std::atomic<RaceView*> raceView{&noRaceView};
std::atomic<PracticeView*> practiceView{&noPracticeView};
std::atomic<StatusTexts*> statusTexts{&noStatusTexts};

}  // namespace

void DisplayViews::RegisterRaceView(RaceView* view)
{
    // The release pairs with the acquire in Race, so a thread that gets the new view also sees it
    // as it was set up before registration.
    raceView.store(view ? view : &noRaceView, std::memory_order_release);
}

void DisplayViews::RegisterPracticeView(PracticeView* view)
{
    practiceView.store(view ? view : &noPracticeView, std::memory_order_release);
}

void DisplayViews::RegisterStatusTexts(StatusTexts* texts)
{
    statusTexts.store(texts ? texts : &noStatusTexts, std::memory_order_release);
}

RaceView& DisplayViews::Race()
{
    // Registering another view does not wait for calls already made through this reference, so the
    // old view must outlive them.
    return *raceView.load(std::memory_order_acquire);
}

PracticeView& DisplayViews::Practice()
{
    return *practiceView.load(std::memory_order_acquire);
}

StatusTexts& DisplayViews::Status()
{
    return *statusTexts.load(std::memory_order_acquire);
}
