#pragma once

#include <array>
#include <cstdint>

#include "model/records/Bitmap.h"

// Which drivers an ordering keeps: 255 in race or formula and an empty class set mean any;
// a member-type flag of 0 drops the members of that type.
struct DriverFilter {
    static constexpr uint8_t cAny = 255;
    static constexpr uint8_t cMemberTypeCount = 20;

    DriverFilter() { memberTypes.fill(1); }

    // True when every member-type flag is set, so that members without a type pass.
    bool AllMemberTypes() const;

    uint8_t race = cAny;
    uint8_t formula = cAny;
    ClassSet classes;
    std::array<uint8_t, cMemberTypeCount> memberTypes;
};
