/*
 * Creates the folder, then saves and replaces both variables, and resets the application directory
 * last, so that its next use finds the new home. The destructor restores in the same order before
 * it removes the folder.
 */
#include "TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "runtime/system/ApplicationInfo.h"

TempHome::TempHome()
{
    const char* temporary = getenv("TMPDIR");
    // An empty TMPDIR counts as none. mkdtemp replaces the six X's in the string itself.
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vantrel-home-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    path = pattern + "/";
    for (Variable* variable : {&vantrelHome, &userHome}) {
        const char* value = getenv(variable->name);
        variable->had = value != nullptr;
        variable->previous = value ? value : "";
        setenv(variable->name, path.c_str(), 1);
    }
    ApplicationInfo::ResetApplicationDirectory();
}

TempHome::~TempHome()
{
    for (const Variable* variable : {&vantrelHome, &userHome}) {
        if (variable->had)
            setenv(variable->name, variable->previous.c_str(), 1);
        else
            unsetenv(variable->name);
    }
    ApplicationInfo::ResetApplicationDirectory();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
