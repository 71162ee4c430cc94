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

    // An object as just constructed, in a kept block when there is one. A class with Renew puts
    // itself back as built, keeping what it holds on the heap.
    std::unique_ptr<T> Take() {
        if (spares.empty())
            return std::make_unique<T>();
        std::unique_ptr<T> spare = std::move(spares.back());
        spares.pop_back();
        if constexpr (requires(T& object) { object.Renew(); }) {
            spare->Renew();
        } else {
            std::destroy_at(spare.get());
            std::construct_at(spare.get());
        }
        return spare;
    }

private:
    std::vector<std::unique_ptr<T>> spares;
};
