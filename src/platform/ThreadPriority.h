#pragma once

#include <cstdint>
#include <sys/types.h>

// The kernel's id of the calling thread: what the scheduler and the desktop's real-time service
// name a thread by.
pid_t CurrentKernelThreadId();

enum ThreadPriorityLevel : uint8_t {
    ThreadPriority_Highest = 0,       // the race clock
    ThreadPriority_TimeCritical = 1,  // the audio thread, above the race clock
};

// How far a raise got, best first.
enum ThreadPriorityGrant : uint8_t {
    ThreadPriorityGrant_ServiceRealtime = 0,  // round-robin real-time, granted by the desktop's service
    ThreadPriorityGrant_Realtime = 1,         // round-robin real-time by the process' own privilege
    ThreadPriorityGrant_ServiceNice = 2,      // a lower nice value, granted by the desktop's service
    ThreadPriorityGrant_Nice = 3,             // a lower nice value by the process' own limits
    ThreadPriorityGrant_None = 4,             // left at the normal priority
};

// The desktop's service that gives real-time scheduling to programs without privileges. The Qt part
// registers its D-Bus client at start-up; each call answers whether the service granted it. Any
// thread may ask.
class RealtimeService {
public:
    virtual ~RealtimeService() = default;
    // The most CPU time, in microseconds, a real-time thread may take without blocking; the service
    // grants nothing to a process whose RLIMIT_RTTIME is not within it. Negative when unknown.
    virtual int64_t GetRTTimeUSecMax() = 0;
    virtual int GetMaxRealtimePriority() = 0;
    virtual int GetMinNiceLevel() = 0;
    virtual bool MakeThreadRealtime(pid_t thread, int priority) = 0;
    virtual bool MakeThreadHighPriority(pid_t thread, int niceLevel) = 0;
};

// Null: only the process' own privileges are tried.
void SetRealtimeService(RealtimeService* service);

// The round-robin priority and the nice value each level asks for.
int GetRealtimePriority(ThreadPriorityLevel level);
int GetNiceLevel(ThreadPriorityLevel level);

// Raises the thread as far as the system grants, in the order of the grants; never fails.
ThreadPriorityGrant RaiseThreadPriority(pid_t thread, ThreadPriorityLevel level);
// A raised process: every thread it has gets a lower nice value where the system grants it, and
// threads made later start at their maker's. The least any thread was granted; never fails.
ThreadPriorityGrant RaiseProcessPriority();
// The calling thread takes the raised process' priority again: a thread made by a real-time one
// starts at the normal priority. None when the process was not raised; never fails.
ThreadPriorityGrant TakeProcessPriority();
// "real-time through the desktop service" and the like, for the trace.
const char* GetThreadPriorityGrantText(ThreadPriorityGrant grant);
