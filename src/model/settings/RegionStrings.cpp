/*
 * Looks up a racing term in the wording of the region held by gSettings, checking both indexes
 * first.
 */
#include "model/settings/RegionStrings.h"

#include "model/settings/Settings.h"
#include "runtime/helpers/RegionHooks.h"
#include "runtime/trace/CheckAssertion.h"

// Both indexes go to RegionTermText unchanged, so these enums and its counts must grow together.
static_assert(eRegionString_Count == cRegionTermCount && eRegion_Count == cRegionCount);

const char* GetRegionString(int term)
{
    int region = gSettings.GetRegion();
    if (!CheckAssertion(term >= 0 && term < eRegionString_Count, "regionString < eRegionString_Count", __FILE__,
                        __LINE__))
        return "";
    if (!CheckAssertion(region >= 0 && region < eRegion_Count, "region < eRegion_Count", __FILE__, __LINE__))
        region = eRegion_UnitedKingdom;
    return RegionTermText(term, region);
}
