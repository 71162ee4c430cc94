#pragma once

#include <cstdint>
#include <string>

// The model provides the region's terms and crystal names; the runtime's texts read them here.
void SetRegionTermProvider(std::string (*provider)(int term));
// The region's term by number; empty when no provider is set.
std::string GetRegionTerm(int term);

void SetCrystalNameProvider(std::string (*provider)(uint8_t crystal));
// The crystal's name in the current table; empty when no provider is set.
std::string GetCrystalNameText(uint8_t crystal);
