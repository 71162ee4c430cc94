#include "runtime/helpers/RegionHooks.h"

#include <atomic>

namespace {
std::atomic<std::string (*)(int)> regionTermProvider{nullptr};
std::atomic<std::string (*)(uint8_t)> crystalNameProvider{nullptr};
}

void SetRegionTermProvider(std::string (*provider)(int term)) { regionTermProvider = provider; }

std::string GetRegionTerm(int term)
{
    auto provider = regionTermProvider.load();
    return provider ? provider(term) : std::string();
}

void SetCrystalNameProvider(std::string (*provider)(uint8_t crystal)) { crystalNameProvider = provider; }

std::string GetCrystalNameText(uint8_t crystal)
{
    auto provider = crystalNameProvider.load();
    return provider ? provider(crystal) : std::string();
}
