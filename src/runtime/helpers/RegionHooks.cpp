/*
 * Looks up the wording of a term for a region in a constant table. The region comes from a
 * callback that is asked anew on each lookup, so a change of region shows in the next text made.
 */
#include "runtime/helpers/RegionHooks.h"

#include <atomic>

namespace {

// By term, then region.
constexpr const char* cRegionTerms[cRegionTermCount][cRegionCount] = {
    {"BRCA", "ROAR", "COMP"},
    {"Final", "Main", "Final"},
    {"Finals", "Mains", "Finals"},
    {"Stagger Start", "IFMAR Start", "Stagger Start"},
    {"Grid Start", "Full-Field Start", "Grid Start"},
    {"FTQ", "Fastest Time", "FTQ"},
    {"Round By Round", "ROAR Points", "Round By Round"},
    {"Meeting", "Event", "Meeting"},
    {"Meetings", "Events", "Meetings"},
    {"&Meeting", "E&vent", "&Meeting"},
    {"M", "V", "M"},
};

// Constant-initialised: no constructor of its own that a link could leave out.
std::atomic<int (*)()> regionProvider{nullptr};

}  // namespace

const char* RegionTermText(int term, int region)
{
    if (term < 0 || term >= cRegionTermCount || region < 0 || region >= cRegionCount)
        return "";
    return cRegionTerms[term][region];
}

void SetRegionProvider(int (*provider)()) { regionProvider = provider; }

std::string GetRegionTerm(int term)
{
    // Loaded once, so that the test and the call use the same pointer even if another thread
    // replaces it between them.
    const auto provider = regionProvider.load();
    return RegionTermText(term, provider ? provider() : 0);
}
