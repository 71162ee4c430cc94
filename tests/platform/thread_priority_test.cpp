/*
 * Checks how threads and the whole process are raised: through a desktop service when one is set,
 * or by the process itself, with the result read back from the kernel. Sleeper supplies threads to
 * raise, RecordingService answers in memory, and FakeRealtimeKit answers over a private D-Bus
 * daemon. The service is a global pointer to a local object, so the tests clear it before that
 * object goes. What a process may do itself depends on the machine, so some tests accept more than
 * one outcome or skip.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "platform/ThreadPriority.h"
#include "platform/qt/RealtimeKit.h"
#include "support/QtApp.h"
#include "support/TempHome.h"

namespace {

// A thread that waits, at the normal priority, until it goes; the raises are made on it.
class Sleeper {
public:
    // Returns only once the thread has stored its kernel id. If Run gets the mutex first, the
    // condition already holds and the wait ends at once.
    Sleeper() : thread([this] { Run(); })
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return kernelId != 0; });
    }
    ~Sleeper()
    {
        {
            // Set under the mutex; otherwise the notification could fall between the thread's
            // check and its wait, and the join would never end.
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
        thread.join();
    }
    // Needs no lock: the id is written once, before the constructor returns.
    pid_t Id() const { return kernelId; }

private:
    void Run()
    {
        std::unique_lock lock(mutex);
        kernelId = CurrentKernelThreadId();
        changed.notify_all();
        // The wait releases the mutex, which lets the constructor go on; the loop inside it
        // ignores wakeups that come before done is set.
        changed.wait(lock, [this] { return done; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    pid_t kernelId = 0;
    bool done = false;
    // Declared last, so the mutex, the condition and the flags exist before the thread starts to
    // use them.
    std::thread thread;
};

// What the thread really runs at matches the grant reported: the system's own answer.
void ExpectSchedulingOf(pid_t thread, ThreadPriorityGrant grant, ThreadPriorityLevel level)
{
    sched_param parameter{};
    ASSERT_EQ(sched_getparam(thread, &parameter), 0);
    // The kernel reports the reset-on-fork flag as a bit within the policy, so it is masked off
    // before the comparison.
    int policy = sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
    errno = 0;
    // Linux keeps a nice value per thread, and PRIO_PROCESS with a thread id reads that one
    // thread's.
    int niceLevel = getpriority(PRIO_PROCESS, id_t(thread));
    switch (grant) {
    case ThreadPriorityGrant_Realtime:
        EXPECT_EQ(policy, SCHED_RR);
        EXPECT_EQ(parameter.sched_priority, GetRealtimePriority(level));
        break;
    case ThreadPriorityGrant_Nice:
        EXPECT_EQ(policy, SCHED_OTHER);
        EXPECT_EQ(niceLevel, GetNiceLevel(level));
        break;
    case ThreadPriorityGrant_None:
        EXPECT_EQ(policy, SCHED_OTHER);
        // Without a grant the thread may run below normal, if the process was started that way,
        // but not above it.
        EXPECT_GE(niceLevel, 0);
        break;
    default:
        ADD_FAILURE() << "a service grant without a service that grants";
    }
}

// The desktop's service as a table of answers, recording what it was asked.
class RecordingService : public RealtimeService {
public:
    bool grantsRealtime = false;
    bool grantsNice = false;
    int maxRealtimePriority = 15;
    int minNiceLevel = -11;
    // Stays 0 until a request comes; no thread has the id 0, so 0 means not asked.
    pid_t realtimeThread = 0;
    int realtimePriority = 0;
    pid_t niceThread = 0;
    int niceLevel = 0;
    // Keeps all the threads asked for, where niceThread holds only the last; raising a process
    // asks for several.
    std::vector<pid_t> niceThreads;

    int64_t GetRTTimeUSecMax() override { return 200000; }
    int GetMaxRealtimePriority() override { return maxRealtimePriority; }
    int GetMinNiceLevel() override { return minNiceLevel; }
    bool MakeThreadRealtime(pid_t thread, int priority) override
    {
        // Recorded before the answer, so a refused request can be checked too.
        realtimeThread = thread;
        realtimePriority = priority;
        return grantsRealtime;
    }
    bool MakeThreadHighPriority(pid_t thread, int level) override
    {
        niceThread = thread;
        niceLevel = level;
        niceThreads.push_back(thread);
        return grantsNice;
    }
};

}  // namespace

// The service is asked first, within its own limits, and only what the process may do itself
// comes between its real-time grant and its nice grant.
TEST(ThreadPriority, TheServiceIsAskedFirstWithinItsLimitsThenTheProcessItself)
{
    for (ThreadPriorityLevel level : {ThreadPriority_Highest, ThreadPriority_TimeCritical}) {
        SCOPED_TRACE(int(level));
        RecordingService service;
        service.grantsRealtime = true;
        SetRealtimeService(&service);
        {
            Sleeper sleeper;
            EXPECT_EQ(RaiseThreadPriority(sleeper.Id(), level), ThreadPriorityGrant_ServiceRealtime);
            EXPECT_EQ(service.realtimeThread, sleeper.Id());
            EXPECT_EQ(service.realtimePriority, 15) << "capped at the service's most";
            // An unset limit is the largest value of its type and would fail this check. The limit
            // belongs to the whole process, not to the thread raised.
            rlimit limit{};
            ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
            EXPECT_LE(limit.rlim_max, rlim_t(200000)) << "the run time the service demands";
            EXPECT_EQ(service.niceThread, 0);
        }

        service.grantsRealtime = false;
        service.grantsNice = true;
        {
            // A new thread, so that nothing done to the first one counts here.
            Sleeper sleeper;
            ThreadPriorityGrant grant = RaiseThreadPriority(sleeper.Id(), level);
            if (grant == ThreadPriorityGrant_Realtime) {
                // Still 0 from the first part, as the same service object is used throughout.
                EXPECT_EQ(service.niceThread, 0) << "real-time by the process' privilege comes first";
                ExpectSchedulingOf(sleeper.Id(), grant, level);
            } else {
                EXPECT_EQ(grant, ThreadPriorityGrant_ServiceNice);
                EXPECT_EQ(service.niceThread, sleeper.Id());
                // A lower nice value is a stronger priority, so the service's limit is a floor: a
                // level of -15 would become -11, while -5 would stay.
                EXPECT_EQ(service.niceLevel, std::max(GetNiceLevel(level), -11));
            }
        }
        SetRealtimeService(nullptr);
    }
}

// Without the service the grant is whatever the system allows this process, and the thread runs at it.
TEST(ThreadPriority, WithoutTheServiceTheThreadRunsAtWhatWasGranted)
{
    SetRealtimeService(nullptr);
    for (ThreadPriorityLevel level : {ThreadPriority_Highest, ThreadPriority_TimeCritical}) {
        Sleeper sleeper;
        ThreadPriorityGrant grant = RaiseThreadPriority(sleeper.Id(), level);
        ExpectSchedulingOf(sleeper.Id(), grant, level);
        EXPECT_STRNE(GetThreadPriorityGrantText(grant), "unknown");
    }
}

// A raised process asks for each thread it has, and a thread made later starts at its maker's.
TEST(ThreadPriority, ARaisedProcessRaisesEachOfItsThreadsAndLaterThreadsStartRaised)
{
    // Started before the raise, so the raise has to find it among the threads already running.
    Sleeper before;
    RecordingService service;
    service.grantsNice = true;
    SetRealtimeService(&service);
    EXPECT_EQ(RaiseProcessPriority(), ThreadPriorityGrant_ServiceNice);
    // A superset, because the process may have further threads of its own.
    EXPECT_THAT(service.niceThreads, testing::IsSupersetOf({before.Id(), CurrentKernelThreadId()}));
    // -10 lies within the service's limit of -11, so it is passed on unchanged.
    EXPECT_EQ(service.niceLevel, -10);

    SetRealtimeService(nullptr);
    const ThreadPriorityGrant grant = RaiseProcessPriority();
    if (grant != ThreadPriorityGrant_Nice) {
        EXPECT_EQ(grant, ThreadPriorityGrant_None);
        GTEST_SKIP() << "this process may not lower a nice value";
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(before.Id())), -10);
    Sleeper after;
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(after.Id())), -10);
}

// A thread made by a real-time one starts at the normal priority, and takes the process' again.
TEST(ThreadPriority, AThreadMadeByARealtimeOneTakesTheRaisedProcessPriority)
{
    SetRealtimeService(nullptr);
    if (RaiseProcessPriority() != ThreadPriorityGrant_Nice)
        GTEST_SKIP() << "this process may not lower a nice value";
    // The real-time raise is made on a thread of its own, so the test's main thread keeps its
    // policy.
    std::thread([] {
        ASSERT_EQ(RaiseThreadPriority(CurrentKernelThreadId(), ThreadPriority_Highest), ThreadPriorityGrant_Realtime);
        std::thread([] {
            const pid_t self = CurrentKernelThreadId();
            // Linux hands a real-time policy on to new threads unless the reset-on-fork flag is
            // set. With it they start at SCHED_OTHER and nice 0, so the -10 of the process has to
            // be taken again.
            EXPECT_EQ(sched_getscheduler(self), SCHED_OTHER);
            EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(self)), 0);
            EXPECT_EQ(TakeProcessPriority(), ThreadPriorityGrant_Nice);
            EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(self)), -10);

            RecordingService service;
            service.grantsNice = true;
            SetRealtimeService(&service);
            EXPECT_EQ(TakeProcessPriority(), ThreadPriorityGrant_ServiceNice);
            EXPECT_EQ(service.niceThread, self) << "the service is asked first, for the calling thread";
            SetRealtimeService(nullptr);
        }).join();
    }).join();
}

namespace {

// RealtimeKit's interface on a private bus: its limits as properties, its two calls granted or
// refused as told, each call recorded.
class FakeRealtimeKit : public QDBusVirtualObject {
public:
    // Atomic, because the service's thread answers while the test's thread sets and reads these.
    std::atomic<bool> refuse{false};
    std::atomic<qulonglong> thread{0};
    std::atomic<int> priority{0};
    std::atomic<int> calls{0};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == "Get") {
            // A property request carries the interface name first and the property name second.
            const QString property = message.arguments().value(1).toString();
            QVariant value = property == "RTTimeUSecMax"         ? QVariant::fromValue(qlonglong(200000))
                             : property == "MaxRealtimePriority" ? QVariant(12)
                                                                 : QVariant(-8);
            // The reply to Get has to be a variant, so the value is wrapped in a QDBusVariant.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.member() != "MakeThreadRealtime" && message.member() != "MakeThreadHighPriority")
            return false;
        // Recorded before the refusal is looked at, so refused calls leave their arguments too.
        ++calls;
        thread = message.arguments().value(0).toULongLong();
        priority = message.arguments().value(1).toInt();
        connection.send(refuse ? message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "no")
                               : message.createReply());
        return true;
    }
};

class RealtimeKitBus : public QtApp {
protected:
    RealtimeKitBus()
    {
        // Only starts the daemon. The tests wait for its printed address before they connect, as
        // the socket is not there until then.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + address, "--print-address=1"});
        serviceThread.start();
    }
    ~RealtimeKitBus() override
    {
        // The connections go first, then the thread that answers, and the daemon last. A QThread
        // destroyed while it still runs would abort the program.
        QDBusConnection::disconnectFromBus("realtimekit-service");
        QDBusConnection::disconnectFromBus("realtimekit-client");
        serviceThread.quit();
        serviceThread.wait();
        daemon.terminate();
        daemon.waitForFinished(5000);
    }

    // The fake on the bus, answering on its own thread.
    void Serve()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, "realtimekit-service");
        ASSERT_TRUE(bus.isConnected());
        // Moved before it is registered, so calls are handled on the other thread. The client's
        // calls block the test's thread, which could not answer them itself.
        service.moveToThread(&serviceThread);
        ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/RealtimeKit1", &service));
        ASSERT_TRUE(bus.registerService("org.freedesktop.RealtimeKit1"));
    }

    // Qt returns the existing connection for a name it knows, so the client has a name of its own
    // and its requests go through the daemon.
    QDBusConnection Client() { return QDBusConnection::connectToBus(address, "realtimekit-client"); }

    TempHome home;
    // Built from home, which therefore has to be declared above it.
    QString address = QString::fromStdString("unix:path=" + home.File("bus"));
    QProcess daemon;
    QThread serviceThread;
    FakeRealtimeKit service;
};

}  // namespace

TEST_F(RealtimeKitBus, TheThreadIsNamedByItsKernelIdAndTheServiceLimitsAreRead)
{
    ASSERT_TRUE(daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000));
    Serve();
    RealtimeKit kit(Client());
    EXPECT_EQ(kit.GetRTTimeUSecMax(), 200000);
    EXPECT_EQ(kit.GetMaxRealtimePriority(), 12);
    EXPECT_EQ(kit.GetMinNiceLevel(), -8);

    SetRealtimeService(&kit);
    Sleeper sleeper;
    EXPECT_EQ(RaiseThreadPriority(sleeper.Id(), ThreadPriority_TimeCritical), ThreadPriorityGrant_ServiceRealtime);
    EXPECT_EQ(service.thread, qulonglong(sleeper.Id()));
    // The time-critical level is cut to the 12 that the service reported.
    EXPECT_EQ(service.priority, 12);

    // A network decoder's reader asks on its own thread.
    pid_t reader = 0;
    std::thread([&kit, &reader] {
        reader = CurrentKernelThreadId();
        EXPECT_TRUE(kit.MakeThreadHighPriority(reader, -8));
    }).join();
    EXPECT_EQ(service.thread, qulonglong(reader));

    service.refuse = true;
    EXPECT_FALSE(kit.MakeThreadRealtime(sleeper.Id(), 12));
    EXPECT_FALSE(kit.MakeThreadHighPriority(sleeper.Id(), -8));
    // The refused real-time call had recorded 12, so -8 shows that the refused nice call reached
    // the service as well.
    EXPECT_EQ(service.priority, -8);
    SetRealtimeService(nullptr);
}

TEST_F(RealtimeKitBus, WithoutTheServiceEveryAnswerIsNo)
{
    ASSERT_TRUE(daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000));
    // The bus runs but nobody owns the service's name, so the calls fail. An unknown run time is
    // negative, while the two priority limits fall back to 0.
    RealtimeKit kit(Client());
    EXPECT_LT(kit.GetRTTimeUSecMax(), 0);
    EXPECT_EQ(kit.GetMaxRealtimePriority(), 0);
    EXPECT_EQ(kit.GetMinNiceLevel(), 0);
    EXPECT_FALSE(kit.MakeThreadRealtime(CurrentKernelThreadId(), 10));
    EXPECT_FALSE(kit.MakeThreadHighPriority(CurrentKernelThreadId(), -5));
}
