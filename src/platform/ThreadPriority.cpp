#include "platform/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<RealtimeService*> gService{nullptr};

// Modest real-time priorities: above every normal thread, below the kernel's own real-time work.
constexpr int cRealtimePriorities[] = {19, 20};
constexpr int cNiceLevels[] = {-10, -15};

// The service refuses a process that could keep a real-time thread spinning beyond its limit;
// a process already within the limit keeps its own.
bool LimitRealtimeRunTime(int64_t maxMicroseconds)
{
    if (maxMicroseconds <= 0)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
        limit.rlim_max <= rlim_t(maxMicroseconds))
        return true;
    limit.rlim_cur = limit.rlim_max = rlim_t(maxMicroseconds);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool AskServiceRealtime(RealtimeService& service, pid_t thread, ThreadPriorityLevel level)
{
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

bool AskServiceNice(RealtimeService& service, pid_t thread, ThreadPriorityLevel level)
{
    int niceLevel = std::max(GetNiceLevel(level), service.GetMinNiceLevel());
    return niceLevel < 0 && service.MakeThreadHighPriority(thread, niceLevel);
}

// On Linux a nice value belongs to the thread whose kernel id is given.
bool SetNice(pid_t thread, ThreadPriorityLevel level)
{
    return setpriority(PRIO_PROCESS, id_t(thread), GetNiceLevel(level)) == 0;
}

}  // namespace

pid_t CurrentKernelThreadId() { return pid_t(syscall(SYS_gettid)); }

void SetRealtimeService(RealtimeService* service) { gService = service; }

int GetRealtimePriority(ThreadPriorityLevel level) { return cRealtimePriorities[level]; }

int GetNiceLevel(ThreadPriorityLevel level) { return cNiceLevels[level]; }

ThreadPriorityGrant RaiseThreadPriority(pid_t thread, ThreadPriorityLevel level)
{
    RealtimeService* service = gService;
    if (service && AskServiceRealtime(*service, thread, level))
        return ThreadPriorityGrant_ServiceRealtime;
    if (SetRealtime(thread, level))
        return ThreadPriorityGrant_Realtime;
    if (service && AskServiceNice(*service, thread, level))
        return ThreadPriorityGrant_ServiceNice;
    if (SetNice(thread, level))
        return ThreadPriorityGrant_Nice;
    return ThreadPriorityGrant_None;
}

const char* GetThreadPriorityGrantText(ThreadPriorityGrant grant)
{
    static const char* const texts[] = {
        "real-time through the desktop service", "real-time", "raised through the desktop service", "raised",
        "normal (no raise granted)"};
    return grant <= ThreadPriorityGrant_None ? texts[grant] : "unknown";
}
