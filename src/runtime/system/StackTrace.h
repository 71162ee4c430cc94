#pragma once

#include <cstdint>
#include <cstdio>

class StackTrace {
public:
    // "---- Stack Trace ----": the function the caller returns into and up to 15 callers above it,
    // within the caller's module, as module offsets; it ends at the first frame it cannot place.
    __attribute__((noinline)) static void Dump(FILE* file);
    // The address's offset within its loaded module; 0 when unknown.
    static uint32_t CodeOffset(const void* address);
};
