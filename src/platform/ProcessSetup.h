#pragma once

// The program's own process made ready before anything is saved: a write past the file-size limit
// (ulimit -f, a quota) fails with EFBIG where it would otherwise end the process with SIGXFSZ, so a
// save fails and the edits are kept.
void PrepareProcess();
