/*
 * Hands out serial numbers from two separate atomic counters.
 */
#include "runtime/threads/ThreadId.h"

#include <atomic>

namespace {
std::atomic<uint32_t> gLastThreadId{0};
std::atomic<uint32_t> gLastHandleSerial{0};
thread_local uint32_t tThreadId = 0;
}  // namespace

uint32_t CurrentThreadId()
{
    // 0 means this thread has not asked yet.
    if (tThreadId == 0)
        tThreadId = ++gLastThreadId;
    return tThreadId;
}

uint32_t NextHandleSerial()
{
    return ++gLastHandleSerial;
}
