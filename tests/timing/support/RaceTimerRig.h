#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "support/HandClock.h"
#include "support/RaceMeeting.h"
#include "support/RecordingDisplay.h"

// The program's race timer on a meeting of the given layout, its clock moved by hand, the test's
// thread as the user-interface thread, and the display recorded. Decoder type none, so passings are
// handed to the lap counter by the test. Leaves the timer in its initial state.
class RaceTimerRig {
public:
    explicit RaceTimerRig(const RaceLayout& layout = {});
    ~RaceTimerRig();

    // Ticks the countdown down to the start signal (the tick that counts 0 starts the race).
    void CountDownToStart();
    // The lap counter's hit callback, as the decoder's thread would call it.
    void Pass(uint32_t transponder, uint32_t time);
    // Runs what other threads handed to the user-interface thread.
    void RunPosted();

    std::unique_ptr<RaceMeeting> meeting;
    RecordingDisplay display;
    HandClock hand;
    std::vector<int> gridDelays;
};
