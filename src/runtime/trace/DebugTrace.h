#pragma once

#include <string>

// One line per event, stamped with the millisecond clock as it is traced; opens the trace when needed.
// The line goes into a buffer that a writer thread empties into the file every 10 ms, and that a
// crash (a fatal signal, abort, an uncaught exception) or a failed check's dump empties first.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes every line traced so far into the file before it returns.
void FlushDebugTrace();
// Async-signal-safe, for a signal handler that ends the program: writes every line traced so far that
// no other write has taken, after waiting a moment for a write that another thread has begun.
void FlushDebugTraceInSignal();
// The same, then lastLine as the trace's last line: what the handler ends the program for.
void EndDebugTraceInSignal(const char* lastLine);
// The first call of the run empties and opens the trace file; later calls do nothing.
void OpenDebugTrace();
// Empties the file of every line traced so far: a run that repeats one small task many times (a fuzz
// target) keeps only the lines of the task in hand.
void RestartDebugTrace();
// Writes the lines traced so far and closes the file; lines traced after it are dropped.
void CloseDebugTrace();
// Starts the trace afresh as a run's start does, for a program whose main window starts again after
// one has gone (a test program): closes it and opens the file of the application directory of now, emptied.
void ReopenDebugTrace();
// The application directory followed by "Vantrel_debug.txt".
std::string DebugTraceFileName();
