#include "HandClock.h"

#include "runtime/Clock.h"
#include "timing/race/RaceClock.h"

HandClock::HandClock(RaceClock& clock, int32_t start) : clock(clock), now(start), ticksSeen(clock.GetTicksRun()) {
    SetTimeMsSource([this] { return now.load(); });
}

HandClock::~HandClock() {
    SetTimeMsSource({});
    clock.Wake();
}

void HandClock::Move(int32_t milliseconds) {
    now += milliseconds;
    clock.Wake();
}

bool HandClock::WaitTicks(uint64_t count) {
    ticksSeen += count;
    return clock.WaitForTicks(ticksSeen, 2000);
}
