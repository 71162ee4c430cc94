#pragma once

#include <memory>
#include <utility>
#include <vector>

// The heap blocks of the objects an owner last cleared, kept to build the next ones in, so reading a
// big file into a list of owned objects takes no block from the heap for each record (an owner
// clears its list just before it loads the next file).
template <class T>
class SpareBlocks {
public:
    // Takes every object of the list, which is left empty. The blocks kept from an earlier list are
    // given back to the heap, so the spares never outgrow the last list an owner cleared; clearing an
    // empty list keeps them.
    void Keep(std::vector<std::unique_ptr<T>>& objects) {
        if (!objects.empty())
            spares.swap(objects);
        objects.clear();
    }

    // An object as just constructed, in a kept block when there is one.
    std::unique_ptr<T> Take() {
        if (spares.empty())
            return std::make_unique<T>();
        T* block = spares.back().release();
        spares.pop_back();
        std::destroy_at(block);
        return std::unique_ptr<T>(std::construct_at(block));
    }

private:
    std::vector<std::unique_ptr<T>> spares;
};
