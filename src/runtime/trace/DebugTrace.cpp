#include "runtime/trace/DebugTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>

#include "platform/ThreadName.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/trace/CrashFlush.h"
#include "runtime/trace/TraceRing.h"

namespace {

// The writer empties the ring this often, so that a killed program loses at most this much.
constexpr long cWriterPeriodMs = 10;
// How long a crash waits for the write of a drain in progress (a disk that stalls) before it writes
// the lines after it all the same.
constexpr int cCrashWaitMs = 1000;
// Lines up to this length are formatted on the tracing thread's stack.
constexpr size_t cLineBufferSize = 4096;

struct Trace {
    Trace(int fd, Trace* retired) : fd(fd), retired(retired) {}

    TraceRing ring;
    // Closed only by the call that closes the ring, so that a crash, which writes only into an open
    // ring's file, never writes into a descriptor that another file has been given since.
    const int fd;
    // Gathers lines for the drain that has its turn; a crash, which takes no turn, has its own.
    char scratch[64 * 1024];
    char crashScratch[16 * 1024];
    // The trace this one replaced, closed, kept for a thread that may still hold it.
    Trace* const retired;
};

std::once_flag opened;
// Never deleted: any thread may still be tracing while the program ends.
std::atomic<Trace*> gTrace{nullptr};

// Closes the file afterwards when asked, within the same turn, so that no drain writes to a closed file.
void Drain(Trace& trace, bool thenClose = false)
{
    trace.ring.BeginDrain();
    trace.ring.DrainTo(trace.fd, trace.scratch, sizeof trace.scratch);
    if (thenClose && trace.ring.Close())
        close(trace.fd);
    trace.ring.EndDrain();
}

void RunWriter(Trace* trace)
{
    SetCurrentThreadName("DebugTraceWriter");
    const timespec period{0, cWriterPeriodMs * 1'000'000};
    while (!trace->ring.IsClosed()) {
        nanosleep(&period, nullptr);
        if (!trace->ring.IsEmpty())
            Drain(*trace);
    }
}

bool OpenFile()
{
    const int fd = open(DebugTraceFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    auto* trace = new (std::nothrow) Trace(fd, gTrace.load(std::memory_order_acquire));
    if (!trace) {
        close(fd);
        return false;
    }
    gTrace.store(trace, std::memory_order_release);
    std::thread(RunWriter, trace).detach();
    return true;
}

void Open()
{
    if (!OpenFile())
        return;
    InstallCrashFlush(FlushDebugTraceInSignal);
    std::atexit(FlushDebugTrace);
}

// A ring too full for the line is emptied on the tracing thread: only a flood of lines gets here.
// A closed ring is never emptied, and the line is dropped.
void Append(Trace& trace, const char* text, size_t length)
{
    while (!trace.ring.Append(text, length) && !trace.ring.IsClosed())
        Drain(trace);
}

}  // namespace

std::string DebugTraceFileName() { return ApplicationInfo::GetApplicationDirectory() + "Vantrel_debug.txt"; }

void OpenDebugTrace() { std::call_once(opened, Open); }

void DebugTrace(const char* format, ...)
{
    OpenDebugTrace();
    Trace* trace = gTrace.load(std::memory_order_acquire);
    if (!trace || trace->ring.IsClosed())
        return;
    char line[cLineBufferSize];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof line) {
        Append(*trace, line, static_cast<size_t>(length));
        return;
    }
    // A longer line (a big read from a port) is formatted once more, whole.
    std::string longer(static_cast<size_t>(length), '\0');
    va_start(arguments, format);
    vsnprintf(longer.data(), longer.size() + 1, format, arguments);
    va_end(arguments);
    Append(*trace, longer.data(), longer.size());
}

void FlushDebugTrace()
{
    if (Trace* trace = gTrace.load(std::memory_order_acquire))
        Drain(*trace);
}

void FlushDebugTraceInSignal() { EndDebugTraceInSignal(nullptr); }

// No lock, no allocation, write(2) alone.
void EndDebugTraceInSignal(const char* lastLine)
{
    if (Trace* trace = gTrace.load(std::memory_order_acquire))
        trace->ring.DrainAtCrash(trace->fd, trace->crashScratch, sizeof trace->crashScratch, cCrashWaitMs, lastLine);
}

// Within a drain's turn, so that no write lands between the truncation and the rewind.
void RestartDebugTrace()
{
    Trace* trace = gTrace.load(std::memory_order_acquire);
    if (!trace)
        return;
    trace->ring.BeginDrain();
    trace->ring.DrainTo(trace->fd, trace->scratch, sizeof trace->scratch);
    if (!trace->ring.IsClosed() && ftruncate(trace->fd, 0) == 0)
        lseek(trace->fd, 0, SEEK_SET);
    trace->ring.EndDrain();
}

void CloseDebugTrace()
{
    if (Trace* trace = gTrace.load(std::memory_order_acquire))
        Drain(*trace, true);
}

void ReopenDebugTrace()
{
    OpenDebugTrace();
    CloseDebugTrace();
    OpenFile();
}
