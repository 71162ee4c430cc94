#pragma once

#include "hardware/TimingHardwareController.h"

// How long the controller waits for a simulated decoder: ample for a loaded machine where the
// decoder answers, short where the test waits for one that falls silent.
inline TimingHardwareSetup AnsweringDecoderWaits() {
    TimingHardwareSetup setup;
    setup.ambrcWaits = AMBrcWaits{1000, 3000};
    return setup;
}

inline TimingHardwareSetup SilentDecoderWaits() {
    TimingHardwareSetup setup;
    setup.ambrcWaits = AMBrcWaits{500, 1500};
    return setup;
}
