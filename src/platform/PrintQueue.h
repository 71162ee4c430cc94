#pragma once

#include <string>

// False only when the print system says that the queue (its UTF-8 name) refuses new jobs, which it
// would otherwise take and drop without a word; true when it cannot tell (no lpstat), so that no
// printer is refused on a guess.
bool PrintQueueAcceptsJobs(const std::string& queue);
