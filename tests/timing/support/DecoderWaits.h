#pragma once

#include "hardware/TimingHardwareController.h"
#include "support/StateWait.h"

// How long the controller waits for a simulated decoder. One that answers ends the waits at once, but
// a loaded machine may starve it for many seconds: its waits, an answer's and its resend's within the
// connection's, take half the bound of a wait for the program's state, so that a tick's wait holds them.
inline TimingHardwareSetup AnsweringDecoderWaits() {
    TimingHardwareSetup setup;
    const int connectionMs = static_cast<int>(cStateWait.count() / 2);
    setup.ambrcWaits = AMBrcWaits{connectionMs / 2, connectionMs};
    return setup;
}

// Short, where the test waits for a decoder that falls silent.
inline TimingHardwareSetup SilentDecoderWaits() {
    TimingHardwareSetup setup;
    setup.ambrcWaits = AMBrcWaits{500, 1500};
    return setup;
}
