#pragma once

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>  // WIFEXITED and WEXITSTATUS for the status given

// Runs child in a forked process whose file-size limit is limit bytes, with SIGXFSZ ignored, so a
// write beyond the limit fails with EFBIG: a full disk, even as root. The child exits with what
// child returns (125 when it throws). Gives the child's waitpid status, or -1 when fork failed.
int StatusUnderFileSizeLimit(rlim_t limit, const std::function<int()>& child);
