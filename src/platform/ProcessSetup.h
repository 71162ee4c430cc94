#pragma once

// The program's own process made ready before anything is timed or saved: a raised priority where
// the system allows it, and a write past the file-size limit (ulimit -f, a quota) failing with EFBIG
// where it would otherwise end the process with SIGXFSZ, so a save fails and the edits are kept.
void PrepareProcess();
