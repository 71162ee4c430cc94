// Traces 200 lines into the trace beside it (VANTREL_HOME) and then ends as its argument
// says: "segv" faults, "abort" aborts, "throw" leaves an exception uncaught, "check" fails a check and
// is killed at once, "kill" says "traced" on its output and waits to be killed; "stall" waits for the
// writer to be held in its write (the trace a pipe that nobody reads), traces 200 lines more, says
// "crashing" and aborts, while "stall-writer-abort" and "stall-writer-term" send SIGABRT or SIGTERM
// (which flushes the trace in its handler and then ends the program) to the writer thread itself
// instead. "drain-fault" puts its 200 lines into a ring of its own and faults while it drains them.
// "close" closes the trace, traces a line, opens the trace again, traces another and exits.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/CrashFlush.h"
#include "runtime/trace/DebugTrace.h"
#include "runtime/trace/TraceRing.h"

// Under AddressSanitizer the child's fatal signals end it as they would elsewhere, not in a report.
extern "C" const char* __asan_default_options() { return "handle_segv=0:handle_sigbus=0:handle_abort=0"; }

namespace {

// The kernel's id of the trace's writer thread, 0 when there is none.
pid_t WriterThread()
{
    DIR* tasks = opendir("/proc/self/task");
    pid_t writer = 0;
    while (const dirent* task = tasks ? readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "DebugTraceWrite")
            writer = static_cast<pid_t>(std::stoi(task->d_name));
    }
    if (tasks)
        closedir(tasks);
    return writer;
}

// As a signal that ends the program at once does.
void FlushAndEnd(int signal)
{
    FlushDebugTraceInSignal();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

TraceRing gRing;
int gRingFile = -1;
char gCrashScratch[16 * 1024];

void FlushRing() { gRing.DrainAtCrash(gRingFile, gCrashScratch, sizeof gCrashScratch, 1000); }

// The drain's scratch is a page it may not write: it faults while it holds the batch of all 200 lines.
void FaultWhileDraining()
{
    for (int i = 0; i < 200; i++) {
        const std::string line = "&&& TraceChild. Line " + std::to_string(i);
        gRing.Append(line.data(), line.size());
    }
    gRingFile = open(DebugTraceFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    InstallCrashFlush(FlushRing);
    const size_t scratchSize = 64 * 1024;
    void* scratch = mmap(nullptr, scratchSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    gRing.BeginDrain();
    gRing.DrainTo(gRingFile, static_cast<char*>(scratch), scratchSize);
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "drain-fault") {
        FaultWhileDraining();
        return 1;
    }
    for (int i = 0; i < 200; i++)
        DebugTrace("&&& TraceChild. Line %i", i);
    if (how == "segv") {
        // The first page is never mapped; not null, so that the undefined-behaviour checker lets it fault.
        static volatile uintptr_t nowhere = 8;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    } else if (how == "abort") {
        abort();
    } else if (how == "throw") {
        throw std::runtime_error("uncaught");
    } else if (how == "check") {
        VANTREL_CHECK(how.empty());
        kill(getpid(), SIGKILL);
    } else if (how == "close") {
        CloseDebugTrace();
        DebugTrace("&&& TraceChild. After close");
        OpenDebugTrace();
        DebugTrace("&&& TraceChild. After opening again");
        return 0;
    } else if (how == "kill") {
        if (write(STDOUT_FILENO, "traced\n", 7) == 7)
            pause();
    } else if (how.rfind("stall", 0) == 0) {
        signal(SIGTERM, FlushAndEnd);
        const timespec writerHeld{0, 200'000'000};
        nanosleep(&writerHeld, nullptr);
        for (int i = 200; i < 400; i++)
            DebugTrace("&&& TraceChild. Line %i", i);
        const int toWriter = how == "stall-writer-abort" ? SIGABRT : how == "stall-writer-term" ? SIGTERM : 0;
        const pid_t writer = WriterThread();
        if (toWriter != 0 && (writer == 0 || syscall(SYS_tgkill, getpid(), writer, toWriter) != 0))
            return 1;
        if (write(STDOUT_FILENO, "crashing\n", 9) == 9) {
            if (toWriter == 0)
                abort();
            pause();
        }
    }
    return 1;
}
