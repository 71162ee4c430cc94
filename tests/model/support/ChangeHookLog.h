#pragma once

#include <vector>

// Every call of a change hook, in order: false after a change, true after a write or read.
extern std::vector<bool> gHookCalls;
// A change hook that appends to gHookCalls.
void RecordHookCall(bool saved);
