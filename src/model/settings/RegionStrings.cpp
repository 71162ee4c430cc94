#include "model/settings/RegionStrings.h"

#include "model/settings/Settings.h"
#include "runtime/trace/CheckAssertion.h"

namespace {
// By term, then region: United Kingdom, USA & Canada, Africa.
const char* const regionStrings[eRegionString_Count][eRegion_Count] = {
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
}

const char* GetRegionString(int term)
{
    int region = gSettings.GetRegion();
    if (!CheckAssertion(term >= 0 && term < eRegionString_Count, "regionString < eRegionString_Count", __FILE__,
                        __LINE__))
        return "";
    if (!CheckAssertion(region >= 0 && region < eRegion_Count, "region < eRegion_Count", __FILE__, __LINE__))
        region = eRegion_UnitedKingdom;
    return regionStrings[term][region];
}
