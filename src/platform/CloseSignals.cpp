#include "platform/CloseSignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int cCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Made once and kept, so that a handler never writes to a closed descriptor.
int gPipe[2] = {-1, -1};
std::atomic<void (*)(const char*)> gEndTrace{nullptr};
// When the open request's signal came, in milliseconds of the monotonic clock; 0 while none is open,
// so that only one byte is ever in the pipe.
std::atomic<int64_t> gRequestSince{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);
struct sigaction gPrevious[std::size(cCloseSignals)];
// Which signals are caught now: one that was ignored at start (nohup, a background job) stays ignored.
bool gCaught[std::size(cCloseSignals)] = {};

// "Ended by signal <n>", made without printf, which a handler may not call.
void FormatEndLine(int signal, char (&line)[24])
{
    static constexpr char cText[] = "Ended by signal ";
    char* end = std::copy(cText, cText + sizeof cText - 1, line);
    char digits[4];
    int count = 0;
    for (int rest = signal; count == 0 || rest > 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    while (count > 0)
        *end++ = digits[--count];
    *end = '\0';
}

// The signal raised again with its default action ends the program once the handler returns and unblocks it.
void EndNow(int signal)
{
    if (auto endTrace = gEndTrace.load()) {
        char line[24];
        FormatEndLine(signal, line);
        endTrace(line);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Never 0, which stands for no request.
int64_t MonotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::max<int64_t>(int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000, 1);
}

void OnCloseSignal(int signal)
{
    const int savedErrno = errno;
    const int64_t now = MonotonicMs();
    int64_t since = 0;
    if (gRequestSince.compare_exchange_strong(since, now)) {
        const auto byte = static_cast<unsigned char>(signal);
        if (write(gPipe[1], &byte, 1) != 1)
            EndNow(signal);
    } else if (now - since >= CloseSignals::cSameRequestMs) {
        EndNow(signal);
    }
    errno = savedErrno;
}

}  // namespace

int CloseSignals::Catch(void (*endTrace)(const char* lastLine))
{
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    while (Take(gPipe[0]) != 0) {
    }
    gEndTrace = endTrace;
    gRequestSince = 0;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(cCloseSignals); i++) {
        if (gCaught[i] || sigaction(cCloseSignals[i], nullptr, &gPrevious[i]) != 0 ||
            gPrevious[i].sa_handler == SIG_IGN)
            continue;
        gCaught[i] = sigaction(cCloseSignals[i], &action, nullptr) == 0;
    }
    return gPipe[0];
}

void CloseSignals::Release()
{
    for (size_t i = 0; i < std::size(cCloseSignals); i++)
        if (gCaught[i]) {
            sigaction(cCloseSignals[i], &gPrevious[i], nullptr);
            gCaught[i] = false;
        }
}

int CloseSignals::Take(int fd)
{
    unsigned char byte = 0;
    return read(fd, &byte, 1) == 1 ? byte : 0;
}

void CloseSignals::Reopen() { gRequestSince = 0; }
