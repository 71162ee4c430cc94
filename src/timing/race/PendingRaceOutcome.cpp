#include "timing/race/PendingRaceOutcome.h"

#include <cstdint>
#include <utility>

#include "runtime/trace/DebugTrace.h"
#include "timing/race/ShowOnUserInterface.h"

namespace {

struct Held {
    uint32_t ticket = 0;
    std::exception_ptr outcome;
};

Held held;

// Taken before it is shown, so that its turn, coming while the box is open, finds it told.
void Tell() {
    ShowNow(std::exchange(held.outcome, nullptr));
}

}  // namespace

std::function<void()> PendingRaceOutcome::Hold(std::exception_ptr outcome) {
    held = {held.ticket + 1, std::move(outcome)};
    // The ticket keeps a turn from telling a later race's end before its own drawing.
    return [ticket = held.ticket] {
        if (ticket == held.ticket && held.outcome)
            Tell();
        else
            DebugTrace("Race outcome %u: told at the operator's command before its turn behind the display",
                       static_cast<unsigned>(ticket));
    };
}

bool PendingRaceOutcome::TellFirst() {
    if (!held.outcome)
        return false;
    Tell();
    return true;
}
