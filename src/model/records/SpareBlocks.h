#pragma once

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// The heap blocks of the objects an owner last cleared, kept to build the next ones in, so reading a
// big file into a list of owned objects takes no block from the heap for each record (an owner
// clears its list just before it loads the next file).
template <class T>
class SpareBlocks {
public:
    // Takes every object of the list, which is left empty.
    void Keep(std::vector<std::unique_ptr<T>>& objects) {
        if (spares.empty())
            spares.swap(objects);
        std::move(objects.begin(), objects.end(), std::back_inserter(spares));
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
