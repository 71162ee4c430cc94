#include "platform/ProcessSetup.h"

#include <csignal>
#include <sys/resource.h>

void PrepareProcess()
{
    // A refusal (no privilege) leaves the priority as it is.
    setpriority(PRIO_PROCESS, 0, -10);
    signal(SIGXFSZ, SIG_IGN);
}
