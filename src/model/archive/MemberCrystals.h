#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A member's crystals in the order they were added, each at most once. Most members have a crystal
// or two: up to cInline are kept in the list itself, so reading a big archive allocates nothing for
// them; a longer list moves whole to the heap.
class MemberCrystals {
public:
    static constexpr size_t cInline = 15;

    const uint8_t* begin() const { return spilled.empty() ? inlined : spilled.data(); }
    const uint8_t* end() const { return begin() + size(); }
    size_t size() const { return spilled.empty() ? count : spilled.size(); }
    bool empty() const { return size() == 0; }
    uint8_t front() const { return *begin(); }

    // Inline: loading an archive adds every member's crystals one by one.
    bool Contains(uint8_t crystal) const {
        for (uint8_t listed : *this)
            if (listed == crystal)
                return true;
        return false;
    }
    // False, and the list unchanged, when the crystal is in it already.
    bool Add(uint8_t crystal) {
        if (Contains(crystal))
            return false;
        Append(crystal);
        return true;
    }
    // Adds a crystal that the caller knows is not in the list yet.
    void Append(uint8_t crystal) {
        if (spilled.empty() && count < cInline)
            inlined[count++] = crystal;
        else
            Spill(crystal);
    }
    // False when the crystal was not in the list.
    bool Remove(uint8_t crystal);
    void Clear();

    friend bool operator==(const MemberCrystals& list, const std::vector<uint8_t>& crystals);
    friend bool operator==(const MemberCrystals& a, const MemberCrystals& b);

private:
    // Appends past the inline room, moving the list to the heap the first time.
    void Spill(uint8_t crystal);

    // While spilled is empty the list is inlined[0..count); once it spills, spilled holds all of it.
    uint8_t count = 0;
    uint8_t inlined[cInline] = {};
    std::vector<uint8_t> spilled;
};
