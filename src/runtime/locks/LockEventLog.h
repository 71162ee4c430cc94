#pragma once

#include <atomic>
#include <cstdint>

// One lock record, of a lock's own trace and of the registry's; type 0 is empty. The caller is the
// raw return address into the code that called LockMutex or UnlockMutex: a dump turns it into the
// offset in its module.
struct MutexEvent {
    uint32_t handle = 0;
    uint8_t type = 0;
    uint32_t thread = 0;
    const void* caller = nullptr;
    uint32_t time = 0;
};

// A fixed ring of the N most recent lock records that takes no lock: every lock and unlock of the
// program writes two records, so a record costs a slot claimed with one atomic add, a compare-and-swap
// and four stores. Each slot carries the number of its record, odd while the record is written, so a
// snapshot leaves out a slot that is being written. A writer takes its slot only from a record older
// than its own that is whole: one held up mid-record while N further records pass keeps the slot, and
// the later record is dropped rather than mixed with it.
template <int N>
class LockEventLog {
public:
    static constexpr int capacity = N;

    void Add(const MutexEvent& event)
    {
        const uint64_t number = next.fetch_add(1, std::memory_order_relaxed);
        Slot& slot = ring[number % N];
        uint64_t held = slot.sequence.load(std::memory_order_relaxed);
        do {
            if (held % 2 == 1 || held > 2 * number)
                return;  // still being written, or already taken by a later record
        } while (!slot.sequence.compare_exchange_weak(held, 2 * number + 1, std::memory_order_acquire,
                                                      std::memory_order_relaxed));
        // Released stores and acquired loads order the mark and the fields as a fence would; on the
        // processors the program runs on they are plain moves.
        slot.caller.store(reinterpret_cast<uintptr_t>(event.caller), std::memory_order_release);
        slot.threadAndTime.store(event.thread | uint64_t{event.time} << 32, std::memory_order_release);
        slot.handleAndType.store(event.handle | uint64_t{event.type} << 32, std::memory_order_release);
        slot.sequence.store(2 * number + 2, std::memory_order_release);
    }

    // Copies the N most recent records, oldest first, into out (empty records where fewer were
    // written or a slot is being written); false when outCount is below N.
    bool Snapshot(MutexEvent* out, int outCount) const
    {
        if (outCount < N)
            return false;
        const uint64_t end = next.load(std::memory_order_acquire);
        const uint64_t first = end > N ? end - N : 0;
        for (int j = 0; j < N; j++) {
            out[j] = MutexEvent{};
            const uint64_t number = first + j;
            const Slot& slot = ring[number % N];
            if (number >= end || slot.sequence.load(std::memory_order_acquire) != 2 * number + 2)
                continue;
            const uint64_t caller = slot.caller.load(std::memory_order_acquire);
            const uint64_t threadAndTime = slot.threadAndTime.load(std::memory_order_acquire);
            const uint64_t handleAndType = slot.handleAndType.load(std::memory_order_acquire);
            if (slot.sequence.load(std::memory_order_relaxed) != 2 * number + 2)
                continue;
            out[j] = {static_cast<uint32_t>(handleAndType), static_cast<uint8_t>(handleAndType >> 32),
                      static_cast<uint32_t>(threadAndTime), reinterpret_cast<const void*>(caller),
                      static_cast<uint32_t>(threadAndTime >> 32)};
        }
        return true;
    }

private:
    struct Slot {
        std::atomic<uint64_t> sequence{0};
        std::atomic<uint64_t> caller{0};
        std::atomic<uint64_t> threadAndTime{0};
        std::atomic<uint64_t> handleAndType{0};
    };

    std::atomic<uint64_t> next{0};
    Slot ring[N];
};
