/*
 * Starts Xvfb and waits until it can be used. The server picks a free display and writes its
 * number to a pipe; the constructor blocks on that pipe, so clients can connect as soon as it
 * returns with a display. The destructor ends the process and reaps it.
 */
#include "support/XServer.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/StateWait.h"

namespace {

// Where the server writes its display's number once it takes connections.
constexpr int cReadyDescriptor = 3;

}  // namespace

XServer::XServer(int width, int height)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the X server";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 3 stays open in the server, while both of the pipe's own ends close
    // on exec.
    posix_spawn_file_actions_adddup2(&actions, ready[1], cReadyDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Width, height and colour depth, such as 800x600x24.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string readyArgument = std::to_string(cReadyDescriptor);
    // A free display of its own choosing, reached by its local socket only.
    const char* arguments[] = {"Xvfb", "-displayfd", readyArgument.c_str(), "-screen", "0", screen.c_str(),
                               "-nolisten", "tcp", nullptr};
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Once this copy is closed, a server that ends early ends the pipe too, and the read below
    // stops at once.
    close(ready[1]);
    if (spawned != 0) {
        // A failed spawn leaves pid undefined; -1 keeps the destructor from signalling some other
        // process.
        pid = -1;
        close(ready[0]);
        ADD_FAILURE() << "Xvfb did not start (scripts/setup.sh installs it)";
        return;
    }
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c;
    // Collects the digits up to the newline: "7" and a newline give the display ":7".
    while (poll(&wait, 1, static_cast<int>(cStateWait.count())) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
        ADD_FAILURE() << "Xvfb " << screen << " never took connections";
    else
        display = ":" + number;
}

XServer::~XServer()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
