#include "HandClock.h"

#include <atomic>

#include "runtime/system/Clock.h"
#include "support/StateWait.h"
#include "timing/race/RaceClock.h"

namespace {

// The hand-moved time, outliving every hand clock: device threads may read the time just as one goes.
std::atomic<int32_t> handTime{0};

}  // namespace

HandClock::HandClock(RaceClock& clock, int32_t start) : clock(clock), ticksSeen(clock.GetTicksRun()) {
    handTime = start;
    SetTimeMsSource([] { return handTime.load(); });
}

int32_t HandClock::Now() const {
    return handTime.load();
}

HandClock::~HandClock() {
    SetTimeMsSource({});
    clock.Wake();
}

void HandClock::Move(int32_t milliseconds) {
    handTime += milliseconds;
    clock.Wake();
}

bool HandClock::WaitTicks(uint64_t count) {
    ticksSeen += count;
    return clock.WaitForTicks(ticksSeen, static_cast<int>(cStateWait.count()));
}
