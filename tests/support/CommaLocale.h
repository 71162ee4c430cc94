#pragma once

#include <string>

// Switches the numeric locale to one whose decimal mark is a comma, as the user-interface library
// does for such a user: an installed one, else one compiled into a temporary folder. When neither
// can be had (no locale tools on the machine) the locale stays as it is and IsActive is false.
// The previous numeric locale comes back when it goes.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool IsActive() const { return active; }

private:
    bool CompileIntoTemporaryFolder();

    std::string previousLocale;
    std::string folder;
    bool hadLocalePath = false;
    std::string previousLocalePath;
    bool active = false;
};
