#pragma once

#include <list>
#include <string>

#include "support/EnvironmentOverride.h"

// The print system reached at the server of that socket (CUPS_SERVER, with PRINTER and LPDEST unset)
// while it lives, and at the one before once it goes. The print client keeps the server it first
// reached on a thread; at both ends it is told to forget it on this thread, where the screens print.
class PrintServerOverride {
public:
    explicit PrintServerOverride(const std::string& socket);
    ~PrintServerOverride();
    PrintServerOverride(const PrintServerOverride&) = delete;
    PrintServerOverride& operator=(const PrintServerOverride&) = delete;

private:
    std::list<EnvironmentOverride> variables;
};
