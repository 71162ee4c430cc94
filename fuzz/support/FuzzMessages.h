#pragma once

#include <cstddef>
#include <cstdint>

#include "hardware/TimerInterface.h"

// Cuts the bytes into messages by the protocol's own markers, as a decoder's stream arrives, and hands
// each one that fits its longest length to the protocol; every hit is checked for sane values.
void FeedMessages(TimerInterface& protocol, const uint8_t* data, size_t size);
