#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <sys/types.h>

// The debug trace's lines on their way from the threads that trace them to the file: a preallocated
// ring of stamped texts. Appending copies the text in under a short lock and never writes, flushes or
// allocates; a drain writes what has been appended to a file descriptor with write(2) alone, and so
// may a crash handler.
class TraceRing {
public:
    static constexpr size_t cCapacity = size_t{1} << 20;

    TraceRing() = default;
    TraceRing(const TraceRing&) = delete;
    TraceRing& operator=(const TraceRing&) = delete;

    // Stamps the text with GetTimeMs as it goes in, so that stamps rise in the order of the lines;
    // false when the ring has no room for it until a drain. A text beyond the ring's room is cut.
    bool Append(const char* text, size_t length);
    bool IsEmpty() const { return drained.load(std::memory_order_relaxed) == appended.load(std::memory_order_acquire); }

    // Drains run one at a time: BeginDrain waits for the one in progress.
    void BeginDrain();
    void EndDrain();
    // Writes each line appended so far as "%8i   <text>\n" to fd and frees its room, using scratch to
    // gather the lines into few writes; stops at the first line not yet written once the ring is closed.
    // Every signal but a fault waits while a batch is claimed and not yet written, so that a handler
    // that drains at a crash never runs on this thread between the two.
    void DrainTo(int fd, char* scratch, size_t scratchSize);
    // Ends the drains for good; false when a crash or an earlier close has ended them.
    bool Close();
    bool IsClosed() const { return claimed.load(std::memory_order_relaxed) == cClosed; }
    // Async-signal-safe: closes the ring, waits at most waitMs for the write of the drain in progress
    // and writes the lines after it to fd, then lastLine when given, stamped now; nothing when the ring
    // was closed already. On the thread of that drain (a fault in it) it writes the drain's batch too,
    // at once.
    void DrainAtCrash(int fd, char* scratch, size_t scratchSize, int waitMs, const char* lastLine = nullptr);

private:
    // Each line: its stamp and length, then its text, padded so that the next line starts at a
    // multiple of 8 and no header is split by the ring's end.
    struct Header {
        int32_t time;
        uint32_t length;
    };

    // Where the lines from position on no longer fit into scratch at once; at least one line on.
    uint64_t BatchEnd(uint64_t position, uint64_t end, size_t scratchSize) const;
    void WriteLines(int fd, uint64_t position, uint64_t end, char* scratch, size_t scratchSize) const;
    void CopyIn(uint64_t position, const void* data, size_t size);
    void CopyOut(uint64_t position, void* data, size_t size) const;
    void WriteText(int fd, uint64_t position, size_t size) const;

    // What a closed ring has claimed: every line to come.
    static constexpr uint64_t cClosed = UINT64_MAX;

    std::mutex appendLock;
    std::atomic<uint64_t> appended{0};
    // A drain claims the lines of each write before it writes them and counts them drained after, so
    // that a crash beside a write that stalls takes over only the lines after it.
    std::atomic<uint64_t> claimed{0};
    std::atomic<uint64_t> drained{0};
    // The kernel's id of the thread whose drain has its turn, 0 while none has.
    std::atomic<pid_t> drainer{0};
    alignas(8) char bytes[cCapacity];
};

// As printf's "%8i   ": the stamp right-aligned in eight places and three spaces; returns its length.
// Safe in a signal handler.
size_t FormatTraceStamp(int32_t time, char* out);
