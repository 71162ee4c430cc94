#pragma once

#include <string>

// A fresh temporary folder as the application directory: sets VANTREL_HOME to it and makes the next
// use of the application directory work it out again. Undone, and the folder removed, when it goes.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The folder, ending in '/'.
    const std::string& Path() const { return path; }
    // A file in the folder.
    std::string File(const std::string& name) const { return path + name; }

private:
    std::string path;
    bool hadHome;
    std::string previousHome;
};
