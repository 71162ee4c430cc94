#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct VersionNumber {
    int32_t major;
    int32_t minor;
    int32_t release;
    int32_t build;

    // "v2.1.0.0"
    std::string GetLongText() const;
    // "v2.1", with the release when release or build is not 0, and the build when it is not 0.
    std::string GetShortText() const;
};

// The application directory (beside which the settings, trace, dumps and sounds lie) and the version.
class ApplicationInfo {
public:
    static constexpr size_t cMaxDirectoryLength = 1024;

    // Ends in '/'. Worked out on first use: VANTREL_HOME, else the executable's folder when it is
    // writable, else $XDG_DATA_HOME/vantrel (~/.local/share/vantrel), created when missing.
    static std::string GetApplicationDirectory();
    // At most 1024 characters are kept; a missing final '/' is added.
    static void SetApplicationDirectory(const std::string& directory);
    // Forgets the directory, so that the next use works it out again (tests change VANTREL_HOME).
    static void ResetApplicationDirectory();
    // The choice GetApplicationDirectory makes, with the executable's folder given.
    static std::string ChooseApplicationDirectory(const std::string& executableFolder);

    static VersionNumber GetVersion();
    static void SetVersion(const VersionNumber& version);
    // The short text, as the status bar shows it.
    static std::string GetVersionText();
    // "---- Application Info ----" with the long version text.
    static void Dump(FILE* file);
};
