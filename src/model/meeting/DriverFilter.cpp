/*
 * Tells whether a filter leaves out no member type.
 */
#include "model/meeting/DriverFilter.h"

#include <algorithm>

bool DriverFilter::AllMemberTypes() const {
    return std::all_of(memberTypes.begin(), memberTypes.end(), [](uint8_t flag) { return flag != 0; });
}
