/*
 * Checks how a version is written out and how the application directory is chosen, kept and reset.
 * The choice depends on environment variables and on which folders exist, so the tests set both up
 * around a temporary home. ApplicationInfo holds its version and directory for the whole program,
 * so a value set by one call is seen by the next.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "runtime/system/ApplicationInfo.h"
#include "support/TempHome.h"
#include "support/WrittenText.h"

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat info;
    // The mode is read only after stat has succeeded; a path that does not exist gives false.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void SetOrUnset(const char* name, const std::string& value)
{
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

}  // namespace

TEST(VersionNumber, GivesShortAndLongTexts)
{
    struct Case {
        VersionNumber version;
        const char* shortText;
        const char* longText;
    };
    for (const Case& c : {Case{{2, 1, 0, 0}, "v2.1", "v2.1.0.0"},
                          Case{{2, 1, 1, 0}, "v2.1.1", "v2.1.1.0"},
                          Case{{2, 1, 0, 2}, "v2.1.0.2", "v2.1.0.2"},
                          Case{{2, 1, 0, 3}, "v2.1.0.3", "v2.1.0.3"},
                          Case{{10, 12, 3, 4}, "v10.12.3.4", "v10.12.3.4"}}) {
        EXPECT_EQ(c.version.GetShortText(), c.shortText) << c.longText;
        EXPECT_EQ(c.version.GetLongText(), c.longText);
    }
}

TEST(ApplicationInfo, DumpShowsTheLongVersion)
{
    ApplicationInfo::SetVersion({3, 2, 0, 0});
    EXPECT_EQ(WrittenText(ApplicationInfo::Dump), "\n---- Application Info ----\n\n   Vantrel Version  v3.2.0.0\n\n");
    EXPECT_EQ(ApplicationInfo::GetVersionText(), "v3.2");
}

TEST(ApplicationInfo, ChoosesHomeThenWritableExecutableFolderThenDataHome)
{
    TempHome scratch;
    const std::string b = scratch.Path();
    // Of the folders named below, only this one is made here; the IsDirectory check therefore also
    // covers the creation of the chosen folder.
    mkdir((b + "bin").c_str(), 0755);
    // An empty text leaves the variable unset.
    struct Case {
        std::string vantrelHome, executableFolder, dataHome, home, expected;
    };
    // Each row takes away the choice that won before it: VANTREL_HOME beats a writable executable
    // folder, which beats XDG_DATA_HOME, which beats the default under HOME. A relative
    // XDG_DATA_HOME counts as not given.
    for (const Case& c : std::vector<Case>{
             {b + "home", b + "bin", "", b + "user", b + "home/"},
             {"", b + "bin", b + "data", b + "user", b + "bin/"},
             {"", b + "missing/bin", b + "data", b + "user", b + "data/vantrel/"},
             {"", b + "missing/bin", "", b + "user", b + "user/.local/share/vantrel/"},
             {"", b + "missing/bin", "relative", b + "user", b + "user/.local/share/vantrel/"}}) {
        SetOrUnset("VANTREL_HOME", c.vantrelHome);
        SetOrUnset("XDG_DATA_HOME", c.dataHome);
        SetOrUnset("HOME", c.home);
        std::string chosen = ApplicationInfo::ChooseApplicationDirectory(c.executableFolder);
        EXPECT_EQ(chosen, c.expected);
        EXPECT_TRUE(IsDirectory(chosen)) << chosen;
    }
}

TEST(ApplicationInfo, WorksOutTheDirectoryOnFirstUseAndKeepsASetOne)
{
    TempHome home;
    EXPECT_EQ(ApplicationInfo::GetApplicationDirectory(), home.Path());

    ApplicationInfo::SetApplicationDirectory("/srv/club");
    EXPECT_EQ(ApplicationInfo::GetApplicationDirectory(), "/srv/club/");

    // The path of 2001 characters is cut to the limit with the closing slash included, so code
    // that appends a file name still gets a folder.
    std::string longPath = "/" + std::string(2000, 'a');
    ApplicationInfo::SetApplicationDirectory(longPath);
    std::string kept = ApplicationInfo::GetApplicationDirectory();
    EXPECT_EQ(kept.size(), ApplicationInfo::cMaxDirectoryLength);
    EXPECT_EQ(kept.back(), '/');

    // After a reset the next call works the directory out again instead of returning the long
    // path.
    ApplicationInfo::ResetApplicationDirectory();
    EXPECT_EQ(ApplicationInfo::GetApplicationDirectory(), home.Path());
}
