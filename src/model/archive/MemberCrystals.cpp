/*
 * Moves a full list from the inline array to the heap, and removes, clears and compares wherever
 * the crystals lie.
 */
#include "model/archive/MemberCrystals.h"

#include <algorithm>

void MemberCrystals::Spill(uint8_t crystal) {
    if (spilled.empty()) {
        spilled.assign(inlined, inlined + count);
        // Once removals have emptied spilled, the inline array is in use again; with count left at
        // 15 its old crystals would come back.
        count = 0;
    }
    spilled.push_back(crystal);
}

bool MemberCrystals::Remove(uint8_t crystal) {
    uint8_t* first = spilled.empty() ? inlined : spilled.data();
    uint8_t* last = first + size();
    uint8_t* found = std::find(first, last, crystal);
    if (found == last)
        return false;
    std::copy(found + 1, last, found);
    if (spilled.empty())
        --count;
    else
        spilled.pop_back();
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
