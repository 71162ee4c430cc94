#include "model/records/RandomNumber.h"

#include <random>

#include "runtime/locks/Mutex.h"

namespace {

// Shared by the user-interface thread (random orders) and the race clock (random start delay).
struct Generator {
    Mutex* lock = NewMutex("RandomNumber");
    std::mt19937 engine{std::random_device{}()};
};

Generator& TheGenerator() {
    static Generator generator;
    return generator;
}

}  // namespace

uint32_t GetRandomNumber(uint32_t n) {
    if (n == 0)
        return 0;
    Generator& generator = TheGenerator();
    MutexGuard guard(generator.lock);
    // Scaling the 32-bit output keeps a seeded sequence the same on every standard library.
    return static_cast<uint32_t>((static_cast<uint64_t>(generator.engine()) * n) >> 32);
}

void SeedRandomNumbers(uint32_t seed) {
    Generator& generator = TheGenerator();
    MutexGuard guard(generator.lock);
    generator.engine.seed(seed);
}
