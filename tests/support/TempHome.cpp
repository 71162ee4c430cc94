#include "TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "runtime/ApplicationInfo.h"

TempHome::TempHome()
{
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vantrel-home-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    path = pattern + "/";
    const char* home = getenv("VANTREL_HOME");
    hadHome = home != nullptr;
    previousHome = home ? home : "";
    setenv("VANTREL_HOME", path.c_str(), 1);
    ApplicationInfo::ResetApplicationDirectory();
}

TempHome::~TempHome()
{
    if (hadHome)
        setenv("VANTREL_HOME", previousHome.c_str(), 1);
    else
        unsetenv("VANTREL_HOME");
    ApplicationInfo::ResetApplicationDirectory();
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
