#pragma once

#include "model/settings/Settings.h"

// Settings whose data directory, where the personal bests are kept, lies in the test's home; the
// settings as they were come back when it goes.
class HomeSettings {
public:
    HomeSettings();
    ~HomeSettings();
    HomeSettings(const HomeSettings&) = delete;
    HomeSettings& operator=(const HomeSettings&) = delete;

private:
    Settings saved;
};
