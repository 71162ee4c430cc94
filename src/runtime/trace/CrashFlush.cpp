#include "runtime/trace/CrashFlush.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <iterator>
#include <mutex>

namespace {

constexpr int cFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<void (*)()> gFlush{nullptr};
struct sigaction gPrevious[std::size(cFatalSignals)];
std::terminate_handler gPreviousTerminate = nullptr;

void OnFatalSignal(int signal)
{
    if (auto flush = gFlush.load())
        flush();
    // Back to what was there, raised again: it runs once this handler returns and unblocks the
    // signal, and a fault that returns here faults once more.
    for (size_t i = 0; i < std::size(cFatalSignals); i++)
        if (cFatalSignals[i] == signal)
            sigaction(signal, &gPrevious[i], nullptr);
    raise(signal);
}

[[noreturn]] void OnTerminate()
{
    if (auto flush = gFlush.load())
        flush();
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

}  // namespace

void InstallCrashFlush(void (*flush)())
{
    static std::once_flag installed;
    std::call_once(installed, [flush] {
        gFlush = flush;
        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(cFatalSignals); i++)
            sigaction(cFatalSignals[i], &action, &gPrevious[i]);
        gPreviousTerminate = std::set_terminate(OnTerminate);
    });
}
