/*
 * Sets a process-wide signal disposition, which programs started through exec inherit.
 */
#include "platform/ProcessSetup.h"

#include <csignal>

void PrepareProcess() { signal(SIGXFSZ, SIG_IGN); }
