#include "model/archive/MemberCrystals.h"

#include <algorithm>

void MemberCrystals::Spill(uint8_t crystal) {
    if (spilled.empty()) {
        spilled.assign(inlined, inlined + count);
        count = 0;
    }
    spilled.push_back(crystal);
}

bool MemberCrystals::Remove(uint8_t crystal) {
    if (!spilled.empty()) {
        auto found = std::find(spilled.begin(), spilled.end(), crystal);
        if (found == spilled.end())
            return false;
        spilled.erase(found);
        return true;
    }
    uint8_t* last = inlined + count;
    uint8_t* found = std::find(inlined, last, crystal);
    if (found == last)
        return false;
    std::copy(found + 1, last, found);
    --count;
    return true;
}

void MemberCrystals::Clear() {
    count = 0;
    spilled.clear();
}

bool operator==(const MemberCrystals& list, const std::vector<uint8_t>& crystals) {
    return std::equal(list.begin(), list.end(), crystals.begin(), crystals.end());
}

bool operator==(const MemberCrystals& a, const MemberCrystals& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
