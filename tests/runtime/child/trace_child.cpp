// Traces 200 lines into the trace beside it (VANTREL_HOME) and then ends as its argument
// says: "segv" faults, "abort" aborts, "throw" leaves an exception uncaught, "check" fails a check and
// is killed at once, "kill" says "traced" on its output and waits to be killed, "stall" waits for the
// writer to be held in its write (the trace a pipe that nobody reads), traces 200 lines more, says
// "crashing" and aborts.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

// Under AddressSanitizer the child's fatal signals end it as they would elsewhere, not in a report.
extern "C" const char* __asan_default_options() { return "handle_segv=0:handle_sigbus=0:handle_abort=0"; }

int main(int argc, char* argv[])
{
    const std::string how = argc > 1 ? argv[1] : "";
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
    } else if (how == "kill") {
        if (write(STDOUT_FILENO, "traced\n", 7) == 7)
            pause();
    } else if (how == "stall") {
        const timespec writerHeld{0, 200'000'000};
        nanosleep(&writerHeld, nullptr);
        for (int i = 200; i < 400; i++)
            DebugTrace("&&& TraceChild. Line %i", i);
        if (write(STDOUT_FILENO, "crashing\n", 9) == 9)
            abort();
    }
    return 1;
}
