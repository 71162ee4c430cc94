/*
 * Remembers both whether the variable existed and its value, so that the destructor puts back an
 * empty variable as empty and an absent one as absent.
 */
#include "EnvironmentOverride.h"

#include <cstdlib>

EnvironmentOverride::EnvironmentOverride(const char* name, const char* value) : name(name)
{
    const char* current = getenv(name);
    had = current != nullptr;
    previous = current ? current : "";
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvironmentOverride::~EnvironmentOverride()
{
    if (had)
        setenv(name.c_str(), previous.c_str(), 1);
    else
        unsetenv(name.c_str());
}
