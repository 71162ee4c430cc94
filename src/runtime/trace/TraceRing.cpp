/*
 * Carries stamped lines from the tracing threads through a byte ring to a file descriptor. Append
 * copies a line in and then moves appended on; a drain claims a batch, writes it and then moves
 * drained on. The three positions count bytes from the start and do not wrap with the ring; their
 * remainder by the capacity gives the place in it. DrainTo belongs between BeginDrain and
 * EndDrain, as it expects claimed to stand where drained does. Closing, or a crash, swaps claimed
 * for a value that no batch matches, which stops further claims.
 */
#include "runtime/trace/TraceRing.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "platform/ThreadPriority.h"
#include "runtime/system/Clock.h"

namespace {

// "%8i   " of the most negative stamp: eleven characters and three spaces.
constexpr size_t cMaxStampLength = 14;

// The 8 bytes of the header and the text, rounded up to a multiple of 8: a text of 5 takes 16
// bytes, one of 9 takes 24.
constexpr uint64_t RecordSize(size_t length) { return (8 + length + 7) & ~uint64_t{7}; }
// The most a line of this text length takes in the file: the stamp, the text and its newline.
constexpr size_t LineSize(size_t length) { return cMaxStampLength + length + 1; }

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        // A signal came before any byte was written, so the same write is tried again; a short
        // write goes on with the rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;  // the trace never reports its own failures
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Holds off every signal of the calling thread while it lives, but a fault of the thread's own code,
// which cannot wait.
class SignalsHeldOff {
public:
    SignalsHeldOff()
    {
        sigset_t held;
        sigfillset(&held);
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            sigdelset(&held, fault);
        pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    ~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

private:
    sigset_t previous;
};

}  // namespace

size_t FormatTraceStamp(int32_t time, char* out)
{
    char digits[12];
    size_t count = 0;
    // Negated as unsigned, since the most negative stamp has no positive int32_t: -2147483648
    // gives 2147483648.
    uint32_t magnitude = time < 0 ? 0u - static_cast<uint32_t>(time) : static_cast<uint32_t>(time);
    // Digits are gathered last one first and copied out backwards: -42 becomes five spaces, "-42"
    // and three spaces, 11 characters. The loop runs once even for 0, which gives "0".
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (time < 0)
        digits[count++] = '-';
    size_t length = 0;
    for (size_t pad = count; pad < 8; pad++)
        out[length++] = ' ';
    while (count > 0)
        out[length++] = digits[--count];
    memcpy(out + length, "   ", 3);
    return length + 3;
}

bool TraceRing::Append(const char* text, size_t length)
{
    length = std::min(length, cCapacity - sizeof(Header));
    const uint64_t size = RecordSize(length);
    std::lock_guard lock(appendLock);
    const uint64_t position = appended.load(std::memory_order_relaxed);
    // The acquire pairs with the release in DrainTo, so bytes are overwritten only after the drain
    // has finished reading them.
    if (position + size - drained.load(std::memory_order_acquire) > cCapacity)
        return false;
    const Header header{GetTimeMs(), static_cast<uint32_t>(length)};
    CopyIn(position, &header, sizeof header);
    CopyIn(position + sizeof header, text, length);
    // Stored last, with release: whoever reads the new position also sees the header and text
    // copied in before it.
    appended.store(position + size, std::memory_order_release);
    return true;
}

void TraceRing::BeginDrain()
{
    const timespec millisecond{0, 1'000'000};
    const pid_t self = CurrentKernelThreadId();
    // A failed exchange puts the present drainer's id into idle, so it is set back to 0 before the
    // next try.
    for (pid_t idle = 0; !drainer.compare_exchange_strong(idle, self, std::memory_order_acquire); idle = 0)
        nanosleep(&millisecond, nullptr);
}

void TraceRing::EndDrain() { drainer.store(0, std::memory_order_release); }

void TraceRing::DrainTo(int fd, char* scratch, size_t scratchSize)
{
    // The end is fixed here, so the drain finishes even while other threads go on tracing; their
    // newer lines wait for the next drain.
    const uint64_t end = appended.load(std::memory_order_acquire);
    uint64_t position = drained.load(std::memory_order_relaxed);
    while (position < end) {
        const uint64_t batchEnd = BatchEnd(position, end, scratchSize);
        const SignalsHeldOff held;
        // With drains one at a time, claimed equals drained here unless the ring has been closed.
        if (!claimed.compare_exchange_strong(position, batchEnd))
            return;  // closed
        WriteLines(fd, position, batchEnd, scratch, scratchSize);
        drained.store(batchEnd, std::memory_order_release);
        position = batchEnd;
    }
}

// True only for the call that finds the ring open. A batch claimed before it is still written by
// its drain.
bool TraceRing::Close() { return claimed.exchange(cClosed) != cClosed; }

void TraceRing::DrainAtCrash(int fd, char* scratch, size_t scratchSize, int waitMs, const char* lastLine)
{
    // The old value is where the claimed lines end, and so where this write takes over.
    uint64_t position = claimed.exchange(cClosed);
    if (position == cClosed)
        return;
    if (drainer.load(std::memory_order_relaxed) == CurrentKernelThreadId()) {
        // A fault in this thread's own drain, the one signal let through while it holds a batch: it
        // comes before any of the batch is written.
        position = drained.load(std::memory_order_relaxed);
    } else {
        // While drained is below position, the claimed batch is still being written. When the wait
        // runs out that write may still be going on, so scratch must not be the buffer that the
        // drain uses.
        const timespec millisecond{0, 1'000'000};
        for (int waited = 0; drained.load(std::memory_order_acquire) < position && waited < waitMs; waited++)
            nanosleep(&millisecond, nullptr);
    }
    WriteLines(fd, position, appended.load(std::memory_order_acquire), scratch, scratchSize);
    if (lastLine) {
        size_t used = FormatTraceStamp(GetTimeMs(), scratch);
        // Cut to leave room for the newline. The subtraction is unsigned, so scratchSize must be
        // greater than the stamp's length.
        const size_t length = std::min(strlen(lastLine), scratchSize - used - 1);
        memcpy(scratch + used, lastLine, length);
        used += length;
        scratch[used++] = '\n';
        WriteAll(fd, scratch, used);
    }
}

uint64_t TraceRing::BatchEnd(uint64_t position, uint64_t end, size_t scratchSize) const
{
    uint64_t batchEnd = position;
    for (size_t used = 0; batchEnd < end;) {
        Header header;
        CopyOut(batchEnd, &header, sizeof header);
        used += LineSize(header.length);
        // The first line is taken even when it alone exceeds the scratch, or the drain would never
        // get past it. With a scratch of 100 and texts of 30, each line counts 45, so a batch
        // holds two.
        if (used > scratchSize && batchEnd > position)
            break;
        batchEnd += RecordSize(header.length);
    }
    return batchEnd;
}

void TraceRing::WriteLines(int fd, uint64_t position, uint64_t end, char* scratch, size_t scratchSize) const
{
    size_t used = 0;
    while (position < end) {
        Header header;
        CopyOut(position, &header, sizeof header);
        const size_t lineSize = LineSize(header.length);
        // A batch from BatchEnd needs no flush between its lines; at a crash the range runs to the
        // last line appended and may take several writes.
        if (used + lineSize > scratchSize) {
            WriteAll(fd, scratch, used);
            used = 0;
        }
        if (lineSize <= scratchSize) {
            used += FormatTraceStamp(header.time, scratch + used);
            CopyOut(position + sizeof header, scratch + used, header.length);
            used += header.length;
            scratch[used++] = '\n';
        } else {  // a line longer than the scratch goes out straight from the ring
            char stamp[cMaxStampLength];
            WriteAll(fd, stamp, FormatTraceStamp(header.time, stamp));
            WriteText(fd, position + sizeof header, header.length);
            WriteAll(fd, "\n", 1);
        }
        position += RecordSize(header.length);
    }
    WriteAll(fd, scratch, used);
}

void TraceRing::CopyIn(uint64_t position, const void* data, size_t size)
{
    const size_t offset = position % cCapacity;
    // Split at the ring's end: 20 bytes placed 8 before it put 8 there and 12 at the start.
    // Without a split the second copy has size 0.
    const size_t first = std::min(size, cCapacity - offset);
    memcpy(bytes + offset, data, first);
    memcpy(bytes, static_cast<const char*>(data) + first, size - first);
}

void TraceRing::CopyOut(uint64_t position, void* data, size_t size) const
{
    const size_t offset = position % cCapacity;
    const size_t first = std::min(size, cCapacity - offset);
    memcpy(data, bytes + offset, first);
    memcpy(static_cast<char*>(data) + first, bytes, size - first);
}

void TraceRing::WriteText(int fd, uint64_t position, size_t size) const
{
    const size_t offset = position % cCapacity;
    const size_t first = std::min(size, cCapacity - offset);
    WriteAll(fd, bytes + offset, first);
    WriteAll(fd, bytes, size - first);
}
