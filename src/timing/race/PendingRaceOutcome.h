#pragma once

#include <exception>
#include <functional>

// What the end of a race raised (the end of a phase, a next race that cannot be loaded), or the end
// of a phase that the operator's change to the races brought, held from then until its box is told:
// at its turn (behind the display's drawing of a race's end, or once the operator's command is done),
// or sooner at the operator's first command that would replace the meeting or start a race, which
// the box then takes the place of. So the box is told for the meeting whose phase ended, never over
// another, and its answer acts on that meeting. User-interface thread only.
class PendingRaceOutcome {
public:
    // Holds the outcome and gives the call that tells it at its turn; that call tells nothing once
    // this outcome was told. None is held before it: a race starts only by a command, which tells it.
    static std::function<void()> Hold(std::exception_ptr outcome);
    // Tells the outcome held, if any: true when it did, and the command that asked is not to act.
    static bool TellFirst();
};
