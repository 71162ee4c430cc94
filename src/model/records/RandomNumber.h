#pragma once

#include <cstdint>

// A pseudo-random whole number 0..n-1 (0 when n is 0), for random orders and the random start
// delay. Safe to call from any thread.
uint32_t GetRandomNumber(uint32_t n);

// Restarts the generator from a seed, so that a test can fix a random order. Without a call the
// generator is seeded from the system's entropy on first use.
void SeedRandomNumbers(uint32_t seed);
