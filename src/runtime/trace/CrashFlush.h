#pragma once

// Has flush run when the program crashes: at a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// so abort too) and at std::terminate (an uncaught exception). flush must be async-signal-safe. What
// would have run without it (the previous handler, the default action) runs after it. Once a run.
void InstallCrashFlush(void (*flush)());
