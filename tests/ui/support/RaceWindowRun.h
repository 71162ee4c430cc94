#pragma once

#include "support/MainWindowRun.h"

// The main window as MainWindowRun makes it, with its controller the lap counter's, so that a heat
// counts down and runs from the race screen. Gone, it stops a countdown or race still going, and the
// lap counter lets the controller go, before the window goes.
class RaceWindowRun : public MainWindowRun {
public:
    explicit RaceWindowRun(TimingHardwareSetup setup = {});
    ~RaceWindowRun();
};
