#pragma once

#include <vector>

class Driver;

// A titled list of drivers handed to the results output; the drivers are not owned.
class DriverList {
public:
    static constexpr int cTitleSize = 100;

    DriverList() = default;
    explicit DriverList(const char* title) { SetTitle(title); }

    // Cut to 99 characters.
    void SetTitle(const char* title);
    const char* GetTitle() const { return title; }
    std::vector<Driver*>& GetDrivers() { return drivers; }
    const std::vector<Driver*>& GetDrivers() const { return drivers; }

    // True when every driver whose member is in the archive and has a class has the same class.
    bool HasSingleClass() const;

private:
    char title[cTitleSize] = {};
    std::vector<Driver*> drivers;
};

// Appends the title of each list.
void GetDriverListTitles(const std::vector<DriverList>& lists, std::vector<const char*>& titles);
