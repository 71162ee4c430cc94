#pragma once

#include <string>

// A fresh temporary folder as the application directory: sets VANTREL_HOME to it and makes the next
// use of the application directory work it out again. It is the user's home too, so the default data
// folders ("~/Race Data/") lie in it. Undone, and the folder removed, when it goes.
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
    struct Variable {
        const char* name;
        bool had;
        std::string previous;
    };
    Variable vantrelHome{"VANTREL_HOME", false, {}};
    Variable userHome{"HOME", false, {}};
};
