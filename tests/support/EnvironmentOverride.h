#pragma once

#include <string>

// An environment variable set to a value, or unset for none, while it lives; what it was before comes
// back when it goes.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const char* value);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string name;
    bool had;
    std::string previous;
};
