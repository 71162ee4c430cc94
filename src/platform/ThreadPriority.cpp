/*
 * Raises threads above the normal priority by trying the grants from best to weakest and reporting
 * the first that works. RaiseThreadPriority asks the registered service for real-time, then the
 * kernel directly, then turns to RaiseNice, which keeps the same order for nice values.
 * RaiseProcessPriority takes only the nice step, for each thread listed, and notes in
 * gProcessRaised whether any raise succeeded; TakeProcessPriority does nothing until that flag is
 * set. The service is not owned here and has to outlive the calls that use it.
 */
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<RealtimeService*> gService{nullptr};
std::atomic<bool> gProcessRaised{false};

// Modest real-time priorities: above every normal thread, below the kernel's own real-time work.
constexpr int cRealtimePriorities[] = {19, 20};
constexpr int cNiceLevels[] = {-10, -15};
constexpr int cProcessNiceLevel = -10;

// The service refuses a process that could keep a real-time thread spinning beyond its limit;
// a process already within the limit keeps its own.
bool LimitRealtimeRunTime(int64_t maxMicroseconds)
{
    if (maxMicroseconds <= 0)
        return false;
    rlimit limit{};
    // A process without privileges can lower its hard limit but not raise it again, so a tighter
    // one is kept: a limit of 100000 under a maximum of 200000 stays.
    if (getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
        limit.rlim_max <= rlim_t(maxMicroseconds))
        return true;
    limit.rlim_cur = limit.rlim_max = rlim_t(maxMicroseconds);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool AskServiceRealtime(RealtimeService& service, pid_t thread, ThreadPriorityLevel level)
{
    // A service maximum of 10 turns a wish for 19 into 10. With a maximum of 0 or less the test
    // below ends before the process' run-time limit is touched.
    int priority = std::min(GetRealtimePriority(level), service.GetMaxRealtimePriority());
    return priority > 0 && LimitRealtimeRunTime(service.GetRTTimeUSecMax()) &&
           service.MakeThreadRealtime(thread, priority);
}

// Children (the printing and sound helpers) start at the normal priority again.
bool SetRealtime(pid_t thread, ThreadPriorityLevel level)
{
    sched_param parameter{};
    parameter.sched_priority = GetRealtimePriority(level);
    return sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &parameter) == 0;
}

bool AskServiceNice(RealtimeService& service, pid_t thread, int niceLevel)
{
    // Lower nice values are stronger, so max holds the wish within the service's bound: -15
    // against a minimum of -11 asks for -11. A result of 0 or more would be no raise and is not
    // asked for.
    niceLevel = std::max(niceLevel, service.GetMinNiceLevel());
    return niceLevel < 0 && service.MakeThreadHighPriority(thread, niceLevel);
}

// On Linux a nice value belongs to the thread whose kernel id is given.
bool SetNice(pid_t thread, int niceLevel) { return setpriority(PRIO_PROCESS, id_t(thread), niceLevel) == 0; }

ThreadPriorityGrant RaiseNice(RealtimeService* service, pid_t thread, int niceLevel)
{
    if (service && AskServiceNice(*service, thread, niceLevel))
        return ThreadPriorityGrant_ServiceNice;
    if (SetNice(thread, niceLevel))
        return ThreadPriorityGrant_Nice;
    return ThreadPriorityGrant_None;
}

// The kernel ids of the process' threads as they stand now.
std::vector<pid_t> ProcessThreads()
{
    std::vector<pid_t> threads;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                threads.push_back(pid_t(std::atoi(entry->d_name)));
        closedir(tasks);
    }
    return threads;
}

}  // namespace

pid_t CurrentKernelThreadId() { return pid_t(syscall(SYS_gettid)); }

void SetRealtimeService(RealtimeService* service) { gService = service; }

int GetRealtimePriority(ThreadPriorityLevel level) { return cRealtimePriorities[level]; }

int GetNiceLevel(ThreadPriorityLevel level) { return cNiceLevels[level]; }

ThreadPriorityGrant RaiseThreadPriority(pid_t thread, ThreadPriorityLevel level)
{
    // Read once, so that both service steps ask the same object even if another is registered
    // meanwhile.
    RealtimeService* service = gService;
    if (service && AskServiceRealtime(*service, thread, level))
        return ThreadPriorityGrant_ServiceRealtime;
    if (SetRealtime(thread, level))
        return ThreadPriorityGrant_Realtime;
    return RaiseNice(service, thread, GetNiceLevel(level));
}

ThreadPriorityGrant RaiseProcessPriority()
{
    RealtimeService* service = gService;
    ThreadPriorityGrant least = ThreadPriorityGrant_ServiceNice;
    for (pid_t thread : ProcessThreads()) {
        const ThreadPriorityGrant grant = RaiseNice(service, thread, cProcessNiceLevel);
        gProcessRaised = gProcessRaised || grant != ThreadPriorityGrant_None;
        // A greater value is a weaker grant, so max keeps the worst: Nice (3) followed by
        // ServiceNice (2) stays 3.
        least = std::max(least, grant);
    }
    return least;
}

ThreadPriorityGrant TakeProcessPriority()
{
    if (!gProcessRaised)
        return ThreadPriorityGrant_None;
    return RaiseNice(gService, CurrentKernelThreadId(), cProcessNiceLevel);
}

const char* GetThreadPriorityGrantText(ThreadPriorityGrant grant)
{
    static const char* const texts[] = {
        "real-time through the desktop service", "real-time", "raised through the desktop service", "raised",
        "normal (no raise granted)"};
    return grant <= ThreadPriorityGrant_None ? texts[grant] : "unknown";
}
