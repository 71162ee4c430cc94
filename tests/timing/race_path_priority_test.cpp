#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>

#include "platform/ThreadPriority.h"
#include "support/LiveRace.h"

namespace {

// The nice value of the process' thread of that name, as the system shows it (15 characters).
std::optional<int> NiceLevelOfThreadNamed(const std::string& name) {
    std::optional<int> found;
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* entry = tasks ? readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string threadName;
        if (std::getline(comm, threadName) && threadName == name)
            found = getpriority(PRIO_PROCESS, id_t(std::stoi(entry->d_name)));
    }
    if (tasks)
        closedir(tasks);
    return found;
}

}  // namespace

// The race clock, real-time where granted, opens the network decoder's connection as the race
// starts; the connection's reader runs at the raised process' priority all the same.
TEST(RacePathPriority, TheNetworkDecodersReaderRunsAtTheRaisedProcessPriority) {
    SetRealtimeService(nullptr);
    if (RaiseProcessPriority() != ThreadPriorityGrant_Nice)
        GTEST_SKIP() << "this process may not lower a nice value";
    LiveRace race(LiveRace::Road_Tcp, 2);
    ASSERT_TRUE(race.IsRacing());
    EXPECT_EQ(NiceLevelOfThreadNamed("TcpIpReceiveThr"), -10);
    EXPECT_EQ(NiceLevelOfThreadNamed("CommControlThre"), -10);
}
