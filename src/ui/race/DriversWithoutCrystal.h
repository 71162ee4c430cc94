#pragma once

#include <vector>

class Driver;

// Names each driver left without a crystal, with the race, and offers the Frequency Finder for the
// first one's race; nothing when the list is empty.
void TellDriversWithoutCrystal(const std::vector<Driver*>& drivers);
