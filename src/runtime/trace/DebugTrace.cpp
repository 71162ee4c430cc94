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
// How long a crash waits for a drain that another thread has begun before it writes all the same.
constexpr int cCrashWaitMs = 100;
// Lines up to this length are formatted on the tracing thread's stack.
constexpr size_t cLineBufferSize = 4096;

struct Trace {
    TraceRing ring;
    // Negative once closed.
    std::atomic<int> fd{-1};
    // Gathers lines for the drain that has its turn; a crash that could not wait for its turn has its own.
    char scratch[64 * 1024];
    char crashScratch[16 * 1024];
};

std::once_flag opened;
// Never deleted: any thread may still be tracing while the program ends.
std::atomic<Trace*> gTrace{nullptr};

// Closes the file afterwards when asked, within the same turn, so that no drain writes to a closed file.
void Drain(Trace& trace, bool thenClose = false)
{
    trace.ring.BeginDrain(-1);
    trace.ring.DrainTo(trace.fd.load(), trace.scratch, sizeof trace.scratch);
    if (thenClose) {
        int fd = trace.fd.exchange(-1);
        if (fd >= 0)
            close(fd);
    }
    trace.ring.EndDrain();
}

void RunWriter(Trace* trace)
{
    SetCurrentThreadName("DebugTraceWriter");
    const timespec period{0, cWriterPeriodMs * 1'000'000};
    while (trace->fd.load() >= 0) {
        nanosleep(&period, nullptr);
        if (!trace->ring.IsEmpty())
            Drain(*trace);
    }
}

void Open()
{
    auto* trace = new (std::nothrow) Trace;
    if (!trace)
        return;
    trace->fd = open(DebugTraceFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (trace->fd < 0) {
        delete trace;
        return;
    }
    gTrace.store(trace, std::memory_order_release);
    InstallCrashFlush(FlushDebugTraceInSignal);
    std::atexit(FlushDebugTrace);
    std::thread(RunWriter, trace).detach();
}

// A ring too full for the line is emptied on the tracing thread: only a flood of lines gets here.
void Append(Trace& trace, const char* text, size_t length)
{
    while (!trace.ring.Append(text, length))
        Drain(trace);
}

}  // namespace

std::string DebugTraceFileName() { return ApplicationInfo::GetApplicationDirectory() + "Vantrel_debug.txt"; }

void OpenDebugTrace() { std::call_once(opened, Open); }

void DebugTrace(const char* format, ...)
{
    OpenDebugTrace();
    Trace* trace = gTrace.load(std::memory_order_acquire);
    if (!trace || trace->fd.load(std::memory_order_relaxed) < 0)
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

// No lock, no allocation, write(2) alone.
void FlushDebugTraceInSignal()
{
    Trace* trace = gTrace.load(std::memory_order_acquire);
    if (!trace)
        return;
    bool turn = trace->ring.BeginDrain(cCrashWaitMs);
    trace->ring.DrainTo(trace->fd.load(), turn ? trace->scratch : trace->crashScratch,
                        turn ? sizeof trace->scratch : sizeof trace->crashScratch);
    if (turn)
        trace->ring.EndDrain();
}

void CloseDebugTrace()
{
    if (Trace* trace = gTrace.load(std::memory_order_acquire))
        Drain(*trace, true);
}
