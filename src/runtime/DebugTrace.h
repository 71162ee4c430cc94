#pragma once

#include <string>

// One line per event, stamped with the millisecond clock and flushed at once; opens the trace when needed.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The first call of the run empties and opens the trace file; later calls do nothing.
void OpenDebugTrace();
// Closes the file; lines traced after it are dropped.
void CloseDebugTrace();
// The application directory followed by "Vantrel_debug.txt".
std::string DebugTraceFileName();
