/*
 * Lends the main window's controller to the global lap counter, and takes it back only after the
 * race timer has stopped.
 */
#include "support/RaceWindowRun.h"

#include <utility>

#include "runtime/errors/VantrelException.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

RaceWindowRun::RaceWindowRun(TimingHardwareSetup setup) : MainWindowRun({"vantrel"}, std::move(setup))
{
    gLapCounter.SetHardwareController(&controller);
}

RaceWindowRun::~RaceWindowRun()
{
    // An exception leaving a destructor would end the test program.
    try {
        gRaceTimer.Stop(true);
        Settle();
        gRaceTimer.Stop(false);
    } catch (const VantrelException&) {
    }
    Settle();
    gLapCounter.SetHardwareController(nullptr);
}
