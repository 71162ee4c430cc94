/*
 * Puts default settings in place while an object lives, then restores the old.
 */
#include "HomeSettings.h"

#include <filesystem>

HomeSettings::HomeSettings() : saved(gSettings) {
    gSettings = Settings();
    std::filesystem::create_directories(gSettings.GetDataDirectory());
}

HomeSettings::~HomeSettings() {
    gSettings = saved;
}
