/*
 * Keeps the global log that RecordHookCall appends to; nothing here empties it.
 */
#include "support/ChangeHookLog.h"

std::vector<bool> gHookCalls;

void RecordHookCall(bool saved) { gHookCalls.push_back(saved); }
