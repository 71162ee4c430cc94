/*
 * Runs a helper program with its standard input and output on two pipes. The constructor spawns
 * it, ReadLine takes its output a line at a time, and closing the input pipe in the destructor
 * tells it to end. A failure is added to the running test rather than thrown, and pid stays -1
 * when there is no child to wait for.
 */
#include "support/ScreenChild.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/StateWait.h"

namespace {

// The test's environment with the X platform of the display and the font resolution in place of its own.
std::vector<std::string> ChildEnvironment(const std::string& display, const char* fontDpi)
{
    std::vector<std::string> variables = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display};
    if (fontDpi)
        variables.push_back(std::string("QT_FONT_DPI=") + fontDpi);
    // An inherited copy of one of the three names is dropped, so that the child finds one value
    // for each.
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "QT_QPA_PLATFORM" && name != "DISPLAY" && name != "QT_FONT_DPI")
            variables.push_back(entry);
    }
    return variables;
}

}  // namespace

ScreenChild::ScreenChild(const char* program, const std::string& display, const char* fontDpi, const std::string& file,
                         const std::string& mode)
{
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes for the screen child";
        return;
    }
    toChild = input[1];
    fromChild = output[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made here stay open in the child; the pipes' own descriptors close on exec.
    // Otherwise the child would hold the writing end of its own input and never see it end.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> variables = ChildEnvironment(display, fontDpi);
    std::vector<char*> environment;
    // The pointers lead into the strings of variables, which must stay unchanged until the spawn.
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<char*> arguments{const_cast<char*>(program)};
    for (const std::string* argument : {&file, &mode})
        if (!argument->empty())
            arguments.push_back(const_cast<char*>(argument->c_str()));
    arguments.push_back(nullptr);
    if (posix_spawn(&pid, program, &actions, nullptr, arguments.data(), environment.data()) != 0) {
        pid = -1;
        ADD_FAILURE() << "the screen child did not start";
    }
    posix_spawn_file_actions_destroy(&actions);
    // With output[1] still open here, ReadLine could not see the output end when the child does.
    close(input[0]);
    close(output[1]);
}

ScreenChild::~ScreenChild()
{
    // Closed before the wait, since the end of its input is the child's sign to finish.
    close(toChild);
    close(fromChild);
    if (pid <= 0)
        return;
    const auto end = std::chrono::steady_clock::now() + cStateWait;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "the screen child did not end";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ScreenChild::ReadLine()
{
    std::string line;
    pollfd wait{fromChild, POLLIN, 0};
    char c;
    // The wait starts afresh for each character. At the output's end poll still gives 1, but read
    // gives 0, and the loop stops with what has come so far.
    while (poll(&wait, 1, static_cast<int>(cStateWait.count())) == 1 && read(fromChild, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}
