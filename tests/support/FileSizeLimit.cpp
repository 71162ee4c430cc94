/*
 * Sets the limits in a forked child only, since a lowered hard limit could not be raised again in
 * the calling process without privilege.
 */
#include "support/FileSizeLimit.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

int StatusUnderFileSizeLimit(rlim_t limit, const std::function<int()>& child, FileSizeSignal sizeSignal)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::signal(SIGXFSZ, sizeSignal == FileSizeSignal::Ignored ? SIG_IGN : SIG_DFL);
        rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        // SIGXFSZ, when it ends the child, would also dump its core.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        int code = 125;
        try {
            code = child();
        } catch (...) {
        }
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}
