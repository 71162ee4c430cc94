#pragma once

#include <chrono>

// The bound of a wait for the program's state, far past what a loaded machine takes: the wait ends
// as soon as the state is there.
inline constexpr std::chrono::milliseconds cStateWait{60000};
