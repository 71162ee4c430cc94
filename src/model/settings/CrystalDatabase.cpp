/*
 * Builds one table of radio crystals per region and turns what a user types into a crystal number,
 * which is the entry's index in the current table. The constructor fills all tables and starts
 * with the United Kingdom; SelectRegion only moves a pointer between them. The getters go from a
 * number to its entry and from there to its band, and give fixed fallbacks for a number that is
 * not listed. FindCrystal goes the other way and throws when nothing matches.
 */
#include "model/settings/CrystalDatabase.h"

#include <cctype>
#include <string_view>

#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {
// The longest text searched, "orange/yellow", has 13 characters, so the cut drops no part of a
// listed text.
constexpr size_t cTypedLength = 20;
constexpr const char* cUnknownCrystal = "??????";

using Entries = std::vector<CrystalTableEntry>;

// The 27 MHz colours, shared by the United Kingdom and Africa.
const Entries colourEntries = {
    {1, "G/Br", "", "grey/brown", "26.975"},   {1, "Brown", "", "brown", "26.995"},
    {1, "R/Br", "", "brown/red", "27.025"},    {1, "Red", "", "red", "27.045"},
    {1, "R/Or", "", "red/orange", "27.075"},   {1, "Orange", "", "orange", "27.095"},
    {1, "O/Y", "", "orange/yellow", "27.125"}, {1, "Yellow", "", "yellow", "27.145"},
    {1, "Y/Gr", "", "yellow/green", "27.175"}, {1, "Green", "", "green", "27.195"},
    {1, "Bl/G", "", "green/blue", "27.225"},   {1, "Blue", "", "blue", "27.255"},
};

// The band is an index into the table's own band list, so it is 2 in two tables but 3 in Africa's,
// where 75 MHz takes 2.
CrystalTableEntry TwoPointFourGHz(uint8_t band) { return {band, "2.4GHz", "", "24", "2.4"}; }

// Nothing is padded with zeros, so the value needs three digits: 65 would give "40.65", not
// "40.065".
std::string Code(int kHz) { return std::to_string(kHz); }

// One entry per stepKHz from first to last, each the last three digits of its frequency in kHz.
template <class MakeEntry> void AddRun(Entries& entries, int first, int last, int stepKHz, MakeEntry make)
{
    for (int kHz = first; kHz <= last; kHz += stepKHz)
        entries.push_back(make(kHz));
}

CrystalTable UnitedKingdomTable()
{
    Entries entries;
    // 665 to 995 gives 34 entries, numbers 0 to 33; the colours follow from 34 and 2.4GHz is 46.
    // An entry inserted earlier would shift the numbers of all after it.
    AddRun(entries, 665, 995, 10, [](int kHz) { return CrystalTableEntry{0, Code(kHz), "", Code(kHz), "40." + Code(kHz)}; });
    entries.insert(entries.end(), colourEntries.begin(), colourEntries.end());
    entries.push_back(TwoPointFourGHz(2));
    return CrystalTable(std::move(entries), {{2, 1}, {2, 1}, {0, 0}}, 1);
}

CrystalTable UsaCanadaTable()
{
    Entries entries = {
        {0, "Brn", "1", "brown", "26.995"},  {0, "Red", "2", "red", "27.045"},  {0, "Orn", "3", "orange", "27.095"},
        {0, "Yell", "4", "yellow", "27.145"}, {0, "Grn", "5", "green", "27.195"}, {0, "Blu", "6", "blue", "27.255"},
    };
    int channel = 61;
    // The counter relies on AddRun making the entries once each in rising order: 410 becomes
    // channel 61, 430 becomes 62 and 990 becomes 90.
    AddRun(entries, 410, 990, 20, [&channel](int kHz) {
        return CrystalTableEntry{1, Code(kHz), std::to_string(channel++), Code(kHz), "75." + Code(kHz)};
    });
    entries.push_back(TwoPointFourGHz(2));
    return CrystalTable(std::move(entries), {{2, 1}, {2, 1}, {0, 0}}, 0);
}

CrystalTable AfricaTable()
{
    Entries entries;
    auto frequencyNamed = [&entries](uint8_t band, const char* mhz, int first, int last, int step, bool codeAlias) {
        AddRun(entries, first, last, step, [=](int kHz) {
            std::string frequency = mhz + Code(kHz);
            return CrystalTableEntry{band, frequency, "", codeAlias ? Code(kHz) : frequency, frequency};
        });
    };
    // This run has no three-digit alias because the 75 MHz run below has the same digits: "610"
    // has to find 75.610, and 40.610 needs its full frequency. The next run ends in 5 and so can
    // keep its short aliases without a clash.
    frequencyNamed(0, "40.", 610, 850, 20, false);
    frequencyNamed(0, "40.", 665, 995, 10, true);
    entries.insert(entries.end(), colourEntries.begin(), colourEntries.end());
    frequencyNamed(2, "75.", 430, 990, 20, true);
    entries.push_back(TwoPointFourGHz(3));
    return CrystalTable(std::move(entries), {{2, 1}, {2, 1}, {2, 1}, {0, 0}}, 0);
}

// The listed channels, aliases and frequencies are already lower case, so only the typed text is
// lowered; a capital added to one of them would never match.
std::string Lowered(std::string_view text)
{
    std::string lowered(text.substr(0, cTypedLength));
    // Without the unsigned char cast a negative char would be undefined behaviour in tolower.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

bool BeginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether the typed text t names the listed text e: e itself or t beginning with e; two colours
// "a/b" match in either order.
bool MatchName(std::string_view e, std::string_view t)
{
    if (e.empty() || t.empty())
        return false;
    if (e == t)
        return true;
    size_t eSlash = e.find('/');
    size_t tSlash = t.find('/');
    if (eSlash == e.npos && tSlash == t.npos)
        return BeginsWith(t, e);
    // Without this, typing "red/pink" would pass for plain "red", which it begins with.
    if ((eSlash == e.npos) != (tSlash == t.npos))
        return false;
    // "brown/grey" finds "grey/brown" through the swapped half of the test.
    std::string_view e1 = e.substr(0, eSlash), e2 = e.substr(eSlash + 1);
    std::string_view t1 = t.substr(0, tSlash), t2 = t.substr(tSlash + 1);
    return (BeginsWith(t1, e1) && BeginsWith(t2, e2)) || (BeginsWith(t2, e1) && BeginsWith(t1, e2));
}

// The texts searched, in pass order; the name is not searched.
const std::string CrystalTableEntry::* const searchedTexts[] = {
    &CrystalTableEntry::channel, &CrystalTableEntry::alias, &CrystalTableEntry::frequency};
}

CrystalTable::CrystalTable(std::vector<CrystalTableEntry> entries, std::vector<CrystalBand> bands, uint8_t flag)
    : entries(std::move(entries)), bands(std::move(bands)), flag(flag)
{
}

const CrystalTableEntry* CrystalTable::Entry(uint8_t crystal) const
{
    return crystal < entries.size() ? &entries[crystal] : nullptr;
}

const CrystalBand* CrystalTable::BandOf(uint8_t crystal) const
{
    // An unknown crystal has band 255, which lies past the band list and so gives null as well.
    uint8_t band = GetBand(crystal);
    return band < bands.size() ? &bands[band] : nullptr;
}

uint8_t CrystalTable::GetBand(uint8_t crystal) const
{
    const CrystalTableEntry* entry = Entry(crystal);
    return entry ? entry->band : 255;
}

uint8_t CrystalTable::GetBandSpacing(uint8_t crystal) const
{
    const CrystalBand* band = BandOf(crystal);
    return band ? band->spacing : 0;
}

// An unknown crystal answers 1, not the 0 of the 2.4GHz band.
uint8_t CrystalTable::GetBandCheck(uint8_t crystal) const
{
    const CrystalBand* band = BandOf(crystal);
    return band ? band->check : 1;
}

// Red reads "2 (Red)" in the USA table but just "Red" in the United Kingdom's, which has no
// channels.
std::string CrystalTable::GetCrystalLabel(uint8_t crystal) const
{
    const CrystalTableEntry* entry = Entry(crystal);
    if (!entry)
        return cUnknownCrystal;
    return entry->channel.empty() ? entry->name : entry->channel + " (" + entry->name + ")";
}

std::string CrystalTable::GetName(uint8_t crystal) const
{
    const CrystalTableEntry* entry = Entry(crystal);
    return entry ? entry->name : cUnknownCrystal;
}

// The pointer is into the table's own string, so the caller must not free it. An unknown crystal
// gives null here, not the question marks.
const char* CrystalTable::GetFrequency(uint8_t crystal) const
{
    const CrystalTableEntry* entry = Entry(crystal);
    return entry ? entry->frequency.c_str() : nullptr;
}

uint8_t CrystalTable::FindCrystal(const char* typed) const
{
    if (!CheckAssertion(typed != nullptr, "crystalName != NULL", __FILE__, __LINE__))
        throw VantrelException(MessageCode_InternalError);
    std::string t = Lowered(typed);
    if (t.empty())
        throw UnknownCrystalException(typed);
    // Exact matches come first, one kind of text over the whole table before the next, so "2" in
    // the USA table is channel 2.
    for (auto text : searchedTexts)
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].*text == t)
                return static_cast<uint8_t>(i);
    // A short listed text ("1", "6") must not shadow a longer one the typed text names ("61").
    size_t best = entries.size();
    // For "2.4GHz" in the USA table, channel "2" matches first with length 1, then the frequency
    // "2.4" replaces it with length 3. On equal lengths the earlier find stays.
    size_t bestLength = 0;
    for (auto text : searchedTexts)
        for (size_t i = 0; i < entries.size(); ++i)
            if ((entries[i].*text).size() > bestLength && MatchName(entries[i].*text, t)) {
                best = i;
                bestLength = (entries[i].*text).size();
            }
    if (best == entries.size())
        throw UnknownCrystalException(typed);
    return static_cast<uint8_t>(best);
}

// Has to stay below colourEntries: objects in one source file are constructed in order, and this
// constructor copies those entries.
CrystalDatabase gCrystalDatabase;

CrystalDatabase::CrystalDatabase()
{
    // SelectRegion uses the region value as the index, so the tables must be added in the order of
    // the region enum. The pointer is taken after the last one, as adding more could move them.
    tables.push_back(UnitedKingdomTable());
    tables.push_back(UsaCanadaTable());
    tables.push_back(AfricaTable());
    current = &tables[eRegion_UnitedKingdom];
}

// A region out of range leaves the current table in place. Crystal numbers do not carry over: 0 is
// 40.665 in the United Kingdom, 26.995 in the USA table and 40.610 in Africa.
void CrystalDatabase::SelectRegion(int region)
{
    if (!CheckAssertion(region < eRegion_Count && region >= 0, "region < eRegion_Count && region >= 0", __FILE__,
                        __LINE__))
        return;
    current = &tables[region];
}

void CrystalDatabase::SelectRegionFromSettings() { SelectRegion(gSettings.GetRegion()); }
