/*
 * Opens the trace inside its own home and closes it before that home is removed; Text flushes
 * first, so that buffered lines are read too.
 */
#include "support/TraceHome.h"

#include <fstream>
#include <sstream>

#include "runtime/trace/DebugTrace.h"

void TraceHome::SetUp() {
    home = std::make_unique<TempHome>();
    OpenDebugTrace();
    path = DebugTraceFileName();
}

void TraceHome::TearDown() {
    CloseDebugTrace();
    home.reset();
}

std::string TraceHome::Text() {
    FlushDebugTrace();
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}
