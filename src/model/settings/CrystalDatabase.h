#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A crystal number is an index into the current region's table.
constexpr uint8_t cNoCrystal = 255;

struct CrystalTableEntry {
    uint8_t band;
    std::string name;
    std::string channel;  // may be empty
    std::string alias;
    std::string frequency;
};

struct CrystalBand {
    uint8_t spacing;  // crystals of the band closer than this many table positions interfere
    uint8_t check;    // 0: the band's crystals never clash (2.4 GHz)
};

// The crystals of one region; built once from constant data and never changed, so safe to read
// from any thread.
class CrystalTable {
public:
    CrystalTable(std::vector<CrystalTableEntry> entries, std::vector<CrystalBand> bands, uint8_t flag);

    uint16_t GetEntryCount() const { return static_cast<uint16_t>(entries.size()); }
    // 255 past the table.
    uint8_t GetBand(uint8_t crystal) const;
    // 0 for an unknown band.
    uint8_t GetBandSpacing(uint8_t crystal) const;
    // 1 for an unknown band.
    uint8_t GetBandCheck(uint8_t crystal) const;
    // "channel (name)", or the name when there is no channel; "??????" past the table.
    std::string GetCrystalLabel(uint8_t crystal) const;
    // "??????" past the table.
    std::string GetName(uint8_t crystal) const;
    // Null past the table.
    const char* GetFrequency(uint8_t crystal) const;
    // 1 for the United Kingdom: the default of two-crystal spacing when heats are sorted.
    uint8_t GetFlag() const { return flag; }

    // Finds a typed crystal by channel, alias or frequency, case ignored: an exact text first,
    // else the longest listed text the typed one begins with. Raises UnknownCrystalException.
    uint8_t FindCrystal(const char* typed) const;

private:
    const CrystalTableEntry* Entry(uint8_t crystal) const;
    const CrystalBand* BandOf(uint8_t crystal) const;

    std::vector<CrystalTableEntry> entries;
    std::vector<CrystalBand> bands;
    uint8_t flag;
};

// The three regions' tables and the current one (the United Kingdom's until a region is selected).
class CrystalDatabase {
public:
    CrystalDatabase();

    // Only regions 0..2; another fails its check and keeps the current table.
    void SelectRegion(int region);
    void SelectRegionFromSettings();

    const CrystalTable& GetCurrentTable() const { return *current.load(); }
    // Region 0..2's table, whichever is current.
    const CrystalTable& GetRegionTable(int region) const { return tables.at(static_cast<size_t>(region)); }
    uint8_t FindCrystal(const char* typed) const { return GetCurrentTable().FindCrystal(typed); }
    std::string GetCrystalLabel(uint8_t crystal) const { return GetCurrentTable().GetCrystalLabel(crystal); }
    std::string GetCrystalName(uint8_t crystal) const { return GetCurrentTable().GetName(crystal); }
    const char* GetCrystalFrequency(uint8_t crystal) const { return GetCurrentTable().GetFrequency(crystal); }
    uint8_t GetTableFlag() const { return GetCurrentTable().GetFlag(); }

private:
    std::vector<CrystalTable> tables;
    std::atomic<const CrystalTable*> current;
};

extern CrystalDatabase gCrystalDatabase;
