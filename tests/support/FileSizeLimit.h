#pragma once

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>  // WIFEXITED and WEXITSTATUS for the status given

// What a write beyond the limit does to the child: with SIGXFSZ ignored it fails with EFBIG (a full
// disk, even as root); with the default it ends the process, unless the child's own code ignores it.
enum class FileSizeSignal { Ignored, Default };

// Runs child in a forked process whose file-size limit is limit bytes. The child exits with what
// child returns (125 when it throws). Gives the child's waitpid status, or -1 when fork failed.
int StatusUnderFileSizeLimit(rlim_t limit, const std::function<int()>& child,
                             FileSizeSignal sizeSignal = FileSizeSignal::Ignored);
