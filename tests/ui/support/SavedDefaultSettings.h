#pragma once

#include "model/settings/Settings.h"

// The default settings, saved into the test's home: the main window finds a settings file there and asks
// for no region. Gone, the defaults are back in memory for the next test.
struct SavedDefaultSettings {
    SavedDefaultSettings()
    {
        gSettings = Settings();
        gSettings.Save();
    }
    ~SavedDefaultSettings() { gSettings = Settings(); }
};
